# Shared settings for the project's scripts (sourced, not run).
VANTRI_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VANTRI_CACHE=${VANTRI_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantri-deps}

# triple_of x86_64|i686 -> the mingw target triple
triple_of() {
    case "$1" in
        x86_64) echo x86_64-w64-mingw32 ;;
        i686) echo i686-w64-mingw32 ;;
        *) echo "unknown target '$1' (x86_64 or i686)" >&2; return 1 ;;
    esac
}

# Wine settings shared by the run and test scripts; WINEPREFIX is set by the caller.
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
# 32-bit programs run in qemu-i386 with the 32-bit Wine's root as their "/"
# (scripts/setup-wine32.sh): the i686 build's, and those a 64-bit prefix starts.
export QEMU_LD_PREFIX=$VANTRI_CACHE/wine32/root-current

# wine_use x86_64|i686: the Wine that runs a build's programs, VANTRI_WINE,
# with prefixes of its kind (WINEARCH): the 64-bit Wine for the x86_64
# build, the emulated 32-bit Wine in 32-bit prefixes for the i686 build.
# Exported, so that the scripts a test run starts keep it (x86_64 unless
# VANTRI_WINE_TARGET says otherwise).
wine_use() {
    case "$1" in
        x86_64) VANTRI_WINE=/usr/lib/wine/wine64 WINEARCH=win64 ;;
        i686) VANTRI_WINE=/usr/lib/wine/wine WINEARCH=win32 ;;
        *) echo "unknown target '$1' (x86_64 or i686)" >&2; return 1 ;;
    esac
    export VANTRI_WINE_TARGET=$1 VANTRI_WINE WINEARCH
}
wine_use "${VANTRI_WINE_TARGET:-x86_64}"

# build_target_of <build>: x86_64 or i686, the target a build folder was
# configured for (scripts/build.sh names its toolchain file).
build_target_of() {
    sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=.*toolchain-\([a-z0-9_]*\)\.cmake$/\1/p' "$1/CMakeCache.txt" 2>/dev/null
}
# Wine runs with a Chinese locale so its ANSI code page is 936 (GBK); only the
# Wine commands get it (the host may not have that locale installed). The
# tests' Western run sets en_US.UTF-8 (code page 1252) instead.
VANTRI_WINE_LOCALE=${VANTRI_WINE_LOCALE:-zh_CN.UTF-8}

# wine_run <prefix> <program> [args...]: runs a Windows program in the given prefix.
wine_run() {
    local prefix=$1; shift
    WINEPREFIX=$prefix env LC_ALL=$VANTRI_WINE_LOCALE "$VANTRI_WINE" "$@"
}

# wine_prefix_init <prefix>: creates the prefix of WINEARCH's kind once
# (about 12 s), with the CJK font replacements, so windows show Chinese text.
# A 64-bit prefix gets the 32-bit system folder where the 32-bit half is set
# up (scripts/setup-wine32.sh; about 40 s then), so that 32-bit programs run
# in it too; one made before it was set up is updated once. What wineboot
# made is checked: a boot that failed (the 32-bit half not registered, say)
# leaves the system folder empty, and a later run must not take such a
# prefix for ready.
wine_prefix_init() {
    local prefix=$1 kind=$WINEARCH have
    [ "$kind" = win64 ] && [ -e /usr/lib/wine/wine ] && kind=win64+wow64
    have=$(cat "$prefix/.vantri-ready" 2>/dev/null) || have=none
    # (Prefixes of earlier set-ups mark a 64-bit prefix with an empty file.)
    [ -n "$have" ] || have=win64
    # A boot without an X display stores a garbled menu height (a number in
    # the thousands of millions; 18 with a display), and every menu is then
    # drawn as an empty strip: such a prefix is made again.
    if [ "$have" != none ] && ! wine_prefix_metrics_sane "$prefix"; then
        echo "wine: $prefix has a garbled menu height; making it again" >&2
        wine_prefix_remove "$prefix"
        have=none
    fi
    [ "$have" = "$kind" ] && return 0
    # What a boot that never finished left (no mark) is no base to build on.
    [ "$have" != none ] || [ ! -e "$prefix" ] || wine_prefix_remove "$prefix"
    # Wine's first start stores the window metrics it measured on the display.
    if [ -z "${DISPLAY:-}" ]; then
        VANTRI_WINE_LOCALE=$VANTRI_WINE_LOCALE xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '. "$1"; wine_prefix_init "$2"' _ \
            "$VANTRI_ROOT/scripts/env.sh" "$prefix"
        return
    fi
    local log=$prefix.boot.log attempt
    # The emulated 32-bit half of a boot now and then leaves its system
    # folder empty on a busy machine; a first boot is then made once more.
    for attempt in 1 2; do
        mkdir -p "$prefix"
        WINEPREFIX=$prefix env LC_ALL=$VANTRI_WINE_LOCALE "$VANTRI_WINE" wineboot -u >"$log" 2>&1 || true
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
        wine_prefix_booted "$prefix" "$kind" && break
        echo "wine: making the $kind prefix $prefix failed (wineboot said, in $log:)" >&2
        tail -n 20 "$log" >&2
        # A first boot that failed leaves nothing to build on.
        [ "$have" != none ] && return 1
        wine_prefix_remove "$prefix"
        [ $attempt = 1 ] || return 1
    done
    if ! wine_prefix_metrics_sane "$prefix"; then
        echo "wine: making the $kind prefix $prefix stored a garbled menu height" >&2
        wine_prefix_remove "$prefix"
        return 1
    fi
    local reg=$prefix/vantri-fonts.reg
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"SimSun"="WenQuanYi Micro Hei"' '"NSimSun"="WenQuanYi Micro Hei"' \
        '"Microsoft YaHei"="WenQuanYi Micro Hei"' '' > "$reg"
    wine_run "$prefix" regedit /S "$(WINEPREFIX=$prefix "$VANTRI_WINE" winepath -w "$reg" 2>/dev/null || echo "$reg")" >/dev/null 2>&1 || true
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
    echo "$kind" >"$prefix/.vantri-ready"
}

# wine_prefix_booted <prefix> <kind>: whether wineboot made the system
# folders of a prefix of that kind.
wine_prefix_booted() {
    [ -f "$1/drive_c/windows/system32/kernel32.dll" ] &&
        { [ "$2" != win64+wow64 ] || [ -f "$1/drive_c/windows/syswow64/kernel32.dll" ]; }
}

# wine_prefix_remove <prefix>: ends the prefix's wineserver (a persistent
# one would write its registry back into the folder), then removes it.
wine_prefix_remove() {
    WINEPREFIX=$1 /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$1"
}

# wine_prefix_metrics_sane <prefix>: whether the menu height Wine stored is
# a height at all (true while none is stored yet).
wine_prefix_metrics_sane() {
    local height
    height=$(sed -n 's/^"MenuHeight"="\([0-9-]*\)"\r\?$/\1/p' "$1/user.reg" 2>/dev/null | head -n 1)
    [ -z "$height" ] || { [ "$height" -gt 0 ] && [ "$height" -lt 100 ]; }
}

# wine_prefix_unmanaged <prefix>: Wine leaves no window to a window manager.
# For the private X servers of tests and screenshots, which have none: a
# managed window that hides waits 2 s for a manager to withdraw it, so every
# dialog a test closed cost 2 s. scripts/run.sh uses it for the virtual
# display it starts when there is none; a person's desktop, which has a
# window manager, gets a managed prefix of its own.
wine_prefix_unmanaged() {
    local prefix=$1
    [ -f "$prefix/.vantri-unmanaged" ] && return 0
    local reg=$prefix/vantri-x11.reg
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' '"Managed"="N"' '' > "$reg"
    wine_run "$prefix" regedit /S "$(WINEPREFIX=$prefix "$VANTRI_WINE" winepath -w "$reg" 2>/dev/null || echo "$reg")" >/dev/null 2>&1 || true
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
    touch "$prefix/.vantri-unmanaged"
}

# wine_prefix_clone <from> <to>: a prefix for a session of its own (see
# scripts/wine-session.sh) made from a ready one in seconds: the system
# folder, which Wine only reads, as hard links; the registry and the other
# folders copied, without the files tests left in the temp folders.
wine_prefix_clone() {
    local from=$1 to=$2
    rm -rf "$to" "$to.new"
    mkdir -p "$to.new/drive_c"
    cp -al "$from/drive_c/windows" "$to.new/drive_c/windows"
    tar -C "$from" --exclude=./drive_c/windows --exclude='./drive_c/users/*/Temp/*' -cf - . | tar -C "$to.new" -xf -
    mv "$to.new" "$to"
}

# wine_session_pool_end <pool>: ends the X servers, wineservers and
# organisation servers of the sessions of their own that the tests started
# (scripts/wine-session.sh).
wine_session_pool_end() {
    local slot
    for slot in "$1"/*/; do
        [ -d "$slot" ] || continue
        if [ -d "$slot/prefix" ]; then WINEPREFIX=${slot}prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; fi
        if [ -f "$slot/xvfb.pid" ]; then kill "$(cat "$slot/xvfb.pid")" 2>/dev/null || true; fi
        if [ -f "$slot/orgserver/orgserver.port" ]; then
            python3 "$VANTRI_ROOT/tests/servers/orgserver/orgserver_ctl.py" stop --dir "$slot/orgserver" >/dev/null 2>&1 || true
        fi
        rm -f "$slot/xvfb.pid" "$slot/display" "$slot/keeper.pid" "$slot/keeper.pipe"
    done
    return 0
}

# wine_x_session <script> <build> [args...]: the session a script runs Wine
# programs of a build in: the Wine of the build's target (wine_use), the build
# folder's private prefix (made once, exported as VANTRI_WINEPREFIX), an X
# server (Xvfb) of its own for their windows (the script is run again inside
# xvfb-run with the same arguments), and one persistent, warmed-up
# wineserver, ended when the script exits with the sessions of their own
# that tests took (VANTRI_SESSION_POOL).
wine_x_session() {
    local script=$1 build=$2
    shift 2
    wine_use "$(build_target_of "$build")"
    export VANTRI_WINEPREFIX=$build/wineprefix
    wine_prefix_init "$VANTRI_WINEPREFIX"
    wine_prefix_unmanaged "$VANTRI_WINEPREFIX"
    if [ -z "${VANTRI_IN_XVFB:-}" ]; then
        export VANTRI_IN_XVFB=1
        exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" "$build" "$@"
    fi
    # Tests marked OWN_SESSION take sessions of their own from this pool.
    export VANTRI_SESSION_POOL=$build/sessions
    WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -p
    trap 'WINEPREFIX=$VANTRI_WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true; wine_session_pool_end "$VANTRI_SESSION_POOL"' EXIT
    wine_run "$VANTRI_WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
}
