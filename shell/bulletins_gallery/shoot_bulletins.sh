#!/usr/bin/env bash
# Pictures the bulletin list, a bulletin viewer and the notices list under
# Xvfb: bash shell/bulletins_gallery/shoot_bulletins.sh [build/x86_64]
# Writes <build>/gallery/bulletins.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_bulletins_gallery.exe" "Z:$gallery/bulletins.bmp" \
    > "$gallery/bulletins.log" 2>&1
gallery_png bulletins
