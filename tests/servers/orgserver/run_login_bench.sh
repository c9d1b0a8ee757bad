#!/usr/bin/env bash
# Runs the login benchmark (engine/tests/login/bench) against a scripted
# organisation server with the bench scenario (50,000 users in 2,000
# departments, packed answers), then stops the server.
#   bash tests/servers/orgserver/run_login_bench.sh [build folder] [message count]
# The build folder is an x86_64 build (default build/x86_64).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
exec bash "$here/run_with_server.sh" "${1:-$root/build/x86_64}" bench.json orgserver-bench login_bench.exe \
    "${2:-500}" 2>/dev/null
