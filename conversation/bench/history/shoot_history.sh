#!/usr/bin/env bash
# Screenshots the history viewer on a page of Chinese text under Xvfb, and
# runs its benchmark there:
#   bash conversation/bench/history/shoot_history.sh [build/x86_64]
# Writes <build>/gallery/history.png and <build>/gallery/history_bench.txt.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../../scripts/gallery_session.sh" "$0" "$@"
exe=$build/conversation/conversation_history_bench.exe
# The rows' face codes become smileys of the control beside the program.
dll=$(WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wine64 winepath -w "$build/conversation/Blinkface.dll" 2>/dev/null)
wine_run "$VANTRI_WINEPREFIX" regsvr32 /s "$dll" > "$gallery/regsvr32.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$exe" --shot "Z:$gallery/history.bmp" > "$gallery/history.log" 2>&1
gallery_png history
wine_run "$VANTRI_WINEPREFIX" "$exe" > "$gallery/history_bench.txt" 2>&1
cat "$gallery/history_bench.txt"
