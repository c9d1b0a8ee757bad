#!/usr/bin/env bash
# ctest's emulator for the Windows test programs: runs one under Wine in the
# build folder's private prefix (VANTRI_WINEPREFIX, set by scripts/ctest.sh).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
: "${VANTRI_WINEPREFIX:?run the tests through scripts/ctest.sh}"
exec env WINEPREFIX="$VANTRI_WINEPREFIX" LC_ALL="$VANTRI_WINE_LOCALE" /usr/lib/wine/wine64 "$@"
