#!/usr/bin/env bash
# Checks what the shipped 32-bit programs import from Windows against the
# reviewed list scripts/imports-i686.txt: bash scripts/check-imports.sh <i686 build>
# A function that is not on the list (a newer Windows may be the only one
# that has it) fails the check, as does one on the list that no program
# imports any more (the list stays what the programs need). After a change
# the list is written anew with --write and reviewed before it is committed:
# every function there must exist on Windows 7.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: check-imports.sh <i686 build folder> [--write]}
list=$here/imports-i686.txt
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null 2>&1 || objdump=i686-w64-mingw32-objdump

# imports_of <file>: "<file name> <library> <function>" lines, library names
# in lower case (the linker writes them as the import library spells them).
imports_of() {
    local file=$1 name
    name=$(basename "$file")
    "$objdump" -p "$file" | awk -v program="$name" '
        /^\tDLL Name: / { library = tolower($3); next }
        /^\tvma:/ { next }
        library != "" && /^\t[0-9a-f]+\t/ { print program, library, $3; next }
        library != "" && /^$/ { library = "" }'
}

actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
for program in VantriClient.exe Blinkface.dll VTRActive.exe; do
    file=$build/bin/$program
    [ -f "$file" ] || { echo "check-imports: $file is missing" >&2; exit 1; }
    imports_of "$file"
done | LC_ALL=C sort -u >"$actual"

if [ "${2:-}" = --write ]; then
    { echo "# What the shipped 32-bit programs import (program, library, function),"
      echo "# reviewed: each exists on Windows 7. Written by scripts/check-imports.sh --write."
      cat "$actual"; } >"$list"
    echo "check-imports: wrote $(wc -l <"$list") imports to $list; review them before committing"
    exit 0
fi
if ! diff -u --label "reviewed list ($list)" --label "the i686 programs' imports" <(grep -v '^#' "$list") "$actual"; then
    echo "check-imports: the i686 programs' imports differ from the reviewed list (+ new, - gone)" >&2
    exit 1
fi
echo "check-imports: the i686 programs import only the $(wc -l <"$actual") reviewed functions"
