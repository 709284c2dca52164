#!/usr/bin/env bash
# Runs the workloads of bench/workloads/ in wkvlib12 and, where installed, in
# lua5.4, luajit (with its compiler off, -joff, and on), a C build of the
# same work (gcc -O2), brandy and yabasic: whole processes started from
# here, each workload's programs run in turn RUNS times so that every run of
# ours has its peers' runs beside it. Prints the median wall-clock time of
# each, and the ratio of ours to each peer as the median of the per-run
# ratios. Installs nothing; a peer that is not installed, or has no version
# of a workload, is shown as "-".
#
#   bench/peers.sh [-n RUNS] [-w NAME[,NAME]...] [BINDIR]
#
# BINDIR defaults to build/release/bin. A workload NAME is ours as NAME.kvs
# (assembled with kvasm) or NAME.bas (compiled with kvbasic); its peers are
# NAME.lua (NAME.jit.lua for luajit where the syntax differs), NAME.c,
# NAME.bbc and NAME.yab.
set -euo pipefail
usage() { echo "usage: $0 [-n RUNS] [-w NAME[,NAME]...] [BINDIR]" >&2; exit 2; }
runs=5
only=
while getopts "n:w:h" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    w) only=$OPTARG ;;
    h) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$here/../build/release/bin}" 2>/dev/null && pwd)" || { echo "$0: ${1:-build/release/bin}: no such folder (build the release preset first)" >&2; exit 1; }
work="$here/workloads"
for tool in wkvlib12 kvasm kvbasic; do
  [[ -x $bin/$tool ]] || { echo "$0: $bin/$tool not found (build the release preset first)" >&2; exit 1; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/run"

workloads=(integer single strings empty lines sieve mandel build seqfile random gfill)
if [[ -n $only ]]; then IFS=, read -r -a workloads <<<"$only"; fi
peers=(lua5.4 luajit-joff luajit C brandy yabasic)

have() { command -v "$1" >/dev/null 2>&1; }

# The command line of one program of workload W into the array cmd, or an
# empty array when that program is not available.
command_of() {  # command_of PROGRAM W
  local w=$2 lua
  cmd=()
  lua="$work/$w.lua"
  case $1 in
    ours) cmd=("$bin/wkvlib12" --headless "$tmp/$w.exe") ;;
    lua5.4) have lua5.4 && [[ -f $lua ]] && cmd=(lua5.4 "$lua") ;;
    luajit-joff | luajit)
      [[ -f $work/$w.jit.lua ]] && lua="$work/$w.jit.lua"
      if have luajit && [[ -f $lua ]]; then
        if [[ $1 == luajit-joff ]]; then cmd=(luajit -joff "$lua"); else cmd=(luajit "$lua"); fi
      fi ;;
    C) [[ -x $tmp/$w.c.exe ]] && cmd=("$tmp/$w.c.exe") ;;
    brandy) have brandy && [[ -f $work/$w.bbc ]] && cmd=(env SDL_VIDEODRIVER=dummy brandy -quit "$work/$w.bbc") ;;
    yabasic) have yabasic && [[ -f $work/$w.yab ]] && cmd=(yabasic "$work/$w.yab") ;;
  esac
  return 0
}

# Wall-clock milliseconds of one run of cmd, in the scratch folder (the file
# workloads write there), its output discarded. A failing run stops the
# script.
timed() {
  local start end
  start=$EPOCHREALTIME
  if ! (cd "$tmp/run" && "${cmd[@]}" </dev/null >/dev/null 2>&1); then
    echo "$0: failed: ${cmd[*]}" >&2
    exit 1
  fi
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'; }

echo "whole process, median of $runs runs in milliseconds; (ratio) = ours / peer, the median of the per-run ratios"
printf '| %-8s | %8s |' workload ours
for p in "${peers[@]}"; do printf ' %-16s |' "$p"; done
printf '\n|%s|%s:|' ---------- ---------
for p in "${peers[@]}"; do printf '%s:|' -----------------; done
printf '\n'
for w in "${workloads[@]}"; do
  if [[ -f $work/$w.kvs ]]; then
    "$bin/kvasm" -o "$tmp/$w.exe" "$work/$w.kvs"
  elif [[ -f $work/$w.bas ]]; then
    "$bin/kvbasic" -o "$tmp/$w.exe" "$work/$w.bas" >/dev/null
  else
    echo "$0: no workload $w in $work" >&2; exit 1
  fi
  if [[ -f $work/$w.c ]] && have gcc; then gcc -O2 -o "$tmp/$w.c.exe" "$work/$w.c"; fi
  declare -A times=()
  for ((i = 0; i < runs; i++)); do
    for p in ours "${peers[@]}"; do
      command_of "$p" "$w"
      [[ ${#cmd[@]} -gt 0 ]] && times[$p]+="$(timed) "
    done
  done
  read -r -a mine <<<"${times[ours]}"
  printf '| %-8s | %8s |' "$w" "$(median "${mine[@]}")"
  for p in "${peers[@]}"; do
    if [[ -z ${times[$p]:-} ]]; then printf ' %-16s |' -; continue; fi
    read -r -a theirs <<<"${times[$p]}"
    ratios=()
    for ((i = 0; i < runs; i++)); do ratios+=("$(awk -v a="${mine[i]}" -v b="${theirs[i]}" 'BEGIN { printf "%.4f", a / b }')"); done
    printf ' %-16s |' "$(median "${theirs[@]}") ($(printf '%.2f' "$(median "${ratios[@]}")")x)"
  done
  printf '\n'
  unset times
done
