#!/usr/bin/env bash
# Screenshots the HTML gallery under Xvfb into the build tree once its
# notifier has slid in: bash uikit/html_gallery/shoot_html.sh [build/x86_64]
# Writes <build>/gallery/html.png (the whole screen, `import -window root`)
# and html_notifier.png (the notifier at the bottom right, doubled).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
out=$build/gallery
mkdir -p "$out"
rm -f "$out/html.ready" "$out/html.done"
wine_run "$VANTRI_WINEPREFIX" "$build/uikit/uikit_html_gallery.exe" "Z:$out/html.ready" "Z:$out/html.done" \
    > "$out/html.log" 2>&1 &
gallery=$!
for _ in $(seq 1 600); do
    [ -f "$out/html.ready" ] && break
    kill -0 "$gallery" 2>/dev/null || break
    sleep 0.1
done
[ -f "$out/html.ready" ] || { echo "the gallery did not come up; see $out/html.log" >&2; exit 1; }
import -window root "$out/html.png"
convert "$out/html.png" -crop 260x175+1020+849 -scale 200% "$out/html_notifier.png"
touch "$out/html.done"
wait "$gallery" || true
echo "$out/html.png"
