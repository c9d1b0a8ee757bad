#!/usr/bin/env bash
# Configures and builds one target: bash scripts/build.sh x86_64|i686 [cmake targets...]
# Without cmake targets everything is built (tests, benchmarks, galleries).
# The build folder is build/<target> unless VANTRI_BUILD_DIR names another.
# VANTRI_UNITY_BUILD=OFF compiles file by file, the build for editing: a
# one-file edit recompiles that file alone instead of its batch of 16, and
# a missing include cannot hide behind a neighbour. It has a folder of its
# own, build/<target>-files, so that the batched build (for CI and a first
# build) stays as it is.
# The x86_64 build runs its tests under Wine, the i686 build its window-free
# ones under the emulated 32-bit Wine (see scripts/ctest.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"

target=${1:-x86_64}
[ $# -gt 0 ] && shift
triple=$(triple_of "$target")
unity=${VANTRI_UNITY_BUILD:-ON}
case "$unity" in
    ON) build=${VANTRI_BUILD_DIR:-$VANTRI_ROOT/build/$target} ;;
    OFF) build=${VANTRI_BUILD_DIR:-$VANTRI_ROOT/build/$target-files} ;;
    *) echo "VANTRI_UNITY_BUILD is ON or OFF, not '$unity'" >&2; exit 2 ;;
esac
deps=$VANTRI_CACHE/$triple-current
[ -f "$deps/.complete" ] || bash "$here/build-deps.sh" "$target"

args=(-S "$VANTRI_ROOT" -B "$build" -G Ninja
      -DCMAKE_TOOLCHAIN_FILE="$VANTRI_ROOT/cmake/toolchain-$target.cmake"
      -DVANTRI_DEPS_PREFIX="$(readlink -f "$deps")" -DVANTRI_UNITY_BUILD="$unity")
# Compiles go through ccache where it is installed: a second checkout of the
# same sources, or a build folder made anew, reuses the objects already made.
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$VANTRI_ROOT")}
    # Without pch_defines a precompiled header is made anew each time: a
    # cached one came back stale after its headers changed (objects then
    # compiled against the old declarations).
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-time_macros,include_file_mtime,include_file_ctime}
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
args+=(-DCMAKE_CROSSCOMPILING_EMULATOR="$VANTRI_ROOT/scripts/wine-emulator.sh")
# Configure only when the folder needs it: no cache or no build file yet, or
# other settings (toolchain, dependency folder, batching, launcher) than the
# last configure of this folder. A change to a CMakeLists.txt or cmake/*.cmake
# needs no configure here: ninja re-runs CMake itself before it builds.
# Configuring on every call cost a one-file edit about as much as its compile.
stamp=$build/.vantri-configure
wanted=$(printf '%s\n' "${args[@]}")
if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/build.ninja" ] || [ ! -f "$stamp" ] ||
   [ "$(cat "$stamp")" != "$wanted" ]; then
    rm -f "$stamp"
    cmake "${args[@]}" >/dev/null
    printf '%s\n' "$wanted" > "$stamp"
fi
targets=()
for name in "$@"; do targets+=(--target "$name"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
