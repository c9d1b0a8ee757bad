#!/usr/bin/env bash
# Screenshots the imaging gallery under Xvfb into the build tree while its
# GIFs play: bash uikit/imaging_gallery/shoot_imaging.sh [build/x86_64]
# Writes <build>/gallery/imaging.png and imaging2.png (a moment later).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
ready=$gallery/imaging.ready
rm -f "$ready"
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_imaging_gallery.exe" "Z:$ready" 8 \
    > "$gallery/imaging.log" 2>&1 &
program=$!
for _ in $(seq 1 600); do [ -f "$ready" ] && break; sleep 0.1; done
[ -f "$ready" ] || { echo "the gallery did not get ready" >&2; kill "$program"; exit 1; }
import -window root -crop 520x330+0+0 "$gallery/imaging.png"
sleep 0.35
import -window root -crop 520x330+0+0 "$gallery/imaging2.png"
wait "$program"
echo "$gallery/imaging.png"
