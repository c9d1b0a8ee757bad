#!/usr/bin/env bash
# Runs one test in a session of its own: bash scripts/wine-session.sh <command...>
# (scripts/wine-emulator.sh does so for test programs marked OWN_SESSION).
#
# Tests that move the pointer, read the screen, look at every top-level
# window or register COM servers cannot share an X server or a Wine prefix
# with other tests; rather than running them alone, each takes a free slot
# of the pool VANTRI_SESSION_POOL (set by scripts/ctest.sh): slot N is the
# folder <pool>/N with a lock that the test holds while it runs, an X server
# (Xvfb) of its own and a Wine prefix cloned from the session's prefix, with
# one persistent wineserver, and for tests of the scripted organisation
# server a server of its own. These are started on the slot's first use and
# serve its later tests, until scripts/ctest.sh ends them
# (wine_session_pool_end); the cloned prefix stays in the build folder for
# later runs. There are never more slots than tests at once.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
pool=${VANTRI_SESSION_POOL:?run the tests through scripts/ctest.sh}
: "${VANTRI_WINEPREFIX:?run the tests through scripts/ctest.sh}"
# flock's exit code when a slot is taken (a test's own 75 is reported as 1).
busy=75

if [ -z "${VANTRI_SESSION_SLOT:-}" ]; then
    # The first free slot; the command then runs inside flock, which holds
    # the lock (-o: the command and the servers it starts do not).
    for ((i = 0; ; i++)); do
        mkdir -p "$pool/$i"
        VANTRI_SESSION_SLOT=$pool/$i flock -n -o -E $busy "$pool/$i/lock" bash "$0" "$@"
        rc=$?
        [ $rc -ne $busy ] && exit $rc
    done
fi

slot=$VANTRI_SESSION_SLOT
prefix=$slot/prefix
# Cloned anew when the session's prefix changed kind (it got the 32-bit system folder).
cmp -s "$VANTRI_WINEPREFIX/.vantri-ready" "$prefix/.vantri-ready" || wine_prefix_clone "$VANTRI_WINEPREFIX" "$prefix"

# The slot's X server; Xvfb picks a free display and writes its number once
# it accepts clients.
xpid=$(cat "$slot/xvfb.pid" 2>/dev/null)
if [ -z "$xpid" ] || ! kill -0 "$xpid" 2>/dev/null || [ ! -s "$slot/display" ]; then
    rm -f "$slot/display"
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$slot/display" </dev/null >/dev/null 2>&1 &
    xpid=$!
    echo "$xpid" >"$slot/xvfb.pid"
    until [ -s "$slot/display" ]; do
        if ! kill -0 "$xpid" 2>/dev/null; then
            echo "wine-session: the X server of $slot did not start" >&2
            exit 1
        fi
        sleep 0.05
    done
    # A new X server: the slot's wineserver (and its desktop) start anew on it.
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2>/dev/null
fi
export DISPLAY=:$(head -n 1 "$slot/display")
export VANTRI_WINEPREFIX=$prefix
# The wineserver stays, and so do Wine's own processes (services, desktop):
# they end with the last program of the prefix and cost seconds to start
# again, so a keeper program waits in the prefix (on a pipe nobody writes)
# until the session ends.
kpid=$(cat "$slot/keeper.pid" 2>/dev/null)
if [ -z "$kpid" ] || ! kill -0 "$kpid" 2>/dev/null; then
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -p </dev/null >/dev/null 2>&1
    rm -f "$slot/keeper.pipe"
    mkfifo "$slot/keeper.pipe"
    WINEPREFIX=$prefix LC_ALL=$VANTRI_WINE_LOCALE setsid "$VANTRI_WINE" cmd /c "set /p x=" \
        <>"$slot/keeper.pipe" >/dev/null 2>&1 &
    echo $! >"$slot/keeper.pid"
fi

# A test of the scripted organisation server (VANTRI_ORGSERVER_PORTFILE set)
# gets the slot's own server: tests reset and steer the server's state, so
# one server for all made them wait for each other.
if [ -n "${VANTRI_ORGSERVER_PORTFILE:-}" ]; then
    orgserver=$slot/orgserver
    pid=$(sed -n 's/.*"pid": *\([0-9]*\).*/\1/p' "$orgserver/orgserver.port" 2>/dev/null)
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
        if ! python3 "$VANTRI_ROOT/tests/servers/orgserver/orgserver_ctl.py" start --dir "$orgserver" \
            --scenario "$VANTRI_ROOT/tests/servers/orgserver/scenarios/default.json" >/dev/null; then
            echo "wine-session: the organisation server of $slot did not start" >&2
            exit 1
        fi
    fi
    orgserver_win="Z:$orgserver/orgserver.port"
    export VANTRI_ORGSERVER_PORTFILE=${orgserver_win//\//\\}
fi
"$@"
rc=$?
if [ $rc -eq $busy ]; then
    echo "wine-session: the test ended with exit code $busy, reported as 1" >&2
    rc=1
fi
exit $rc
