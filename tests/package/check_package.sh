#!/usr/bin/env bash
# The Debian packages as a player's apt would see them: made by CPack from this build,
# unpacked into a scratch root, checked for their files, their metadata and a dependency
# list that covers every shared library the programs load.
#
#   check_package.sh <build directory>
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: FAIL: $*" >&2; exit 1; }

ldconfig -p >"$tmp/ldcache"
cpack -G DEB -B "$tmp/out" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log" >&2; fail "cpack did not build the packages"; }

# Every library a program needs must come from a package that the .deb depends on.
check_depends() {  # deb, program inside it
    local deb=$1 prog=$2 depends lib path pkg
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in $(readelf -d "$tmp/root/$prog" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
        path=$(awk -v l="$lib" '$1 == l { print $NF; exit }' "$tmp/ldcache")
        [[ -n $path ]] || fail "$prog: $lib is not on this machine"
        pkg=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path")
        pkg=${pkg%%:*}
        sed 's/, /\n/g; s/ ([^)]*)//g' <<<"$depends" | grep -qxF "$pkg" || fail "$(basename "$deb"): $lib ($pkg) missing from Depends: $depends"
    done
}

game=$(ls "$tmp"/out/quorvex_*.deb 2>/dev/null | head -n1)
[[ -f $game ]] || fail "no quorvex package"
dpkg-deb -x "$game" "$tmp/root"
for f in usr/bin/quorvex usr/share/applications/quorvex.desktop \
         usr/share/icons/hicolor/scalable/apps/quorvex.svg \
         usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml \
         usr/share/man/man6/quorvex.6.gz usr/share/doc/quorvex/copyright; do
    [[ -f $tmp/root/$f ]] || fail "quorvex package lacks /$f"
done
[[ $(dpkg-deb -f "$game" Section) == games ]] || fail "quorvex is not in section games"
dpkg-deb -f "$game" Depends | grep -q fonts-dejavu-core || fail "quorvex does not depend on its fonts"
check_depends "$game" usr/bin/quorvex
# The game package carries no server and no video writer, and links no FFmpeg: those
# libraries are GPL as Debian builds them.
dpkg-deb -c "$game" | grep -q quorvex-board && fail "the game package drags in the service"
dpkg-deb -c "$game" | grep -q quorvex-video && fail "the game package carries the video writer"
links_ffmpeg() { readelf -d "$1" | grep -Eq 'Shared library: \[lib(avcodec|avformat|avutil|swscale|swresample)\.'; }
links_ffmpeg "$tmp/root/usr/bin/quorvex" && fail "the game links FFmpeg"

appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/io.github.quorvex.Quorvex.metainfo.xml" \
    >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "AppStream metadata does not validate"; }
desktop-file-validate "$tmp/root/usr/share/applications/quorvex.desktop" || fail "desktop entry"
zcat "$tmp/root/usr/share/man/man6/quorvex.6.gz" | grep -q '^\.SH' || fail "quorvex(6) is not a manual page"

board=$(ls "$tmp"/out/quorvex-board_*.deb 2>/dev/null | head -n1 || true)
if [[ -n $board ]]; then
    mkdir "$tmp/broot"
    dpkg-deb -x "$board" "$tmp/broot"
    rm -rf "$tmp/root" && mv "$tmp/broot" "$tmp/root"
    for f in usr/bin/quorvex-board usr/share/man/man8/quorvex-board.8.gz \
             lib/systemd/system/quorvex-board.service; do
        [[ -f $tmp/root/$f ]] || fail "quorvex-board package lacks /$f"
    done
    dpkg-deb -I "$board" postinst | grep -q 'adduser --system' || fail "no system user made"
    dpkg-deb -I "$board" postrm | grep -q purge || fail "purge leaves the user behind"
    check_depends "$board" usr/bin/quorvex-board
    dpkg-deb -c "$board" | grep -Eq 'usr/bin/quorvex$' && fail "the service package carries the game"
fi
video=$(ls "$tmp"/out/quorvex-video_*.deb 2>/dev/null | head -n1 || true)
if [[ -n $video ]]; then
    rm -rf "$tmp/root" && mkdir "$tmp/root"
    dpkg-deb -x "$video" "$tmp/root"
    for f in usr/bin/quorvex-video usr/share/man/man1/quorvex-video.1.gz usr/share/doc/quorvex-video/copyright; do
        [[ -f $tmp/root/$f ]] || fail "quorvex-video package lacks /$f"
    done
    grep -q '^License: GPL-3.0-or-later' "$tmp/root/usr/share/doc/quorvex-video/copyright" \
        || fail "quorvex-video's copyright file does not say GPL-3.0-or-later"
    links_ffmpeg "$tmp/root/usr/bin/quorvex-video" || fail "quorvex-video links no FFmpeg"
    check_depends "$video" usr/bin/quorvex-video
    dpkg-deb -c "$video" | grep -Eq 'usr/bin/quorvex$' && fail "the video package carries the game"
    zcat "$tmp/root/usr/share/man/man1/quorvex-video.1.gz" | grep -q '^\.SH' || fail "quorvex-video(1) is not a manual page"
fi
echo "package: $(basename "$game")${board:+ and $(basename "$board")}${video:+ and $(basename "$video")} check out"
