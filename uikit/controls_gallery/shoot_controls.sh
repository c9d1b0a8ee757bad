#!/usr/bin/env bash
# Screenshots the controls gallery under Xvfb into the build tree:
#   bash uikit/controls_gallery/shoot_controls.sh [build/x86_64]
# Writes <build>/gallery/controls.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
out=$build/gallery/controls.bmp
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_controls_gallery.exe" "Z:$out" \
    > "$build/gallery/controls.log" 2>&1
convert "$out" "$build/gallery/controls.png"
echo "$build/gallery/controls.png"
