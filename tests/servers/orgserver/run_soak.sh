#!/usr/bin/env bash
# Runs the drop soak (engine/tests/login/soak) against a scripted organisation
# server with the default scenario, then stops the server.
#   bash tests/servers/orgserver/run_soak.sh [build folder] [messages] [drops] [seed] [alice|bob]
# The build folder is an x86_64 build (default build/x86_64). Figures go to
# stdout, the lost-message sample and the server's state to stderr.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec bash "$here/run_with_server.sh" "${1:-$root/build/x86_64}" default.json orgserver-soak drop_soak.exe \
    "${2:-10000}" "${3:-100}" "${4:-1}" "${5:-alice}"
