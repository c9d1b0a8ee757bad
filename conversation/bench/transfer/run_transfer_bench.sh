#!/usr/bin/env bash
# Runs the transfer benchmark under Xvfb in the build's Wine prefix:
#   bash conversation/bench/transfer/run_transfer_bench.sh [build/x86_64] [megabytes]
# Writes <build>/gallery/transfer_bench.txt (printed) and the picture of the
# panels in the middle of the direct transfer, <build>/gallery/transfer_panels.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
megabytes=${2:-100}
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"
if [ -z "${VANTRI_IN_XVFB:-}" ]; then
    export VANTRI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$megabytes"
fi
mkdir -p "$build/gallery"
shot=$build/gallery/transfer_panels.bmp
rm -f "$shot"
wine_run "$VANTRI_WINEPREFIX" "$build/conversation/conversation_transfer_bench.exe" "$megabytes" --shot "Z:$shot" \
    > "$build/gallery/transfer_bench.txt" 2>&1 || true
[ -f "$shot" ] && convert "$shot" "$build/gallery/transfer_panels.png"
cat "$build/gallery/transfer_bench.txt"
