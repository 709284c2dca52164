#!/usr/bin/env bash
# Whole-process times, headless: a program that ends at once and 100 000
# scrolling PRINT "LINE "; N& lines, beside Lua 5.4 starting and ending (when
# lua5.4 is installed). Prints the median of several runs of each (hyperfine)
# in milliseconds. With --window the two programs also run in a window on
# the current DISPLAY (the empty one ends as soon as its window is shown).
#   bench/startup.sh [--window] [--runs N] [BUILD_DIR]   (default build/release)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/release"
runs=20
window=0
while [ $# -gt 0 ]; do
  case "$1" in
    --window) window=1 ;;
    --runs) runs="$2"; shift ;;
    -h|--help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "startup.sh: unknown option $1" >&2; exit 2 ;;
    *) build="$1" ;;
  esac
  shift
done
command -v hyperfine >/dev/null || { echo "startup.sh: hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }
bin="$build/bin"
[ -x "$bin/wkvlib12" ] || { echo "startup.sh: no $bin/wkvlib12: build first" >&2; exit 1; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf '    END\n' >"$tmp/empty.kvs"
printf '%s\n' '    FOR long 1, long 100000, long 1, lvar 0, done' '    PRINTSEMI lit "LINE "' '    PRINT lvar 0' \
  '    NEXT' 'done:' '    END' >"$tmp/lines.kvs"
"$bin/kvasm" -o "$tmp/empty" "$tmp/empty.kvs"
"$bin/kvasm" -o "$tmp/lines" "$tmp/lines.kvs"

# median COMMAND RUNS: the median time of the command in milliseconds.
median() {
  hyperfine -N --warmup 2 --runs "$2" --export-json "$tmp/t.json" "$1" >/dev/null 2>&1
  python3 -c 'import json, sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' "$tmp/t.json"
}

printf '%-40s %10s\n' "workload" "ms"
printf '%-40s %10s\n' "empty program, headless" "$(median "$bin/wkvlib12 --headless $tmp/empty" "$runs")"
if command -v lua5.4 >/dev/null; then
  printf '%-40s %10s\n' "lua5.4 -e '' (start and end)" "$(median "lua5.4 -e ''" "$runs")"
fi
printf '%-40s %10s\n' "100000 PRINT lines, headless" "$(median "$bin/wkvlib12 --headless $tmp/lines" 5)"
if [ "$window" = 1 ]; then
  printf '%-40s %10s\n' "empty program, window" "$(median "$bin/wkvlib12 $tmp/empty" "$runs")"
  printf '%-40s %10s\n' "100000 PRINT lines, window" "$(median "$bin/wkvlib12 $tmp/lines" 5)"
fi
