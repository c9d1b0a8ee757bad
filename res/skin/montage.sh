#!/usr/bin/env bash
# Contact sheets of the generated skin for a look by eye:
#     bash res/skin/montage.sh [build folder]   (default build/x86_64)
# writes <build>/skin-montage/<folder>.png, one sheet per skin folder (first
# frame of each GIF, small pictures enlarged without smoothing, on the skin
# colour), plus face-frames.png with every frame of every face.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(readlink -f "${1:-$here/../../build/x86_64}")
skin=$build/bin/themes/blue/zh-cn
out=$build/skin-montage
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -d "$skin" ] || { echo "no skin folder in $build (build first)" >&2; exit 1; }
mkdir -p "$out"
cd "$skin"
sheet() {  # sheet <name> <geometry> <folder>...
    local name=$1 geometry=$2; shift 2
    local files=()
    mapfile -t files < <(find "$@" -type f ! -name '*.html' | sort | sed 's/$/[0]/')
    montage -font "$font" -background '#378fc1' -fill white -pointsize 10 -filter point -label '%f' \
        "${files[@]}" -tile 6x -geometry "$geometry" "$out/$name.png"
}
sheet MainSkin 110x66+4+4 MainSkin
sheet ChatDlgSkin 110x66+4+4 ChatDlgSkin
sheet CatchScreen 110x66+4+4 CatchScreen
sheet other 110x66+4+4 image SystemSet Logon FaceSheet SetAvatar SendFile
sheet Avatar 72x72+4+4 Avatar
sheet Face 48x48+4+4 Face
montage -background white Face/*.gif -filter point -tile 12x -geometry 48x48+2+2 "$out/face-frames.png"
echo "$out"
