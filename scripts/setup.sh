#!/usr/bin/env bash
# Installs everything Vantri needs on a fresh Debian 12 machine: the mingw-w64
# toolchains, Wine (and its emulated 32-bit half, scripts/setup-wine32.sh),
# Xvfb, ImageMagick, Python and Prosody for the test servers (and slixmpp, a
# standard XMPP client on the other end of a chat), and builds the
# third-party libraries (SQLite, TinyXML, jsoncpp, GNU libiconv, GoogleTest)
# with mingw for both targets into a cache outside the checkout.
# Safe to run again: installed packages and cached libraries are reused.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/apt-mirror.sh"

packages=(cmake ninja-build ccache googletest g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    libz-mingw-w64-dev mingw-w64-tools wine64 fonts-wine xvfb xauth x11-apps x11-utils imagemagick
    xdotool fonts-wqy-microhei python3 tcl gcc make libc6-dev dpkg-dev xz-utils prosody lua5.4 locales openssl
    python3-pil python3-slixmpp librsvg2-bin tango-icon-theme ruby-gemojione adwaita-icon-theme fonts-dejavu-core)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The third-party libraries are built from Debian's source packages, from
# the mirror the machine's own sources name.
src_list=/etc/apt/sources.list.d/vantri-src.sources
codename=$(debian_codename)
mirror=$(apt_mirror_of "$codename")
[ -n "$mirror" ] || { echo "setup: the apt sources name no mirror for $codename" >&2; exit 1; }
src_entry="Types: deb-src
URIs: $mirror
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
need_update=0
if [ "$(cat "$src_list" 2>/dev/null)" != "$src_entry" ]; then
    echo "$src_entry" | as_root tee "$src_list" >/dev/null
    need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    echo "setup: installing ${missing[*]:-source lists}"
    as_root apt-get update -q
    [ ${#missing[@]} -gt 0 ] && DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# Wine maps file names through the host locale: without zh_CN.UTF-8 it cannot
# create files with Chinese names. en_US.UTF-8 gives Wine the Western code
# page 1252, under which the tests run the two-client chat once more.
for wine_locale in zh_CN en_US; do
    if ! locale -a 2>/dev/null | grep -qi "^$wine_locale\.utf-\?8\$"; then
        as_root sed -i "s/^# *\($wine_locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$wine_locale.UTF-8 UTF-8" /etc/locale.gen || echo "$wine_locale.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
        as_root locale-gen >/dev/null
    fi
done
# Prosody is started by the tests themselves, never as a system service.
if command -v systemctl >/dev/null 2>&1; then as_root systemctl disable --now prosody >/dev/null 2>&1 || true; fi
as_root service prosody stop >/dev/null 2>&1 || true

bash "$here/setup-wine32.sh"
bash "$here/build-deps.sh" x86_64
bash "$here/build-deps.sh" i686
echo "setup: done"
