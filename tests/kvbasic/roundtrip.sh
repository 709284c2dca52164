#!/usr/bin/env bash
# The decompiler's round trip over every program the test suite runs: the
# suite runs once with WKV_COLLECT_IMAGES, which keeps a copy of each program
# image, then Decompiled.CollectedImages decompiles each, compiles it back,
# runs both headless with the same input and compares what they do; it
# prints how many decompile, how many come back byte for byte, and why the
# others were refused.
#
# Usage: tests/kvbasic/roundtrip.sh [BUILD]   (default build/release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/wkvimages.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The suite's own verdict does not matter here, only the programs it runs.
(cd "$build" && WKV_COLLECT_IMAGES="$dir" ctest -j "${CTEST_PARALLEL_LEVEL:-4}" -E 'Decompiled|fuzz' >/dev/null 2>&1) || true
WKV_DECOMPILE_IMAGES="$dir" "$build/bin/test_kvbasic" --gtest_filter='Decompiled.CollectedImages'
