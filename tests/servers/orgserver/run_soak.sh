#!/usr/bin/env bash
# Runs the drop soak (engine/tests/login/soak) against a scripted organisation
# server with the default scenario, then stops the server.
#   bash tests/servers/orgserver/run_soak.sh [build folder] [messages] [drops] [seed] [alice|bob]
# The build folder is an x86_64 build (default build/x86_64); its Wine prefix
# is used as scripts/ctest.sh uses it. Figures go to stdout, the lost-message
# sample and the server's state to stderr.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"

build=$(readlink -f "${1:-$root/build/x86_64}")
messages=${2:-10000}
drops=${3:-100}
seed=${4:-1}
dropped=${5:-alice}
dir=$build/orgserver-soak
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"

python3 "$here/orgserver_ctl.py" start --dir "$dir" --scenario "$here/scenarios/default.json" >/dev/null
trap 'python3 "$here/orgserver_ctl.py" stop --dir "$dir"' EXIT
portfile=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$dir/orgserver.port" 2>/dev/null)
cd "$build/engine/tests/login"
VANTRI_ORGSERVER_PORTFILE=$portfile bash "$root/scripts/wine-emulator.sh" ./drop_soak.exe \
    "$messages" "$drops" "$seed" "$dropped"
