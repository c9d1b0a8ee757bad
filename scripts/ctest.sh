#!/usr/bin/env bash
# Runs ctest in an x86_64 build folder under Wine: bash scripts/ctest.sh [build] [ctest args...]
# A private Wine prefix lives in the build folder; one persistent, warmed-up
# wineserver serves every test, and one X server (Xvfb) their windows.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

build=${1:-$VANTRI_ROOT/build/x86_64}
[ $# -gt 0 ] && shift
build=$(readlink -f "$build")
wine_x_session "$0" "$build" "$@"
ctest --test-dir "$build" --output-on-failure -j "${VANTRI_TEST_JOBS:-$(nproc)}" "$@"
