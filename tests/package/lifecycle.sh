#!/usr/bin/env bash
# The packages' whole life with the real dpkg: install an older version, upgrade to this
# one, remove, purge; after the purge nothing of either package is left but the service's
# system user (kept, as Debian advises). It installs on this machine, so it is no ctest
# test: run it as root on a machine or container that may be changed.
#
#   lifecycle.sh <directory of the older .debs> <directory of this version's .debs>
# The older ones: this tree at an earlier commit, its project() version lowered, packed with
# `cpack -G DEB`.
set -uo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
fail() { echo "lifecycle: FAIL: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "dpkg needs root"
unit=quorvex-board.service
link=/etc/systemd/system/multi-user.target.wants/$unit
dpkg-query -W quorvex quorvex-board >/dev/null 2>&1 && fail "quorvex or quorvex-board is installed already"

dpkg -i "$old"/quorvex_*.deb "$old"/quorvex-board_*.deb >/dev/null || fail "the older packages do not install"
dpkg -i "$new"/quorvex_*.deb "$new"/quorvex-board_*.deb >/dev/null || fail "the upgrade fails"
[[ -x /usr/games/quorvex && ! -e /usr/bin/quorvex ]] || fail "after the upgrade the game is not /usr/games/quorvex alone"
[[ -f /etc/quorvex-board/quorvex-board.conf ]] || fail "the upgrade brings no settings file"
[[ -L $link ]] || fail "the service is not enabled after the upgrade"
getent passwd quorvex-board >/dev/null || fail "no system user"
[[ -d /var/lib/quorvex-board ]] || fail "no state directory"

dpkg -r quorvex quorvex-board >/dev/null || fail "removing fails"
[[ -e /usr/games/quorvex || -e /usr/bin/quorvex-board ]] && fail "removing leaves a program"
[[ -d /var/lib/quorvex-board ]] || fail "removing deletes the boards"

dpkg -P quorvex quorvex-board >/dev/null || fail "purging fails"
left=$(find /etc /var/lib /usr /lib -xdev \( -name '*quorvex*' -o -lname '*quorvex*' \) 2>/dev/null)
[[ -z $left ]] || fail "purging leaves: $left"
getent passwd quorvex-board >/dev/null || fail "purging takes the system user away"
echo "lifecycle: install, upgrade, remove and purge leave nothing but the system user"
