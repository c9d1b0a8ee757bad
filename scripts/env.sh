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
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
# Wine runs with a Chinese locale so its ANSI code page is 936 (GBK); only the
# Wine commands get it (the host may not have that locale installed). The
# tests' Western run sets en_US.UTF-8 (code page 1252) instead.
VANTRI_WINE_LOCALE=${VANTRI_WINE_LOCALE:-zh_CN.UTF-8}

# wine_run <prefix> <program> [args...]: runs a Windows program in the given prefix.
wine_run() {
    local prefix=$1; shift
    WINEPREFIX=$prefix env LC_ALL=$VANTRI_WINE_LOCALE /usr/lib/wine/wine64 "$@"
}

# wine_prefix_init <prefix>: creates the prefix once (about 12 s) with the CJK
# font replacements, so windows show Chinese text.
wine_prefix_init() {
    local prefix=$1
    [ -f "$prefix/.vantri-ready" ] && return 0
    mkdir -p "$prefix"
    WINEPREFIX=$prefix env LC_ALL=$VANTRI_WINE_LOCALE /usr/lib/wine/wine64 wineboot -u >/dev/null 2>&1 || true
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
    local reg=$prefix/vantri-fonts.reg
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"SimSun"="WenQuanYi Micro Hei"' '"NSimSun"="WenQuanYi Micro Hei"' \
        '"Microsoft YaHei"="WenQuanYi Micro Hei"' '' > "$reg"
    wine_run "$prefix" regedit /S "$(WINEPREFIX=$prefix /usr/lib/wine/wine64 winepath -w "$reg" 2>/dev/null || echo "$reg")" >/dev/null 2>&1 || true
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
    touch "$prefix/.vantri-ready"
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
    wine_run "$prefix" regedit /S "$(WINEPREFIX=$prefix /usr/lib/wine/wine64 winepath -w "$reg" 2>/dev/null || echo "$reg")" >/dev/null 2>&1 || true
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
# programs of an x86_64 build in: the build folder's private prefix (made once,
# exported as VANTRI_WINEPREFIX), an X server (Xvfb) of its own for their
# windows (the script is run again inside xvfb-run with the same arguments),
# and one persistent, warmed-up wineserver, ended when the script exits with
# the sessions of their own that tests took (VANTRI_SESSION_POOL).
wine_x_session() {
    local script=$1 build=$2
    shift 2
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
