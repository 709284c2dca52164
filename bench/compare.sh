#!/usr/bin/env bash
# Compares the bench_loop loops with the integer loop in Lua 5.4 (bench/loop.lua):
# the best of ten runs of each, in milliseconds. Run from a release build:
#   bench/compare.sh [build/release/bin/bench_loop]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bench="${1:-$here/../build/release/bin/bench_loop}"
"$bench" --benchmark_repetitions=10 2>/dev/null |
  awk '/^bench_(integer|single|string|float)loop /{ if (!($1 in best) || $2 < best[$1]) best[$1] = $2 }
       END { for (n in best) printf "%s: %.1f ms (best of 10)\n", n, best[n] }'
lua5.4 "$here/loop.lua" 10
