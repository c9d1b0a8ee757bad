#!/usr/bin/env bash
# Screenshots the profile card and the avatar dialog under Xvfb:
#   bash shell/gallery/shoot_cards.sh [build/x86_64]
# Writes <build>/gallery/facesheet.png and setavatar.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/cards_gallery.exe" "Z:$build/gallery" > "$build/gallery/cards.log" 2>&1
for name in facesheet setavatar; do
    convert "$build/gallery/$name.bmp" "$build/gallery/$name.png"
    echo "$build/gallery/$name.png"
done
