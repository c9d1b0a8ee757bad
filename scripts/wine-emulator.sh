#!/usr/bin/env bash
# ctest's emulator for the Windows test programs: runs one under the Wine of
# the build's target (VANTRI_WINE: the 64-bit Wine, or the emulated 32-bit
# one for the i686 build) in the build folder's private prefix
# (VANTRI_WINEPREFIX; both set by scripts/ctest.sh)
# or, with --own-session first, in an X server and Wine prefix of its own
# (scripts/wine-session.sh), so that it can run beside the other tests.
# The program writes into two files that are followed here until it ends.
# Wine helpers that a program starts (the desktop process explorer.exe, when
# it had ended for want of users) inherit the program's output and live on,
# for minutes while other tests keep the desktop busy; were that output
# ctest's pipe, ctest would wait for them past the test's time limit.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
: "${VANTRI_WINEPREFIX:?run the tests through scripts/ctest.sh}"
if [ "${1:-}" = --own-session ]; then
    shift
    exec bash "$here/wine-session.sh" bash "$0" "$@"
fi
out=$(mktemp "${TMPDIR:-/tmp}/vantri-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/vantri-err.XXXXXX")
env WINEPREFIX="$VANTRI_WINEPREFIX" LC_ALL="$VANTRI_WINE_LOCALE" "$VANTRI_WINE" "$@" >"$out" 2>"$err" &
pid=$!
tail -n +1 -s 0.1 --pid="$pid" -f "$err" >&2 &
tail -n +1 -s 0.1 --pid="$pid" -f "$out"
wait "$pid"
rc=$?
wait
# A program that ends in failure before it wrote a line leaves ctest's log
# empty; its exit code is then the only trace (a loader or start-up fault).
if [ $rc -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
    echo "wine-emulator: $1 ended with exit code $rc before it wrote anything" >&2
fi
rm -f "$out" "$err"
exit $rc
