#!/usr/bin/env bash
# Screenshots the skin gallery under Xvfb into the build tree:
#   bash uikit/skin_gallery/shoot_skin.sh [build/x86_64]
# Writes <build>/gallery/skin.png (the whole screen, `import -window root`).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
out=$build/gallery
mkdir -p "$out"
rm -f "$out/skin.ready" "$out/skin.done"
exe=$build/uikit/uikit_skin_gallery.exe
wine_run "$VANTRI_WINEPREFIX" "$exe" "Z:$out/skin.ready" "Z:$out/skin.done" > "$out/skin.log" 2>&1 &
gallery=$!
for _ in $(seq 1 600); do
    [ -f "$out/skin.ready" ] && break
    kill -0 "$gallery" 2>/dev/null || break
    sleep 0.1
done
[ -f "$out/skin.ready" ] || { echo "the gallery did not come up; see $out/skin.log" >&2; exit 1; }
import -window root "$out/skin.png"
touch "$out/skin.done"
wait "$gallery" || true
echo "$out/skin.png"
