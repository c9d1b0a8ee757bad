#!/usr/bin/env bash
# Pictures the bulletin list, a bulletin viewer and the notices list under
# Xvfb: bash shell/bulletins_gallery/shoot_bulletins.sh [build/x86_64]
# Writes <build>/gallery/bulletins.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_bulletins_gallery.exe" "Z:$build/gallery/bulletins.bmp" \
    > "$build/gallery/bulletins.log" 2>&1
convert "$build/gallery/bulletins.bmp" "$build/gallery/bulletins.png"
echo "$build/gallery/bulletins.png"
