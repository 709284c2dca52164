#!/usr/bin/env bash
# Installs the Debian 12 packages this project needs, only those missing:
#
#   tools/install-deps.sh          what building and running need
#   tools/install-deps.sh --web    that, and what the browser page's build adds
#   tools/install-deps.sh --tests  that, and what the whole test suite adds
#
# apt-get runs directly as root and through sudo otherwise; `apt-get update`
# runs only when something is to be installed. Node.js and npm are asked for
# only when no `node` or `npm` is on PATH: a Node.js installed from its
# upstream packages carries its own npm and conflicts with Debian's.
# README's set-up commands and .ci/run use this script; this is the one list
# of packages. (ca-certificates: the browser tests' npm ci fetches over
# HTTPS; xfonts-base: the X core fonts that SDL's message box needs under
# Xvfb.)
set -euo pipefail

build=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
       libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev libncurses-dev
       xfonts-terminus-dos fonts-dejavu-core fonts-liberation)
web=(emscripten)
tests=(xvfb xauth xfonts-base xdotool tmux ncurses-term python3-pcbasic dpkg-dev man-db
       desktop-file-utils clang-14 libfuzzer-14-dev libclang-rt-14-dev
       chromium chromium-driver ca-certificates)

me=${0##*/}
case "${1-}" in
  "") wanted=("${build[@]}") ;;
  --web) wanted=("${build[@]}" "${web[@]}")
         command -v node >/dev/null || wanted+=(nodejs) ;;
  --tests) wanted=("${build[@]}" "${web[@]}" "${tests[@]}")
           command -v node >/dev/null || wanted+=(nodejs)
           command -v npm >/dev/null || wanted+=(npm) ;;
  -h|--help)
    echo "Usage: $me [--web|--tests]"
    echo "Installs the missing Debian packages for building and running (with --web: and"
    echo "for the browser page's build; with --tests: and for the whole test suite),"
    echo "through sudo when not run as root."
    exit 0 ;;
  *) echo "$me: unknown argument '$1'" >&2
     echo "Usage: $me [--web|--tests]" >&2
     exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as=()
elif command -v sudo >/dev/null; then
  as=(sudo)
else
  echo "$me: these packages are missing: ${missing[*]}" >&2
  echo "$me: installing them needs root, and there is no sudo: run this as root" >&2
  exit 1
fi
echo "$me: installing ${missing[*]}" >&2
"${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
