#!/usr/bin/env bash
# Screenshots the video and whiteboard windows under Xvfb:
#   bash conversation/rtc_gallery/shoot_rtc.sh [build/x86_64]
# Writes <build>/gallery/rtc.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
wine_run "$VANTRI_WINEPREFIX" "$build/conversation/rtc_gallery.exe" "Z:$build/gallery" > "$build/gallery/rtc.log" 2>&1
convert "$build/gallery/rtc.bmp" "$build/gallery/rtc.png"
echo "$build/gallery/rtc.png"
