#!/usr/bin/env bash
# Screenshots the history viewer on a page of Chinese text under Xvfb, and
# runs its benchmark there:
#   bash conversation/bench/history/shoot_history.sh [build/x86_64]
# Writes <build>/gallery/history.png and <build>/gallery/history_bench.txt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
export VANTRI_WINEPREFIX=$build/wineprefix
wine_prefix_init "$VANTRI_WINEPREFIX"
if [ -z "${VANTRI_IN_XVFB:-}" ]; then
    export VANTRI_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build"
fi
mkdir -p "$build/gallery"
out=$build/gallery/history.bmp
exe=$build/conversation/conversation_history_bench.exe
wine_run "$VANTRI_WINEPREFIX" "$exe" --shot "Z:$out" > "$build/gallery/history.log" 2>&1
convert "$out" "$build/gallery/history.png"
wine_run "$VANTRI_WINEPREFIX" "$exe" > "$build/gallery/history_bench.txt" 2>&1
echo "$build/gallery/history.png"
cat "$build/gallery/history_bench.txt"
