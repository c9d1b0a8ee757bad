#!/usr/bin/env bash
# Runs the drop soak (engine/tests/login/soak) against a scripted organisation
# server with the default scenario, then stops the server.
#   bash tests/servers/orgserver/run_soak.sh [build folder] [messages] [drops] [seed] [alice|bob]
#                                            [kinds] [quiet wait ms]
# The build folder is an x86_64 build (default build/x86_64). Figures go to
# stdout, the lost-message sample and the server's state to stderr. Lines are
# reset at seeded moments by default; the kinds "silent" makes them die
# without a word instead, which the client must notice itself (a shorter
# quiet wait, e.g. 1000 ms, keeps the run short), e.g.
#   bash tests/servers/orgserver/run_soak.sh build/x86_64 2000 30 1 alice silent 1000
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec bash "$here/run_with_server.sh" "${1:-$root/build/x86_64}" default.json orgserver-soak drop_soak.exe \
    "${2:-10000}" "${3:-100}" "${4:-1}" "${5:-alice}" "${6:-}" "${7:-0}"
