# Sourced by the screenshot scripts as their first step:
#   . "<root>/scripts/gallery_session.sh" "$0" "$@"
# The build folder is the script's first argument (default build/x86_64).
# Runs the script again inside its own X session (wine_x_session, env.sh),
# then sets root, build and gallery (<build>/gallery, made here) and gives
# gallery_png.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/env.sh"
build=$(readlink -f "${2:-$root/build/x86_64}")
wine_x_session "$1" "$build"
gallery=$build/gallery
mkdir -p "$gallery"

# gallery_png <name>...: turns each <gallery>/<name>.bmp into <name>.png and
# prints the picture's path.
gallery_png() {
    local name
    for name in "$@"; do
        convert "$gallery/$name.bmp" "$gallery/$name.png"
        echo "$gallery/$name.png"
    done
}
