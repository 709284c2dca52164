#!/usr/bin/env bash
# Runs the workloads of bench/workloads/ in wkvlib12 and, where installed, in
# lua5.4, brandy and yabasic: whole processes started from here, the median
# wall-clock time of several runs each, and the ratio of ours to each peer.
# Installs nothing; a peer that is not installed is shown as "-".
#
#   bench/peers.sh [-n RUNS] [BINDIR]     BINDIR defaults to build/release/bin
set -euo pipefail
usage() { echo "usage: $0 [-n RUNS] [BINDIR]" >&2; exit 2; }
runs=5
while getopts "n:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    h) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../build/release/bin}"
work="$here/workloads"
for tool in wkvlib12 kvasm; do
  [[ -x $bin/$tool ]] || { echo "$0: $bin/$tool not found (build the release preset first)" >&2; exit 1; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Median wall-clock milliseconds of RUNS runs of the command, its output
# discarded. A failing run stops the script.
median() {
  local times=() i start end
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    if ! "$@" </dev/null >/dev/null 2>&1; then
      echo "$0: failed: $*" >&2
      exit 1
    fi
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

have() { command -v "$1" >/dev/null 2>&1; }
peer() {  # peer NAME WORKLOAD: the median of the peer, or "-"
  case $1 in
    lua5.4) have lua5.4 && median lua5.4 "$work/$2.lua" || echo - ;;
    brandy) have brandy && median env SDL_VIDEODRIVER=dummy brandy -quit "$work/$2.bbc" || echo - ;;
    yabasic) have yabasic && median yabasic "$work/$2.yab" || echo - ;;
  esac
}
ratio() { [[ $2 == - ]] && echo - || awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }

echo "median of $runs runs, milliseconds, whole process; ratio = ours / peer"
printf '| %-8s | %8s | %8s | %7s | %8s | %7s | %8s | %7s |\n' workload ours lua5.4 ratio brandy ratio yabasic ratio
printf '|%s|%s:|%s:|%s:|%s:|%s:|%s:|%s:|\n' ---------- --------- --------- -------- --------- -------- --------- --------
for w in integer single strings empty; do
  "$bin/kvasm" -o "$tmp/$w" "$work/$w.kvs"
  ours=$(median "$bin/wkvlib12" --headless "$tmp/$w")
  l=$(peer lua5.4 $w); b=$(peer brandy $w); y=$(peer yabasic $w)
  printf '| %-8s | %8s | %8s | %7s | %8s | %7s | %8s | %7s |\n' "$w" "$ours" "$l" "$(ratio "$ours" "$l")" \
    "$b" "$(ratio "$ours" "$b")" "$y" "$(ratio "$ours" "$y")"
done
