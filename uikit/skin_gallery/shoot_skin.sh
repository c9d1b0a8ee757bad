#!/usr/bin/env bash
# Screenshots the skin gallery under Xvfb into the build tree:
#   bash uikit/skin_gallery/shoot_skin.sh [build/x86_64]
# Writes <build>/gallery/skin.png (the whole screen, `import -window root`).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
rm -f "$gallery/skin.ready" "$gallery/skin.done"
exe=$build/uikit/uikit_skin_gallery.exe
wine_run "$VANTRI_WINEPREFIX" "$exe" "Z:$gallery/skin.ready" "Z:$gallery/skin.done" > "$gallery/skin.log" 2>&1 &
program=$!
for _ in $(seq 1 600); do
    [ -f "$gallery/skin.ready" ] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
[ -f "$gallery/skin.ready" ] || { echo "the gallery did not come up; see $gallery/skin.log" >&2; exit 1; }
import -window root "$gallery/skin.png"
touch "$gallery/skin.done"
wait "$program" || true
echo "$gallery/skin.png"
