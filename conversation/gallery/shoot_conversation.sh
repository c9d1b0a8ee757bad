#!/usr/bin/env bash
# Screenshots the conversation rich edit and the face picker under Xvfb:
#   bash conversation/gallery/shoot_conversation.sh [build/x86_64]
# Writes <build>/gallery/richedit.png, picker.png, transfer.png, chat.png and
# chat_room.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${1:-$root/build/x86_64}")
wine_x_session "$0" "$build"
mkdir -p "$build/gallery"
folder=$build/conversation
wine_run "$VANTRI_WINEPREFIX" regsvr32 /s "Z:$folder/Blinkface.dll" > "$build/gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/conversation_gallery.exe" "Z:$build/gallery" \
    >> "$build/gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/transfer_gallery.exe" "Z:$build/gallery" \
    >> "$build/gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/chat_gallery.exe" "Z:$build/gallery" \
    >> "$build/gallery/conversation.log" 2>&1
for name in richedit picker transfer chat chat_room; do
    convert "$build/gallery/$name.bmp" "$build/gallery/$name.png"
    echo "$build/gallery/$name.png"
done
