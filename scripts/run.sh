#!/usr/bin/env bash
# Builds Vantri and starts the client under Wine (the README's run command).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
bash "$here/setup.sh"
bash "$here/build.sh" x86_64
build=${VANTRI_BUILD_DIR:-$VANTRI_ROOT/build/x86_64}
client=$(find "$build" -name VantriClient.exe -print -quit 2>/dev/null || true)
if [ -z "$client" ]; then
    echo "run: everything is built; the client program VantriClient.exe is not part of the build yet"
    exit 0
fi
prefix=$build/wineprefix
wine_prefix_init "$prefix"
cd "$(dirname "$client")"
wine_run "$prefix" "$client" "$@"
