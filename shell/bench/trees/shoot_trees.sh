#!/usr/bin/env bash
# Screenshots a filled contact tree and a buddy tree under Xvfb, and runs the
# trees' benchmark there:
#   bash shell/bench/trees/shoot_trees.sh [build/x86_64]
# Writes <build>/gallery/trees.png and <build>/gallery/trees_bench.txt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../../scripts/gallery_session.sh" "$0" "$@"
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_trees_bench.exe" --shot "Z:$gallery/trees.bmp" \
    > "$gallery/trees.log" 2>&1
gallery_png trees
wine_run "$VANTRI_WINEPREFIX" "$build/shell/shell_trees_bench.exe" > "$gallery/trees_bench.txt" 2>&1
cat "$gallery/trees_bench.txt"
