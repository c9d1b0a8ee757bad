#!/usr/bin/env bash
# Screenshots the edit elements gallery under Xvfb into the build tree:
#   bash uikit/edits_gallery/shoot_edits.sh [build/x86_64]
# Writes <build>/gallery/edits.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_edits_gallery.exe" "Z:$build/gallery/edits.bmp" \
    > "$build/gallery/edits.log" 2>&1
convert "$build/gallery/edits.bmp" "$build/gallery/edits.png"
echo "$build/gallery/edits.png"
