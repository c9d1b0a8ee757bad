#!/usr/bin/env bash
# Screenshots the edit elements gallery under Xvfb into the build tree:
#   bash uikit/edits_gallery/shoot_edits.sh [build/x86_64]
# Writes <build>/gallery/edits.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_edits_gallery.exe" "Z:$gallery/edits.bmp" \
    > "$gallery/edits.log" 2>&1
gallery_png edits
