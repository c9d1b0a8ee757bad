#!/usr/bin/env bash
# Builds the third-party libraries for one mingw target (x86_64 or i686) from
# Debian's source packages into $VANTRI_CACHE/<triple>-<key>, where the key
# covers the source versions, the compiler and this script. The folder
# $VANTRI_CACHE/<triple>-current points at the build in use.
#
# Debian's own patches are applied where they carry fixes (TinyXML: its whole
# series; SQLite: the security and correctness fixes, not the packaging
# ones; jsoncpp carries none; node-iconv's packaging is not on the mirror).
# Third-party code is compiled without warnings (-w) and NDEBUG, as its
# packagers build it: its warnings are not ours to fix and buried the log.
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
# One deps build at a time on this machine: the source folder is shared.
exec 9>"$VANTRI_CACHE/.build-deps.lock"
flock 9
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
tp_flags="-O2 -DNDEBUG -w"
# The 32-bit libraries get the 64-bit time_t that the project's own code has
# there (CMakeLists.txt): mingw's 32-bit default imports the CRT's 32-bit
# time functions, which end in 2038. SQLite picks the 32-bit one by itself
# unless told _USE_64BIT_TIME_T.
if [ "$target" = i686 ]; then
    tp_flags="$tp_flags -D__MINGW_USE_VC2005_COMPAT -D_USE_64BIT_TIME_T"
fi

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

# debian_patches <package> -> prints the folder of Debian's patches (with its
# series file) for the fetched source, or nothing when it carries none.
debian_patches() {
    local pkg=$1 ver dir tarball
    ver=$(srcver "$pkg")
    dir=$srcdir/$pkg-$ver
    tarball=$(ls "$dir"/*.debian.tar.* 2>/dev/null | head -1)
    [ -n "$tarball" ] || return 0
    if [ ! -f "$dir/debian/.unpacked" ]; then
        rm -rf "$dir/debian" && tar xf "$tarball" -C "$dir"
        touch "$dir/debian/.unpacked"
    fi
    [ -f "$dir/debian/patches/series" ] && echo "$dir/debian/patches"
    return 0
}

# patched_copy <source folder> <destination> <patch folder> [patch...] ->
# copies the source and applies the named patches in order (every patch of
# the series when none is named); a patch that does not apply stops the build.
patched_copy() {
    local from=$1 to=$2 patches=$3 p
    shift 3
    rm -rf "$to" && mkdir -p "$to" && cp -a "$from/." "$to/"
    [ -n "$patches" ] || return 0
    local list=("$@")
    [ ${#list[@]} -gt 0 ] || mapfile -t list < <(grep -v '^\s*\(#\|$\)' "$patches/series")
    for p in "${list[@]}"; do
        patch -d "$to" -p1 -s -N < "$patches/$p" || { echo "deps: patch $p does not apply" >&2; exit 1; }
    done
}

# SQLite: the amalgamation is generated natively from the patched source
# (once per source version and patch set), then compiled with mingw.
sqlite_fixes=(41-fix_a_bug_in_the_NOT_NULL-IS_NULL_optimization.patch 42-CVE-2025-6965.patch
    0001-Fix-a-buffer-overread-in-the-sessions-extension-that.patch
    0002-Avoid-a-stack-overflow-that-could-be-caused-by-a-rec.patch
    0003-Fix-a-technically-undefined-signed-integer-overflow-.patch)
s=$(fetch sqlite3)
sp=$(debian_patches sqlite3)
amal=$srcdir/sqlite3-$(srcver sqlite3)-amalgamation-$(echo "${sqlite_fixes[*]}" | sha1sum | cut -c1-8)
if [ ! -f "$amal/.done" ]; then
    [ -n "$sp" ] || { echo "deps: the Debian patches of sqlite3 are missing" >&2; exit 1; }
    patched_copy "$s" "$work/sqlite3-src" "$sp" "${sqlite_fixes[@]}"
    mkdir -p "$work/sqlite3-build"
    (cd "$work/sqlite3-build" && "$work/sqlite3-src/configure" >/dev/null 2>&1 && make -j"$jobs" sqlite3.c >/dev/null 2>&1) \
        || { echo "deps: the SQLite amalgamation did not build" >&2; exit 1; }
    rm -rf "$amal" && mkdir -p "$amal"
    cp "$work/sqlite3-build/sqlite3.c" "$work/sqlite3-build/sqlite3.h" "$amal/"
    touch "$amal/.done"
fi
$cc $tp_flags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -c "$amal/sqlite3.c" -o "$work/sqlite3.o"
$ar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$amal/sqlite3.h" "$prefix/include/"

# TinyXML with Debian's whole patch series (security fixes among them) and
# its std::string interface, as Debian builds it.
s=$(fetch tinyxml)
tp=$(debian_patches tinyxml)
[ -n "$tp" ] || { echo "deps: the Debian patches of tinyxml are missing" >&2; exit 1; }
patched_copy "$s" "$work/tinyxml-src" "$tp"
s=$work/tinyxml-src
mkdir -p "$work/tinyxml"
for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    $cxx $tp_flags -DTIXML_USE_STL -c "$s/$f.cpp" -o "$work/tinyxml/$f.o"
done
$ar rcs "$prefix/lib/libtinyxml.a" "$work"/tinyxml/*.o
cp "$s/tinyxml.h" "$s/tinystr.h" "$prefix/include/"

# jsoncpp: its own amalgamation script (Debian's packaging carries no patches;
# any it gains are applied).
s=$(fetch libjsoncpp)
jp=$(debian_patches libjsoncpp)
patched_copy "$s" "$work/jsoncpp-src" "$jp"
s=$work/jsoncpp-src
(cd "$s" && python3 amalgamate.py -s "$work/jsoncpp/jsoncpp.cpp" >/dev/null)
$cxx $tp_flags -I"$work/jsoncpp" -c "$work/jsoncpp/jsoncpp.cpp" -o "$work/jsoncpp.o"
$ar rcs "$prefix/lib/libjsoncpp.a" "$work/jsoncpp.o"
mkdir -p "$prefix/include/json"
cp "$work"/jsoncpp/json/*.h "$prefix/include/json/"

# GNU libiconv, as carried by Debian's node-iconv source.
s=$(fetch node-iconv)
$cc $tp_flags -DICONV_CONST=const -DENABLE_EXTRA=1 -DLIBICONV_STATIC -I"$s/support" -I"$s/deps/libiconv/lib" \
    -c "$s/deps/libiconv/lib/iconv.c" -o "$work/iconv.o"
$cc $tp_flags -I"$s/support" -c "$s/support/localcharset.c" -o "$work/localcharset.o"
$ar rcs "$prefix/lib/libiconv.a" "$work/iconv.o" "$work/localcharset.o"
cp "$s/support/iconv.h" "$prefix/include/"

# GoogleTest and GoogleMock from Debian's googletest sources.
cmake -S /usr/src/googletest -B "$work/gtest" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-w \
    -DCMAKE_TOOLCHAIN_FILE="$VANTRI_ROOT/cmake/toolchain-$target.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/gtest" -j "$jobs" >/dev/null
cmake --install "$work/gtest" >/dev/null

touch "$prefix/.complete"
ln -sfn "$prefix" "$VANTRI_CACHE/$triple-current"
echo "deps($target): done"
