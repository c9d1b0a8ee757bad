#!/usr/bin/env bash
# Runs the login benchmark (engine/tests/login/bench) against a scripted
# organisation server with the bench scenario (50,000 users in 2,000
# departments, packed answers), then stops the server.
#   bash tests/servers/orgserver/run_login_bench.sh [build folder] [message count]
# The build folder is an x86_64 build (default build/x86_64); its Wine prefix
# is used as scripts/ctest.sh uses it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"

build=$(readlink -f "${1:-$root/build/x86_64}")
messages=${2:-500}
dir=$build/orgserver-bench
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"

python3 "$here/orgserver_ctl.py" start --dir "$dir" --scenario "$here/scenarios/bench.json" >/dev/null
trap 'python3 "$here/orgserver_ctl.py" stop --dir "$dir"' EXIT
portfile=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$dir/orgserver.port" 2>/dev/null)
cd "$build/engine/tests/login"
VANTRI_ORGSERVER_PORTFILE=$portfile bash "$root/scripts/wine-emulator.sh" ./login_bench.exe "$messages" 2>/dev/null
