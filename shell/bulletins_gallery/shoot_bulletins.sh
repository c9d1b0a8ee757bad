#!/usr/bin/env bash
# Screenshots the bulletin list, a bulletin viewer and the notices list under
# Xvfb into the build tree:
#   bash shell/bulletins_gallery/shoot_bulletins.sh [build/x86_64]
# Writes <build>/gallery/bulletins.png (the whole screen).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
out=$build/gallery
mkdir -p "$out"
rm -f "$out/bulletins.ready" "$out/bulletins.done"
exe=$build/shell/shell_bulletins_gallery.exe
wine_run "$VANTRI_WINEPREFIX" "$exe" "Z:$out/bulletins.ready" "Z:$out/bulletins.done" > "$out/bulletins.log" 2>&1 &
gallery=$!
for _ in $(seq 1 600); do
    [ -f "$out/bulletins.ready" ] && break
    kill -0 "$gallery" 2>/dev/null || break
    sleep 0.1
done
[ -f "$out/bulletins.ready" ] || { echo "the gallery did not come up; see $out/bulletins.log" >&2; exit 1; }
import -window root "$out/bulletins.png"
touch "$out/bulletins.done"
wait "$gallery" || true
echo "$out/bulletins.png"
