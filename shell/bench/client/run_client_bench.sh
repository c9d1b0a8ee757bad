#!/usr/bin/env bash
# Runs the client's benchmark under Xvfb against a Prosody of its own (the
# project's set-up with its demo directory, tests/servers/prosody):
#   bash shell/bench/client/run_client_bench.sh [build/x86_64] [login runs] [idle seconds]
# Prints and writes to <build>/gallery/client_bench.txt, one figure a line
# (then prints the client's own "login timing" lines of its last login):
#   - the login figures of shell_client_bench (Enter to the painted main
#     window beside the engine's own login);
#   - idle_client_cpu: a logged-in client with two chat windows open, its
#     process's CPU time over the idle seconds (60 by default) as a percentage
#     of one core, measured from /proc; beside idle_bare_loop_cpu, a program
#     with one window and a bare message loop measured over the same seconds,
#     and the Wine server's and the desktop process's (explorer.exe: the tray
#     lives there) share in that time;
#   - then the chats a person opens from the contact tree (shell_client_bench
#     chats): the first chat of a run beside the next, and a chat opened 3 s
#     after login with 100 discussion groups coming in beside the same
#     without them, with the client's memory (the groups stay in this run's
#     server, so this comes last).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
runs=${2:-5}
seconds=${3:-60}
wine_x_session "$0" "$build" "$runs" "$seconds"

work=$build/client-bench
rm -rf "$work" && mkdir -p "$work" "$build/gallery"
ctl=$root/tests/servers/prosody/prosody-ctl.sh
bash "$ctl" start "$work/server" >/dev/null
trap 'bash "$ctl" stop "$work/server"; WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
winpath() { WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$1" 2>/dev/null; }
export VANTRI_PROSODY_PORTFILE=$(winpath "$work/server/prosody.port")
out=$build/gallery/client_bench.txt
log=$build/gallery/client_bench.log
cd "$build/shell"
wine_run "$VANTRI_WINEPREFIX" ./shell_client_bench.exe login "$runs" > "$out" 2> "$log" || true

# CPU time (user + system, clock ticks) of a Linux process so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The Linux process of a Windows program of this prefix, by its program name.
unix_pid() {
    local name=$1 pid
    for pid in $(pgrep -f "$name" || true); do
        if tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$VANTRI_WINEPREFIX"; then
            echo "$pid"
            return 0
        fi
    done
    return 1
}
wine_run "$VANTRI_WINEPREFIX" ./shell_client_bench.exe idle "$(winpath "$work")\\ready" "$(winpath "$work")\\done" \
    >> "$log" 2>&1 &
setup=$!
for _ in $(seq 1200); do [ -f "$work/ready" ] || ! kill -0 $setup 2>/dev/null && break; sleep 0.1; done
if [ ! -f "$work/ready" ]; then
    echo "client_bench: the idle client did not come up (see $log)" >&2
    cat "$out"
    exit 1
fi
wine_run "$VANTRI_WINEPREFIX" ./shell_client_bench.exe bare-loop >> "$log" 2>&1 &
for _ in $(seq 100); do unix_pid shell_client_bench.exe.bare-loop >/dev/null && break; sleep 0.1; done
sleep 3
client=$(unix_pid VantriClient.exe)
bare=$(unix_pid "shell_client_bench.exe bare-loop")
# The Wine server works in /tmp/wine-*/server-<device>-<inode> of the prefix.
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$VANTRI_WINEPREFIX"))
server=$(for p in $(pgrep wineserver || true); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$server_dir") echo "$p" ;; esac; done | head -1)
desktop=$(unix_pid explorer.exe || true)
declare -A before
for who in client bare server desktop; do
    pid=${!who:-}
    before[$who]=0
    [ -n "$pid" ] && before[$who]=$(ticks "$pid")
done
start=$(date +%s.%N)
sleep "$seconds"
end=$(date +%s.%N)
hz=$(getconf CLK_TCK)
for who in client bare server desktop; do
    pid=${!who:-}
    now=0
    [ -n "$pid" ] && now=$(ticks "$pid")
    name=$(case $who in client) echo idle_client_cpu ;; bare) echo idle_bare_loop_cpu ;;
        server) echo idle_wineserver_cpu ;; desktop) echo idle_desktop_process_cpu ;; esac)
    awk -v t=$((now - ${before[$who]})) -v hz="$hz" -v s="$start" -v e="$end" -v n="$name" \
        'BEGIN { printf "%s: %.2f %%\n", n, 100 * t / hz / (e - s) }' >> "$out"
done
echo "idle_seconds: $seconds s" >> "$out"
touch "$work/done"
wait $setup || true
[ -n "$bare" ] && kill "$bare" 2>/dev/null || true
wine_run "$VANTRI_WINEPREFIX" ./shell_client_bench.exe chats 3 >> "$out" 2>> "$log" || true
cat "$out"
# The client's own timing lines of its last login (not figures).
grep -h "login timing" "$log" || true
