#!/usr/bin/env bash
# Builds the third-party libraries for one mingw target (x86_64 or i686) from
# Debian's source packages into $VANTRI_CACHE/<triple>-<key>, where the key
# covers the source versions, the compiler and this script. The folder
# $VANTRI_CACHE/<triple>-current points at the build in use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

target=${1:?usage: build-deps.sh x86_64|i686}
triple=$(triple_of "$target")
cc=$triple-gcc-posix
cxx=$triple-g++-posix
ar=$triple-ar

srcver() { apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1; }
versions="sqlite3=$(srcver sqlite3) tinyxml=$(srcver tinyxml) jsoncpp=$(srcver libjsoncpp) \
node-iconv=$(srcver node-iconv) googletest=$(dpkg-query -W -f='${Version}' googletest) \
gcc=$($cxx -dumpfullversion) script=$(sha1sum "$0" | cut -c1-12)"
key=$(echo "$versions" | sha1sum | cut -c1-16)
prefix=$VANTRI_CACHE/$triple-$key
mkdir -p "$VANTRI_CACHE"
if [ -f "$prefix/.complete" ]; then
    ln -sfn "$prefix" "$VANTRI_CACHE/$triple-current"
    echo "deps($target): cached in $prefix"
    exit 0
fi
echo "deps($target): building into $prefix ($versions)"
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc)

# Source packages are fetched once per machine and shared by both targets.
srcdir=$VANTRI_CACHE/src
mkdir -p "$srcdir"
fetch() {  # fetch <package> -> prints the unpacked source folder
    local pkg=$1 ver dir
    ver=$(srcver "$pkg")
    dir=$srcdir/$pkg-$ver
    if [ ! -f "$dir/.unpacked" ]; then
        rm -rf "$dir" && mkdir -p "$dir"
        (cd "$dir" && apt-get source -q --download-only "$pkg" >/dev/null 2>&1 || true)
        local orig
        orig=$(ls "$dir"/*.orig.tar.* 2>/dev/null | grep -v -- '-www\|-types' | head -1)
        [ -n "$orig" ] || { echo "deps: cannot download the source of $pkg" >&2; exit 1; }
        mkdir -p "$dir/src" && tar xf "$orig" -C "$dir/src" --strip-components=1
        touch "$dir/.unpacked"
    fi
    echo "$dir/src"
}

# SQLite: the amalgamation is generated natively, then compiled with mingw.
s=$(fetch sqlite3)
if [ ! -f "$srcdir/sqlite3.c.done" ] || [ ! -f "$srcdir/amalgamation/sqlite3.c" ]; then
    rm -rf "$srcdir/amalgamation-build" && mkdir -p "$srcdir/amalgamation-build" "$srcdir/amalgamation"
    (cd "$srcdir/amalgamation-build" && "$s/configure" >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
    cp "$srcdir/amalgamation-build/sqlite3.c" "$srcdir/amalgamation-build/sqlite3.h" "$srcdir/amalgamation/"
    touch "$srcdir/sqlite3.c.done"
fi
$cc -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c "$srcdir/amalgamation/sqlite3.c" -o "$work/sqlite3.o"
$ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$srcdir/amalgamation/sqlite3.h" "$prefix/include/"

# TinyXML (with its std::string interface, as Debian builds it).
s=$(fetch tinyxml)
mkdir -p "$work/tinyxml"
for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    $cxx -O2 -DTIXML_USE_STL -c "$s/$f.cpp" -o "$work/tinyxml/$f.o"
done
$ar rcs "$prefix/lib/libtinyxml.a" "$work"/tinyxml/*.o
cp "$s/tinyxml.h" "$s/tinystr.h" "$prefix/include/"

# jsoncpp: its own amalgamation script.
s=$(fetch libjsoncpp)
(cd "$s" && python3 amalgamate.py -s "$work/jsoncpp/jsoncpp.cpp" >/dev/null)
$cxx -O2 -I"$work/jsoncpp" -c "$work/jsoncpp/jsoncpp.cpp" -o "$work/jsoncpp.o"
$ar rcs "$prefix/lib/libjsoncpp.a" "$work/jsoncpp.o"
mkdir -p "$prefix/include/json"
cp "$work"/jsoncpp/json/*.h "$prefix/include/json/"

# GNU libiconv, as carried by Debian's node-iconv source.
s=$(fetch node-iconv)
$cc -O2 -DICONV_CONST=const -DENABLE_EXTRA=1 -DLIBICONV_STATIC -I"$s/support" -I"$s/deps/libiconv/lib" \
    -c "$s/deps/libiconv/lib/iconv.c" -o "$work/iconv.o"
$cc -O2 -I"$s/support" -c "$s/support/localcharset.c" -o "$work/localcharset.o"
$ar rcs "$prefix/lib/libiconv.a" "$work/iconv.o" "$work/localcharset.o"
cp "$s/support/iconv.h" "$prefix/include/"

# GoogleTest and GoogleMock from Debian's googletest sources.
cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$VANTRI_ROOT/cmake/toolchain-$target.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/gtest" -j "$jobs" >/dev/null
cmake --install "$work/gtest" >/dev/null

touch "$prefix/.complete"
ln -sfn "$prefix" "$VANTRI_CACHE/$triple-current"
echo "deps($target): done"
