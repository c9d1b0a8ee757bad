#!/usr/bin/env bash
# Screenshots the controls gallery under Xvfb into the build tree:
#   bash uikit/controls_gallery/shoot_controls.sh [build/x86_64]
# Writes <build>/gallery/controls.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"
if [ -z "${VANTRI_IN_XVFB:-}" ]; then
    export VANTRI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build"
fi
mkdir -p "$build/gallery"
out=$build/gallery/controls.bmp
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_controls_gallery.exe" "Z:$out" \
    > "$build/gallery/controls.log" 2>&1
convert "$out" "$build/gallery/controls.png"
echo "$build/gallery/controls.png"
