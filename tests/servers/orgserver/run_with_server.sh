#!/usr/bin/env bash
# Runs a program of the login tests' folder under Wine against a scripted
# organisation server of its own, then stops the server. For the benchmark
# and the soak (run_login_bench.sh, run_soak.sh), never for ctest.
#   bash tests/servers/orgserver/run_with_server.sh BUILD SCENARIO NAME PROGRAM [ARGS...]
# BUILD is an x86_64 build folder (its Wine prefix is used as scripts/ctest.sh
# uses it); SCENARIO a file of scenarios/; NAME the server's folder in BUILD.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"

build=$(readlink -f "$1")
scenario=$2
dir=$build/$3
program=$4
shift 4
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"

python3 "$here/orgserver_ctl.py" start --dir "$dir" --scenario "$here/scenarios/$scenario" >/dev/null
trap 'python3 "$here/orgserver_ctl.py" stop --dir "$dir"' EXIT
portfile=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$dir/orgserver.port" 2>/dev/null)
cd "$build/engine/tests/login"
VANTRI_ORGSERVER_PORTFILE=$portfile bash "$root/scripts/wine-emulator.sh" "./$program" "$@"
