#!/usr/bin/env bash
# Screenshots the controls gallery under Xvfb into the build tree:
#   bash uikit/controls_gallery/shoot_controls.sh [build/x86_64]
# Writes <build>/gallery/controls.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_controls_gallery.exe" "Z:$gallery/controls.bmp" \
    > "$gallery/controls.log" 2>&1
gallery_png controls
