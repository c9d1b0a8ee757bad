#!/usr/bin/env bash
# Screenshots the conversation rich edit and the face picker under Xvfb:
#   bash conversation/gallery/shoot_conversation.sh [build/x86_64]
# Writes <build>/gallery/richedit.png, picker.png, transfer.png, chat.png and
# chat_room.png.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/gallery_session.sh" "$0" "$@"
folder=$build/conversation
wine_run "$VANTRI_WINEPREFIX" regsvr32 /s "Z:$folder/Blinkface.dll" > "$gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/conversation_gallery.exe" "Z:$gallery" \
    >> "$gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/transfer_gallery.exe" "Z:$gallery" \
    >> "$gallery/conversation.log" 2>&1
wine_run "$VANTRI_WINEPREFIX" "$folder/chat_gallery.exe" "Z:$gallery" \
    >> "$gallery/conversation.log" 2>&1
gallery_png richedit picker transfer chat chat_room
