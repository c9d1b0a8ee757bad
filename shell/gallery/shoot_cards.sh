#!/usr/bin/env bash
# Screenshots the profile card, the avatar and the settings dialogs under Xvfb:
#   bash shell/gallery/shoot_cards.sh [build/x86_64]
# Writes <build>/gallery/<name>.png for each of them.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/cards_gallery.exe" "Z:$gallery" > "$gallery/cards.log" 2>&1
gallery_png facesheet setavatar settings_general settings_server serverset
