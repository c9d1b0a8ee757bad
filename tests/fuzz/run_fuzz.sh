#!/usr/bin/env bash
# Runs the fuzzing program of an x86_64 build under Wine, in the build
# folder's private prefix and its own X server (the stream target makes a
# hidden main window):
#   bash tests/fuzz/run_fuzz.sh [build] [vantri_fuzz options...]
# Its report goes to the terminal and to <build>/fuzz-run.log; failing
# inputs to the --out folder (default <build>/tests/fuzz/fuzz-findings).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/env.sh"

build=${1:-$VANTRI_ROOT/build/x86_64}
[ $# -gt 0 ] && shift
build=$(readlink -f "$build")
wine_x_session "$0" "$build" "$@"
log=$build/fuzz-run.log
cd "$build/tests/fuzz"
# Wine's output goes to a file, never into a pipe (a wineserver keeps pipes open).
rc=0
wine_run "$VANTRI_WINEPREFIX" "$build/tests/fuzz/vantri_fuzz.exe" "$@" >"$log" 2>&1 || rc=$?
cat "$log"
exit $rc
