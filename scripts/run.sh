#!/usr/bin/env bash
# The README's run command: sets the machine up, builds Vantri, starts a local
# organisation server unless one is named, and starts the client under Wine
# with its logon window filled in for a demo account.
#
#   bash scripts/run.sh            the client as alice@vantri.test (password "alice-pw")
#   bash scripts/run.sh --second   a second client beside it, as bob@vantri.test ("bob-pw"),
#                                  so that one person can chat with themself
#   bash scripts/run.sh --i686     the shipped 32-bit client instead (the i686 build), under
#                                  the emulated 32-bit Wine in a 32-bit prefix; with --second too
#   VANTRI_SERVER=host:port bash scripts/run.sh
#                                  use that server instead of the local one
#
# The local server is the project's Prosody set-up (tests/servers/prosody) with
# its demo directory; it keeps running in <build>/run/server between runs
# (stop it with: bash tests/servers/prosody/prosody-ctl.sh stop <build>/run/server).
# Beside it the webmail stand-in (tests/servers/webmail) answers the demo
# accounts' mail queries, so the mailbox button shows a count and the "邮件"
# tab lists folders; the login result names its port. It keeps running in
# <build>/run/webmail (stop it with: python3 tests/servers/webmail/webmail_server.py
# stop --dir <build>/run/webmail).
# The file relay stand-in (tests/servers/relay) listens where the login result
# names the first relay (port 7010 of the server's host) and keeps running in
# <build>/run/relay (stop it with: python3 tests/servers/relay/relay_server.py
# stop --dir <build>/run/relay).
# Each account gets its own client folder, <build>/run/<account> (the 32-bit
# client's <build>/run/i686/<account>), holding the programs, the skin and the
# client's conf, logs and users folders; <build> is the 64-bit build's folder,
# the 32-bit programs' build/i686.
# Without a display the client runs on a virtual one (Xvfb); the script says
# how to look at it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

account=alice@vantri.test
target=x86_64
for arg in "$@"; do
    case "$arg" in
        --second) account=bob@vantri.test ;;
        --i686) target=i686 ;;
        *) echo "usage: $0 [--second] [--i686]" >&2; exit 2 ;;
    esac
done
set --
wine_use "$target"

bash "$here/setup.sh"
# The 64-bit build's folder keeps the run's servers and client folders.
build=${VANTRI_BUILD_DIR:-$VANTRI_ROOT/build/x86_64}
programs_build=$build
[ "$target" = x86_64 ] || programs_build=$VANTRI_ROOT/build/$target
bin=$programs_build/bin
# Only what runs: the three programs and the skin folder (the tests,
# benchmarks and galleries are scripts/test.sh's). The run's Wine prefix is
# made meanwhile, the first time (it waits for nothing the build makes).
echo "run: building VantriClient.exe, Blinkface.dll, VTRActive.exe and the skin folder in $programs_build"
echo "run: (a first build compiles about 35 batches of files, a few minutes; later builds only what changed)"
mkdir -p "$build" "$programs_build"
# The display: without one, a virtual one (Xvfb), shared by the runs.
virtual=
if [ -z "${DISPLAY:-}" ]; then
    virtual=:${VANTRI_RUN_DISPLAY:-77}
    if ! xdpyinfo -display "$virtual" >/dev/null 2>&1; then
        Xvfb "$virtual" -screen 0 1280x1024x24 >/dev/null 2>&1 &
        for _ in $(seq 50); do xdpyinfo -display "$virtual" >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    export DISPLAY=$virtual
fi
# The run's own prefix. Where no window manager runs (the virtual display,
# a bare X server) Wine must manage no window itself (wine_prefix_unmanaged):
# a managed window waits for a manager, and one that was minimised stays
# behind as an invisible rectangle that takes the mouse clicks and hides the
# tool tips. A desktop with a window manager keeps a managed prefix.
if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    prefix=$programs_build/wineprefix-run
    prepare_prefix() { wine_prefix_init "$1"; }
else
    prefix=$programs_build/wineprefix-run-xvfb
    prepare_prefix() { wine_prefix_init "$1" && wine_prefix_unmanaged "$1"; }
fi
prepare_prefix "$prefix" >"$prefix.log" 2>&1 &
prefix_job=$!
if [ "$target" = x86_64 ]; then
    bash "$here/build.sh" x86_64 vantri_programs
else
    env -u VANTRI_BUILD_DIR bash "$here/build.sh" "$target" vantri_programs
fi
if [ ! -f "$bin/VantriClient.exe" ]; then
    echo "run: $bin/VantriClient.exe was not built" >&2
    exit 1
fi
if ! wait "$prefix_job"; then
    echo "run: making the Wine prefix failed, see $prefix.log" >&2
    exit 1
fi
run=$build/run
mkdir -p "$run"

# The server.
if [ -n "${VANTRI_SERVER:-}" ]; then
    host=${VANTRI_SERVER%:*}
    port=${VANTRI_SERVER##*:}
else
    server=$run/server
    port_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$server/prosody.port" "$1"; }
    # The webmail stand-in first: the server's login result carries its port.
    webmail=$run/webmail
    webmail_ctl=$VANTRI_ROOT/tests/servers/webmail/webmail_server.py
    webmail_of() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$webmail/webmail.port" "$1"; }
    if [ ! -f "$webmail/webmail.port" ] || ! kill -0 "$(webmail_of pid)" 2>/dev/null; then
        python3 "$webmail_ctl" start --dir "$webmail" --directory "$VANTRI_ROOT/tests/servers/prosody/directory.json"
    fi
    export VANTRI_WEBMAIL_PORT=$(webmail_of http)
    if [ ! -f "$server/prosody.port" ] || ! kill -0 "$(port_of pid)" 2>/dev/null ||
        ! grep -q "\"webmailport\"\] = \"$VANTRI_WEBMAIL_PORT\"" "$server/prosody.cfg.lua"; then
        bash "$VANTRI_ROOT/tests/servers/prosody/prosody-ctl.sh" start "$server"
    fi
    host=127.0.0.1
    port=$(port_of xmpp)
    # The file relay stand-in (tests/servers/relay) where the login result puts
    # the first relay (its host "all" is this server): a transfer that cannot
    # go direct goes through it.
    relay=$run/relay
    relay_port=$(sed -n 's/.*\["transproxy"\] = "[^:]*:\([0-9]*\):.*/\1/p' "$server/prosody.cfg.lua")
    relay_ctl=$VANTRI_ROOT/tests/servers/relay/relay_server.py
    if [ -n "$relay_port" ] && ! python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1)' "$relay_port" 2>/dev/null &&
        ! python3 "$relay_ctl" start --dir "$relay" --port "$relay_port"; then
        echo "run: the relay stand-in could not listen on port $relay_port (see $relay/relay.log)" >&2
    fi
fi
case "$port" in ''|*[!0-9]*) echo "run: no server port ($port)" >&2; exit 1 ;; esac

# The client's folder: the programs, Blinkface.dll and the skin beside each
# other, and a configuration naming the server and the account.
client=$run/$account
[ "$target" = x86_64 ] || client=$run/$target/$account
mkdir -p "$client/conf" "$client/logs" "$client/users" "$client/temp" "$client/module"
cp -f "$bin/VantriClient.exe" "$bin/Blinkface.dll" "$bin/VTRActive.exe" "$client/"
rm -rf "$client/themes"
cp -r "$bin/themes" "$client/themes"
config=$client/conf/VantriClient.xml
if [ ! -f "$config" ]; then
    printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<VantriClient>\r\n<SYS_DEFAULT_USERACCOUNT>%s</SYS_DEFAULT_USERACCOUNT>\r\n</VantriClient>\r\n' \
        "$account" > "$config"
fi
# The server always follows this run's choice; the rest stays as the user left it.
python3 - "$config" "$host" "$port" <<'PY'
import re, sys
path, host, port = sys.argv[1:4]
text = open(path, 'rb').read().decode('latin-1')
for key, value in (('SYS_DEFAULT_SERVER', host), ('SYS_DEFAULT_PORT', port)):
    line = '<%s>%s</%s>' % (key, value, key)
    if re.search('<%s>.*?</%s>' % (key, key), text):
        text = re.sub('<%s>.*?</%s>' % (key, key), line, text)
    else:
        text = text.replace('</VantriClient>', line + '\r\n</VantriClient>')
open(path, 'wb').write(text.encode('latin-1'))
PY

echo "run: server $host:$port, account $account (password: ${account%%@*}-pw), the $target client${VANTRI_WEBMAIL_PORT:+, webmail stand-in 127.0.0.1:$VANTRI_WEBMAIL_PORT}${relay_port:+, relay stand-in 127.0.0.1:$relay_port}"
cd "$client"
if [ -n "$virtual" ]; then
    echo "run: no display here; the client runs on the virtual display $virtual."
    echo "run: to see it: DISPLAY=$virtual import -window root shot.png (a screenshot), or"
    echo "run:            x11vnc -display $virtual and a VNC viewer."
fi
wine_run "$prefix" "$client/VantriClient.exe" "$@"
