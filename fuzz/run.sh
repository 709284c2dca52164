#!/usr/bin/env bash
# Runs the fuzz harnesses of the fuzz preset's build for a fixed time each and
# fails when any of them finds a crash, a sanitizer report, a leak, a hang or
# runaway memory.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: fuzz/run.sh [OPTION]... [HARNESS]...
Runs the libFuzzer harnesses (program, script, kvasm, kvdis, decompile,
kvbasic; all by default) built by `cmake --workflow --preset fuzz`, each
seeded from fuzz/corpus (kvasm from examples/, kvbasic from
tests/kvbasic/corpus), and fails on the first finding.

  --time SECONDS     how long each harness runs (default 20)
  --processes N      fuzzing processes per harness, sharing one corpus (default 1)
  --jobs N           harnesses run at the same time (default: the cores, at most 4)
  --build DIR        the fuzz build (default build/fuzz)
  --out DIR          logs, grown corpora and findings (default: a temporary
                     directory, removed unless something was found)
  --help             this text

A finding is kept as OUT/findings/HARNESS/crash-* (or leak-, timeout-, oom-);
replay it with `BUILD/bin/fuzz_HARNESS FILE`. Exit status: 0 when nothing was
found, 1 on a finding, 2 on a usage error.
EOF
}

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=20
processes=1
jobs=$(nproc)
(( jobs > 4 )) && jobs=4
build="$root/build/fuzz"
out=""
harnesses=()
while (( $# )); do
    case "$1" in
        --time) seconds=${2:?}; shift 2 ;;
        --processes) processes=${2:?}; shift 2 ;;
        --jobs) jobs=${2:?}; shift 2 ;;
        --build) build=${2:?}; shift 2 ;;
        --out) out=${2:?}; shift 2 ;;
        --help) usage; exit 0 ;;
        program|script|kvasm|kvdis|decompile|kvbasic) harnesses+=("$1"); shift ;;
        *) echo "fuzz/run.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
done
(( ${#harnesses[@]} )) || harnesses=(program script kvasm kvdis decompile kvbasic)
for n in "$seconds" "$processes" "$jobs"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "fuzz/run.sh: '$n' is not a positive number" >&2; exit 2; }
done
[[ -d "$build/bin" ]] || { echo "fuzz/run.sh: no fuzz build at $build (cmake --workflow --preset fuzz)" >&2; exit 2; }
build=$(cd "$build" && pwd)
keep=1
if [[ -z "$out" ]]; then
    out=$(mktemp -d "${TMPDIR:-/tmp}/wkvfuzzrun.XXXXXX")
    keep=0
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Leaks count as findings; only what a library keeps for the life of the
# process is suppressed.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$root/tests/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"

seeds() {
    case "$1" in
        program|kvdis|decompile) echo "$here/corpus/image" ;;
        script) echo "$here/corpus/script" ;;
        kvasm) echo "$root/examples" ;;
        kvbasic) echo "$root/tests/kvbasic/corpus" ;;
    esac
}
dict() {
    case "$1" in
        program|kvdis|decompile) echo "-dict=$build/fuzz/program.dict" ;;
        kvasm) echo "-dict=$build/fuzz/listing.dict" ;;
        script|kvbasic) ;;
    esac
}

# One harness: its processes share a corpus; a harness fails when any of
# them stops with a finding.
runharness() {
    local h=$1 bin="$build/bin/fuzz_$1" status=0 pids=() p
    [[ -x "$bin" ]] || { echo "fuzz/run.sh: $bin is not built" >&2; return 2; }
    mkdir -p "$out/corpus/$h" "$out/findings/$h"
    for ((p = 0; p < processes; p++)); do
        "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 -reload=1 \
            $(dict "$h") -artifact_prefix="$out/findings/$h/" \
            "$out/corpus/$h" "$(seeds "$h")" >"$out/$h.$p.log" 2>&1 </dev/null &
        pids+=($!)
    done
    for p in "${pids[@]}"; do wait "$p" || status=1; done
    return $status
}

# The figures of a harness: executions, coverage and corpus at its end.
figures() {
    local h=$1 runs=0 line
    for log in "$out/$h".*.log; do
        line=$(grep -E '^stat::number_of_executed_units:' "$log" | tail -1 || true)
        line=${line##*: }
        runs=$((runs + ${line:-0}))
    done
    line=$(grep -hE '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$out/$h".*.log | tail -1 || true)
    local cov ft
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
    printf '%-8s %12d runs  cov %-6s ft %-7s corpus %s files\n' "$h" "$runs" "${cov:-?}" "${ft:-?}" \
        "$(find "$out/corpus/$h" -type f | wc -l)"
}

echo "fuzz/run.sh: ${harnesses[*]}, ${seconds} s each, $processes process(es) each, output in $out"
declare -A result
running=()
for h in "${harnesses[@]}"; do
    while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
    ( runharness "$h" ) &
    running+=("$h:$!")
done
passed=0
failed=0
for entry in "${running[@]}"; do
    h=${entry%%:*}
    if wait "${entry#*:}"; then
        result[$h]=ok
        passed=$((passed + 1))
    else
        result[$h]=FOUND
        failed=$((failed + 1))
    fi
done

for h in "${harnesses[@]}"; do
    figures "$h"
    if [[ ${result[$h]} != ok ]]; then
        echo "fuzz/run.sh: $h found something:"
        for log in "$out/$h".*.log; do
            grep -qE 'ERROR|WARNING: MemorySanitizer|runtime error|Test unit written|deadly signal' "$log" || continue
            grep -E -m 20 'ERROR|SUMMARY|runtime error|Test unit written|^ +#[0-9]+ ' "$log" | head -40
        done
        ls "$out/findings/$h"
    fi
done
if (( failed == 0 && keep == 0 )); then rm -rf "$out"; fi
(( failed == 0 )) || echo "fuzz/run.sh: findings and logs are in $out"
echo "fuzz: $passed passed, $failed failed"
(( failed == 0 ))
