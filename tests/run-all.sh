#!/usr/bin/env bash
# The whole test suite: the browser page (web preset), the release build's
# tests with the browser tests, the sanitizer build's tests, and a short run
# of every fuzz harness. Every part must run: a missing PC-BASIC, browser or
# page is a failure here, not a skip.
set -euo pipefail
cd "$(dirname "$0")/.."

export WKV_REQUIRE_PCBASIC=1
export WKV_REQUIRE_WEB=1
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"

# The browser tests drive the Debian chromium through playwright-core.
(cd tests/web && npm ci --no-audit --no-fund --silent)
cmake --workflow --preset web
cmake --workflow --preset release
cmake --workflow --preset asan
# Each fuzz harness runs for 20 seconds; any finding fails the run.
cmake --workflow --preset fuzz
fuzz/run.sh --time 20
