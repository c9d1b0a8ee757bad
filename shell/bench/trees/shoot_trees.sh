#!/usr/bin/env bash
# Screenshots a filled contact tree and a buddy tree under Xvfb, and runs the
# trees' benchmark there:
#   bash shell/bench/trees/shoot_trees.sh [build/x86_64]
# Writes <build>/gallery/trees.png and <build>/gallery/trees_bench.txt.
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
out=$build/gallery/trees.bmp
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_trees_bench.exe" --shot "Z:$out" \
    > "$build/gallery/trees.log" 2>&1
convert "$out" "$build/gallery/trees.png"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_trees_bench.exe" > "$build/gallery/trees_bench.txt" 2>&1
echo "$build/gallery/trees.png"
cat "$build/gallery/trees_bench.txt"
