#!/usr/bin/env bash
# Screenshots the profile card, the avatar and the settings dialogs under Xvfb:
#   bash shell/gallery/shoot_cards.sh [build/x86_64]
# Writes <build>/gallery/<name>.png for each of them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/cards_gallery.exe" "Z:$build/gallery" > "$build/gallery/cards.log" 2>&1
for name in facesheet setavatar settings_general settings_server serverset; do
    convert "$build/gallery/$name.bmp" "$build/gallery/$name.png"
    echo "$build/gallery/$name.png"
done
