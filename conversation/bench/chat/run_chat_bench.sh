#!/usr/bin/env bash
# Runs the chat window's benchmark under Xvfb with Blinkface.dll registered:
#   bash conversation/bench/chat/run_chat_bench.sh [build/x86_64 [fill messages [burst messages [--no-rounds]]]]
#   bash conversation/bench/chat/run_chat_bench.sh build/x86_64 --clear N | --typing N | --rounds R N | --burst N [runs]
#                                       (one part alone, see chat_bench.cpp's main)
# Writes <build>/gallery/chat_bench.txt and chat_bench.png (the window after the burst).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build" "${@:2}"
mkdir -p "$build/gallery"
folder=$build/conversation
wine_run "$VANTRI_WINEPREFIX" regsvr32 /s "Z:$folder/Blinkface.dll" > "$build/gallery/chat_bench.log" 2>&1
case "${2:-}" in
    --*) wine_run "$VANTRI_WINEPREFIX" "$folder/conversation_chat_bench.exe" "${@:2}" > "$build/gallery/chat_bench.txt" 2>>"$build/gallery/chat_bench.log" ;;
    *) wine_run "$VANTRI_WINEPREFIX" "$folder/conversation_chat_bench.exe" ${2:-2000} ${3:-1000} "Z:$build/gallery/chat_bench.png" ${4:+"$4"} > "$build/gallery/chat_bench.txt" 2>>"$build/gallery/chat_bench.log" ;;
esac
cat "$build/gallery/chat_bench.txt"
