#!/usr/bin/env bash
# Screenshots the video and whiteboard windows under Xvfb:
#   bash conversation/rtc_gallery/shoot_rtc.sh [build/x86_64]
# Writes <build>/gallery/rtc.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/conversation/rtc_gallery.exe" "Z:$gallery" > "$gallery/rtc.log" 2>&1
gallery_png rtc
