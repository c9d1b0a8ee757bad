#!/usr/bin/env bash
# Runs ctest in a build folder under Wine: bash scripts/ctest.sh [build] [ctest args...]
# (the x86_64 build under the 64-bit Wine, the i686 build under the emulated
# 32-bit Wine in a 32-bit prefix; scripts/setup-wine32.sh sets that up).
# A private Wine prefix lives in the build folder; one persistent, warmed-up
# wineserver serves the tests, and one X server (Xvfb) their windows; test
# programs marked OWN_SESSION run each test in an X server and prefix of its
# own (scripts/wine-session.sh), so every test can run beside the others.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

build=${1:-$VANTRI_ROOT/build/x86_64}
[ $# -gt 0 ] && shift
build=$(readlink -f "$build")
wine_x_session "$0" "$build" "$@"
jobs=${VANTRI_TEST_JOBS:-$(nproc)}
# ctest lists the suites of each test program that changed when it starts,
# one program after the other (a Wine start each); list them side by side.
find "$build" -name '*_suites_include.cmake' -print0 |
    xargs -0 -r -n 1 -P "$jobs" cmake -D_vt_list_only=ON -P >/dev/null
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
