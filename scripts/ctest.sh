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
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"

if [ -z "${VANTRI_IN_XVFB:-}" ]; then
    export VANTRI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$@"
fi

WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -p
trap 'WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
wine_run "$VANTRI_WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir "$build" --output-on-failure -j "${VANTRI_TEST_JOBS:-$(nproc)}" "$@"
