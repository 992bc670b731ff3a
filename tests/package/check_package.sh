#!/usr/bin/env bash
# The Debian packages as a player's apt would see them: made by CPack from this build,
# unpacked into a scratch root, checked for their files, their metadata, a dependency
# list that covers every shared library the programs load, hardened and stripped programs,
# and lintian's verdict (any error or warning fails). Packed twice, they are the same bytes.
#
#   check_package.sh <build directory> <source directory>
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: FAIL: $*" >&2; exit 1; }
# Searches read their whole input (no grep -q after a pipe): a reader stopped early would
# fail the pipe (pipefail) and turn the search's answer round.

ldconfig -p >"$tmp/ldcache"
pack() {  # output directory
    cpack -G DEB -B "$1" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 \
        || { cat "$tmp/cpack.log" >&2; fail "cpack did not build the packages"; }
}
pack "$tmp/out"

# Every library a program needs must come from a package that the .deb depends on.
check_depends() {  # deb, program inside it
    local deb=$1 prog=$2 depends lib path pkg
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in $(readelf -d "$tmp/root/$prog" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
        path=$(awk -v l="$lib" '$1 == l { print $NF; exit }' "$tmp/ldcache")
        [[ -n $path ]] || fail "$prog: $lib is not on this machine"
        pkg=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path")
        pkg=${pkg%%:*}
        sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends" | grep -xF "$pkg" >/dev/null || fail "$(basename "$deb"): $lib ($pkg) missing from Depends: $depends"
    done
}

# Stripped, and hardened as Debian's own builds are: read-only relocations bound at start,
# the stack protector and the fortified libc calls.
check_program() {  # program inside the scratch root
    local prog=$tmp/root/$1 sections segments dynamic symbols
    # Read whole before they are searched: grep -q would stop the reader early (pipefail).
    sections=$(readelf -S "$prog") segments=$(readelf -l "$prog") dynamic=$(readelf -d "$prog")
    symbols=$(nm -D "$prog")
    grep -q '\.symtab' <<<"$sections" && fail "/$1 is not stripped"
    grep -q GNU_RELRO <<<"$segments" || fail "/$1 has no read-only relocations"
    grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || fail "/$1 does not bind at start"
    grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "/$1 has no stack protector"
    grep -Eq ' U __[a-z_]+_chk(@|$)' <<<"$symbols" || fail "/$1 calls no fortified functions"
}

# The changelog as Debian keeps it, its latest entry this version; a DEP-5 copyright file.
check_docs() {  # package name
    local doc=$tmp/root/usr/share/doc/$1 version
    version=$(zcat "$doc/changelog.gz" | sed -n '1s/^[a-z0-9.+-]* (\([^)]*\)).*/\1/p')
    [[ $version == "$(dpkg-deb -f "$2" Version)" ]] || fail "$1's changelog starts at '$version'"
    head -n1 "$doc/copyright" | grep '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' >/dev/null \
        || fail "$1's copyright file is not machine-readable"
}

game=$(ls "$tmp"/out/quorvex_*.deb 2>/dev/null | head -n1)
[[ -f $game ]] || fail "no quorvex package"
dpkg-deb -x "$game" "$tmp/root"
for f in usr/games/quorvex usr/share/applications/quorvex.desktop \
         usr/share/icons/hicolor/scalable/apps/quorvex.svg \
         usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml \
         usr/share/man/man6/quorvex.6.gz usr/share/doc/quorvex/copyright usr/share/doc/quorvex/changelog.gz; do
    [[ -f $tmp/root/$f ]] || fail "quorvex package lacks /$f"
done
[[ -e $tmp/root/usr/bin/quorvex ]] && fail "the game is in /usr/bin, not /usr/games"
[[ $(dpkg-deb -f "$game" Section) == games ]] || fail "quorvex is not in section games"
dpkg-deb -f "$game" Depends | grep fonts-dejavu-core >/dev/null || fail "quorvex does not depend on its fonts"
check_depends "$game" usr/games/quorvex
check_program usr/games/quorvex
check_docs quorvex "$game"
# The game package carries no server and no video writer, and links no FFmpeg: those
# libraries are GPL as Debian builds them.
game_files=$(dpkg-deb -c "$game")
grep quorvex-board <<<"$game_files" >/dev/null && fail "the game package drags in the service"
grep quorvex-video <<<"$game_files" >/dev/null && fail "the game package carries the video writer"
links_ffmpeg() {  # program
    local dynamic
    dynamic=$(readelf -d "$1")
    grep -E 'Shared library: \[lib(avcodec|avformat|avutil|swscale|swresample)\.' <<<"$dynamic" >/dev/null
}
links_ffmpeg "$tmp/root/usr/games/quorvex" && fail "the game links FFmpeg"

# The icon at each size desktops look for, made from the SVG.
for size in 48 64 128 256; do
    icon=$tmp/root/usr/share/icons/hicolor/${size}x${size}/apps/quorvex.png
    [[ -f $icon ]] || fail "quorvex package lacks its ${size}-pixel icon"
    [[ $(file -b "$icon") == "PNG image data, $size x $size, "* ]] || fail "the ${size}-pixel icon is $(file -b "$icon")"
done
changelog_day=$(date -u -d "@$(dpkg-parsechangelog -l "$source/data/debian/changelog" -S Timestamp)" +%F)
grep "<release version=\"$(dpkg-deb -f "$game" Version)\" date=\"$changelog_day\">" \
    "$tmp/root/usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml" >/dev/null \
    || fail "the AppStream release is not the changelog's version and day ($changelog_day)"
appstreamcli validate --no-net --pedantic "$tmp/root/usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml" \
    >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "AppStream metadata does not validate"; }
desktop=$tmp/root/usr/share/applications/quorvex.desktop
desktop-file-validate "$desktop" >"$tmp/desktop.log" 2>&1 && [[ ! -s $tmp/desktop.log ]] \
    || { cat "$tmp/desktop.log" >&2; fail "the desktop entry does not validate"; }
for key in GenericName Keywords; do
    grep "^$key=." "$desktop" >/dev/null || fail "the desktop entry has no $key"
done
zcat "$tmp/root/usr/share/man/man6/quorvex.6.gz" | grep '^\.SH' >/dev/null || fail "quorvex(6) is not a manual page"

debs=("$game")
board=$(ls "$tmp"/out/quorvex-board_*.deb 2>/dev/null | head -n1 || true)
if [[ -n $board ]]; then
    debs+=("$board")
    mkdir "$tmp/broot"
    dpkg-deb -x "$board" "$tmp/broot"
    rm -rf "$tmp/root" && mv "$tmp/broot" "$tmp/root"
    for f in usr/bin/quorvex-board usr/share/man/man8/quorvex-board.8.gz \
             lib/systemd/system/quorvex-board.service usr/share/doc/quorvex-board/changelog.gz; do
        [[ -f $tmp/root/$f ]] || fail "quorvex-board package lacks /$f"
    done
    # One way to make the user: the postinst's, so no sysusers file besides it.
    dpkg-deb -I "$board" postinst | grep 'adduser --system' >/dev/null || fail "no system user made"
    dpkg-deb -c "$board" | grep sysusers >/dev/null && fail "the package makes its user twice (postinst and sysusers)"
    for script in postinst prerm postrm; do
        dpkg-deb -I "$board" "$script" | grep 'deb-systemd-\(helper\|invoke\)' >/dev/null \
            || fail "$script does not go through deb-systemd-helper or deb-systemd-invoke"
    done
    dpkg-deb -I "$board" postrm | grep 'deb-systemd-helper purge' >/dev/null || fail "purge leaves the unit's links behind"
    dpkg-deb -I "$board" postrm | grep -E 'deluser|delgroup' >/dev/null && fail "purge takes the system user away"
    # Its settings are a conffile, which the unit reads; the unit verifies (its program the
    # package's), points to the manual page, and says that purging deletes the boards.
    [[ -f $tmp/root/etc/quorvex-board/quorvex-board.conf ]] || fail "quorvex-board package lacks its settings file"
    dpkg-deb -I "$board" conffiles | grep -x /etc/quorvex-board/quorvex-board.conf >/dev/null \
        || fail "the settings file is not a conffile"
    for key in BIND PORT RATE BURST PER_ADDRESS DB; do
        grep "^QUORVEX_BOARD_$key=." "$tmp/root/etc/quorvex-board/quorvex-board.conf" >/dev/null \
            || fail "the settings file does not set QUORVEX_BOARD_$key"
    done
    unit=$tmp/root/lib/systemd/system/quorvex-board.service
    grep -x 'EnvironmentFile=-/etc/quorvex-board/quorvex-board.conf' "$unit" >/dev/null || fail "the unit does not read the settings"
    grep -x 'Documentation=man:quorvex-board(8)' "$unit" >/dev/null || fail "the unit has no Documentation="
    sed "s|/usr/bin/quorvex-board|$tmp/root/usr/bin/quorvex-board|" "$unit" >"$tmp/quorvex-board.service"
    systemd-analyze verify --man=no "$tmp/quorvex-board.service" >"$tmp/verify.log" 2>&1 \
        || { cat "$tmp/verify.log" >&2; fail "systemd-analyze verify finds fault with the unit"; }
    dpkg-deb -f "$board" Description | grep 'Purging the package deletes the boards' >/dev/null \
        || fail "the description does not say that purging deletes the boards"
    check_depends "$board" usr/bin/quorvex-board
    check_program usr/bin/quorvex-board
    check_docs quorvex-board "$board"
    dpkg-deb -c "$board" | grep -E 'usr/(bin|games)/quorvex$' >/dev/null && fail "the service package carries the game"
fi

video=$(ls "$tmp"/out/quorvex-video_*.deb 2>/dev/null | head -n1 || true)
if [[ -n $video ]]; then
    debs+=("$video")
    rm -rf "$tmp/root" && mkdir "$tmp/root"
    dpkg-deb -x "$video" "$tmp/root"
    for f in usr/bin/quorvex-video usr/share/man/man1/quorvex-video.1.gz usr/share/doc/quorvex-video/copyright \
             usr/share/doc/quorvex-video/changelog.gz; do
        [[ -f $tmp/root/$f ]] || fail "quorvex-video package lacks /$f"
    done
    grep '^License: GPL-3.0-or-later' "$tmp/root/usr/share/doc/quorvex-video/copyright" >/dev/null \
        || fail "quorvex-video's copyright file does not say GPL-3.0-or-later"
    links_ffmpeg "$tmp/root/usr/bin/quorvex-video" || fail "quorvex-video links no FFmpeg"
    check_depends "$video" usr/bin/quorvex-video
    check_program usr/bin/quorvex-video
    check_docs quorvex-video "$video"
    dpkg-deb -c "$video" | grep -E 'usr/(bin|games)/quorvex$' >/dev/null && fail "the video package carries the game"
    zcat "$tmp/root/usr/share/man/man1/quorvex-video.1.gz" | grep '^\.SH' >/dev/null || fail "quorvex-video(1) is not a manual page"
fi

# Installed by hand below a home directory, the game stays in bin/, on the PATH.
cmake --install "$build" --prefix "$tmp/home" --component game >"$tmp/install.log" 2>&1 \
    || { cat "$tmp/install.log" >&2; fail "cmake --install of the game failed"; }
[[ -x $tmp/home/bin/quorvex && ! -e $tmp/home/games ]] || fail "a home install does not put the game in bin/"

# lintian at its default level: nothing at all to report (any error or warning fails).
lintian --no-cfg --fail-on error,warning "${debs[@]}" >"$tmp/lintian.log" 2>&1 \
    || { grep -v '^running with root' "$tmp/lintian.log" >&2; fail "lintian finds fault with the packages"; }

# Packed again, the same bytes: every date in them is the changelog's.
pack "$tmp/again"
for deb in "${debs[@]}"; do
    cmp -s "$deb" "$tmp/again/$(basename "$deb")" || fail "$(basename "$deb") differs when packed again"
done
[[ $(dpkg-deb --fsys-tarfile "$game" | tar -tv --full-time | awk '{print $4}' | sort -u) == "$changelog_day" ]] \
    || fail "the game package's files are not dated as the changelog"
echo "package: $(basename "$game")${board:+ and $(basename "$board")}${video:+ and $(basename "$video")} check out"
