#!/usr/bin/env bash
# Sets up the 32-bit half of Wine, which runs the shipped 32-bit build here
# although this machine's kernel runs no 32-bit programs (scripts/setup.sh
# runs it; safe to run again):
#
# - qemu-i386 in user mode, registered through binfmt_misc for i386 ELF
#   programs, so that the kernel hands them to it. It is QEMU 10 from the
#   release's backports suite: Debian 12's own 7.2 ignores mmap's
#   MAP_FIXED_NOREPLACE, and 32-bit Wine then retries its address-space
#   reservation for minutes. Only that one program is taken from the package.
# - Debian's 32-bit Wine (wine32, libwine) of the 64-bit Wine's version, with
#   its i386 libraries, unpacked into a root of its own that qemu gives the
#   32-bit programs as their "/" (QEMU_LD_PREFIX, scripts/env.sh) rather than
#   installed: installing it moves every multi-arch library it shares with
#   the 64-bit side to the newest version (about 90 upgrades of libraries
#   the 64-bit Wine and the build use), and adds i386 to dpkg's
#   architectures for every later upgrade of the machine. The root holds
#   what the packages' install scripts would have made (zlib1.dll as a Wine
#   builtin, the loader's cache) and takes Wine's data from the 64-bit
#   Wine's (the same version).
# - /usr/lib/wine/wine, where the 64-bit Wine looks for the 32-bit loader
#   when a 64-bit prefix starts a 32-bit program, pointing into that root.
#
# Packages come from the mirror that the machine's apt sources name, through
# apt with lists of its own: the machine's sources and dpkg's state stay as
# they are. The root and qemu-i386 live in $VANTRI_CACHE/wine32; registering
# with binfmt_misc again after a reboot takes a second.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/env.sh"
. "$here/apt-mirror.sh"

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

codename=$(debian_codename)
wine_version=$(dpkg-query -W -f='${Version}' wine64)
dir=$VANTRI_CACHE/wine32
key=$(echo "wine=$wine_version script=$(sha1sum "$0" | cut -c1-12)" | sha1sum | cut -c1-16)
root=$dir/root-$key
qemu=$dir/qemu-i386
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9

# private_apt <folder> <arch> <apt-get args...>: apt-get for arch with the
# sources list <folder>/sources.list and lists, cache and an empty dpkg
# state of its own below folder.
private_apt() {
    local apt=$1 arch=$2
    shift 2
    mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$apt/parts"
    touch "$apt/status"
    apt-get -q -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts" \
        -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts="$apt/parts" \
        -o Dir::State::Lists="$apt/lists" -o Dir::State::Status="$apt/status" \
        -o Dir::Cache="$apt" -o Dir::Cache::Archives="$apt/archives" \
        -o APT::Architecture="$arch" -o APT::Architectures::="$arch" \
        -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1 "$@"
}

# mirror_line <suite>: a one-line "deb" entry for suite from the machine's mirror.
mirror_line() {
    local uri
    uri=$(apt_mirror_of "$1")
    # Suites the machine does not list (backports) come from its main mirror.
    [ -n "$uri" ] || uri=$(apt_mirror_of "$codename")
    if [ -z "$uri" ]; then
        echo "setup-wine32: the apt sources name no mirror for $codename" >&2
        return 1
    fi
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $1 main"
}

if [ ! -x "$qemu" ]; then
    echo "setup-wine32: qemu-i386 from $codename-backports"
    apt=$dir/apt-qemu
    rm -rf "$apt"
    mkdir -p "$apt"
    mirror_line "$codename-backports" >"$apt/sources.list"
    private_apt "$apt" amd64 update >/dev/null
    (cd "$apt" && private_apt "$apt" amd64 download qemu-user >/dev/null)
    dpkg-deb --fsys-tarfile "$apt"/qemu-user_*.deb | tar -xO ./usr/bin/qemu-i386 >"$qemu.new"
    chmod 755 "$qemu.new"
    mv "$qemu.new" "$qemu"
    rm -rf "$apt"
fi

if [ ! -f "$root/.complete" ]; then
    echo "setup-wine32: wine32 $wine_version and its i386 libraries into $root"
    apt=$dir/apt-i386
    rm -rf "$apt" "$root"
    mkdir -p "$apt" "$root"
    for suite in "$codename" "$codename-updates" "$codename-security"; do
        mirror_line "$suite"
    done >"$apt/sources.list"
    private_apt "$apt" i386 update >/dev/null
    # The X11 driver's own libraries, which it loads when it starts (the
    # package only recommends them; the 64-bit side has them).
    private_apt "$apt" i386 install --download-only -y --no-install-recommends \
        "wine32=$wine_version" "libwine=$wine_version" \
        libxrender1 libxcursor1 libxi6 libxrandr2 libxinerama1 libxcomposite1 libxfixes3 libxxf86vm1 >/dev/null
    # Programs and libraries only: documentation, configuration and data
    # are the machine's own (a folder here would hide the machine's, the
    # fonts among them).
    printf '%s\0' "$apt"/archives/*.deb | xargs -0 -P "$(nproc)" -I{} sh -c \
        'dpkg-deb --fsys-tarfile "$1" | tar -x -C "$2" --exclude=./usr/share --exclude=./etc --exclude=./var \
            --exclude=./usr/bin --exclude=./usr/sbin --exclude=./sbin --exclude=./bin \
            --exclude="./usr/*-w64-mingw32"' sh {} "$root"
    rm -rf "$apt"
    # Wine finds its data beside its loader; the 64-bit Wine's is the same.
    mkdir -p "$root/usr/share"
    ln -s /usr/share/wine "$root/usr/share/wine"
    # What libwine's install script makes: zlib1.dll from mingw's, marked as
    # a Wine builtin in its DOS stub.
    zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
    {
        head -c 64 "$zlib"
        printf 'Wine builtin DLL'
        head -c 16 /dev/zero
        tail -c +97 "$zlib"
    } >"$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
    # The loader's cache, as libc's install script makes it.
    mkdir -p "$root/etc/ld.so.conf.d"
    printf '%s\n' '/lib/i386-linux-gnu' '/usr/lib/i386-linux-gnu' >"$root/etc/ld.so.conf.d/i386-linux-gnu.conf"
    echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
    ldconfig -r "$root"
    touch "$root/.complete"
    # Earlier roots go (the 32-bit Wine of each is as large as the rest of the cache).
    for old in "$dir"/root-*; do
        [ "$old" = "$root" ] || [ "$old" = "$dir/root-current" ] || rm -rf "$old"
    done
fi
ln -sfn "$root" "$dir/root-current"

# binfmt_misc: i386 ELF programs (the header's class, data, version, type and
# machine, as QEMU's own registration script matches them) go to qemu-i386,
# opened now (F: it then runs in any mount namespace), the program keeping
# its own argv[0] (P).
binfmt=/proc/sys/fs/binfmt_misc
entry=$binfmt/vantri-i386
if [ ! -e "$binfmt/register" ]; then
    as_root mount -t binfmt_misc binfmt_misc "$binfmt"
fi
if [ ! -e "$entry" ] || ! grep -qx enabled "$entry" || ! grep -qx "interpreter $qemu" "$entry"; then
    if [ -e "$entry" ]; then echo -1 | as_root tee "$entry" >/dev/null; fi
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":vantri-i386:M::$magic:$mask:$qemu:PF" | as_root tee "$binfmt/register" >/dev/null
fi

# The 32-bit loader where the 64-bit one looks for it.
if [ "$(readlink /usr/lib/wine/wine 2>/dev/null)" != "$dir/root-current/usr/lib/wine/wine" ]; then
    as_root ln -sfn "$dir/root-current/usr/lib/wine/wine" /usr/lib/wine/wine
fi

# The whole chain: the kernel hands the loader to qemu, which runs it from the root.
if ! version=$(QEMU_LD_PREFIX=$dir/root-current /usr/lib/wine/wine --version 2>&1) || [ "$version" != "$(/usr/lib/wine/wine64 --version)" ]; then
    echo "setup-wine32: the 32-bit Wine does not start: $version" >&2
    exit 1
fi
echo "setup-wine32: $version runs emulated (qemu-i386 $("$qemu" --version | awk 'NR == 1 {print $3}'))"
