#!/usr/bin/env bash
# The service package's maintainer scripts, run as dpkg runs them on install, upgrade,
# remove and purge, with and without a running systemd. Every command they call is a stub
# that writes its words to a log, so nothing on this machine changes; "systemd running" is
# a /run/systemd/system in a mount namespace of the test's own (unshare), and those cases
# are left out where that cannot be made.
#
#   maintainer_scripts_test.sh <directory of postinst, prerm and postrm>
set -uo pipefail
scripts=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

stubs=$work/stubs
mkdir -p "$stubs"
for tool in deb-systemd-helper deb-systemd-invoke systemctl adduser deluser delgroup install rm getent \
            chown chmod dpkg-statoverride; do
    cat >"$stubs/$tool" <<EOF
#!/bin/sh
echo "$tool \$*" >>"$work/log"
# The user is there once it was made; was-enabled says what the case says.
case "$tool \$1 \$2" in
    "getent passwd quorvex-board") [ -f "$work/user" ] && exit 0; exit 2 ;;
    "deb-systemd-helper --quiet was-enabled") [ -f "$work/was-disabled" ] && exit 1; exit 0 ;;
    "dpkg-statoverride --list "*) [ -f "$work/override" ] && exit 0; exit 1 ;;
esac
[ "$tool" = adduser ] && : >"$work/user"
exit 0
EOF
    chmod +x "$stubs/$tool"
done

can_fake_systemd=0
unshare -m true 2>/dev/null && can_fake_systemd=1

# run SYSTEMD(yes|no) SCRIPT ARGS...: the script's calls, one a line.
run() {
    local systemd=$1 script=$2
    shift 2
    : >"$work/log"
    if [[ $systemd == yes ]]; then
        unshare -m sh -c 'mount -t tmpfs none /run && mkdir -p /run/systemd/system && exec env PATH="$0" sh "$@"' \
            "$stubs:/usr/bin:/bin" "$scripts/$script" "$@"
    else
        unshare -m sh -c 'mount -t tmpfs none /run 2>/dev/null; exec env PATH="$0" sh "$@"' \
            "$stubs:/usr/bin:/bin" "$scripts/$script" "$@" 2>/dev/null ||
            env PATH="$stubs:/usr/bin:/bin" sh "$scripts/$script" "$@"
    fi
    echo "exit $?" >>"$work/log"
}

# run_with_settings SCRIPT ARGS...: as `run` without systemd, with the package's settings
# file in place: /etc seen through an overlay of the test's own, so the real one is untouched.
run_with_settings() {
    : >"$work/log"
    mkdir -p "$work/overlay"
    unshare -m sh -c 'mount -t tmpfs none "$1" && mkdir "$1/up" "$1/work" &&
        mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/up,workdir=$1/work" /etc &&
        mkdir -p /etc/quorvex-board && : >/etc/quorvex-board/quorvex-board.conf &&
        mount -t tmpfs none /run && shift && exec env PATH="$0" sh "$@"' \
        "$stubs:/usr/bin:/bin" "$work/overlay" "$scripts/$1" "${@:2}"
    echo "exit $?" >>"$work/log"
}

# expect NAME SYSTEMD WANT(has|lacks) LINE... after `run`: each line is (or is not) a call.
check() {
    local name=$1 want=$2
    shift 2
    for line in "$@"; do
        if grep -qxF -- "$line" "$work/log"; then found=1; else found=0; fi
        if [[ $want == has && $found -eq 0 || $want == lacks && $found -eq 1 ]]; then
            echo "FAIL $name: $want '$line'; the calls were:"
            sed 's/^/    /' "$work/log"
            failed=1
            return
        fi
    done
    echo "ok   $name"
}

unit=quorvex-board.service
for systemd in yes no; do
    if [[ $systemd == yes && $can_fake_systemd -eq 0 ]]; then
        echo "skip the cases with systemd running: no mount namespace here"
        continue
    fi
    rm -f "$work/user" "$work/was-disabled"
    run $systemd postinst configure
    check "install, systemd $systemd" has "exit 0" \
        "adduser --system --group --home /var/lib/quorvex-board --no-create-home --gecos Quorvex score board quorvex-board" \
        "install -d -o quorvex-board -g quorvex-board -m 0700 /var/lib/quorvex-board" \
        "deb-systemd-helper unmask $unit" "deb-systemd-helper enable $unit"
    if [[ $systemd == yes ]]; then
        check "install starts it" has "systemctl --system daemon-reload" "deb-systemd-invoke start $unit"
    else
        check "install without systemd starts nothing" lacks "deb-systemd-invoke start $unit" \
            "systemctl --system daemon-reload"
    fi

    # An upgrade from the version before: the user is there, the unit was left enabled.
    run $systemd postinst configure 0.1.9
    check "upgrade, systemd $systemd" has "exit 0" "deb-systemd-helper enable $unit"
    check "upgrade keeps the user" lacks \
        "adduser --system --group --home /var/lib/quorvex-board --no-create-home --gecos Quorvex score board quorvex-board"
    if [[ $systemd == yes ]]; then
        check "upgrade restarts it" has "deb-systemd-invoke restart $unit"
        check "upgrade does not start it anew" lacks "deb-systemd-invoke start $unit"
    fi
    # An administrator who disabled it finds it disabled after the upgrade.
    : >"$work/was-disabled"
    run $systemd postinst configure 0.1.9
    check "upgrade of a disabled service, systemd $systemd" has "deb-systemd-helper update-state $unit"
    check "upgrade of a disabled service does not enable it" lacks "deb-systemd-helper enable $unit"

    run $systemd prerm upgrade 0.2.0
    check "prerm before an upgrade, systemd $systemd" lacks "deb-systemd-invoke stop $unit"
    run $systemd prerm remove
    if [[ $systemd == yes ]]; then
        check "remove stops it" has "deb-systemd-invoke stop $unit"
    fi
    run $systemd postrm remove
    check "remove keeps the boards, systemd $systemd" has "exit 0" "deb-systemd-helper mask $unit"
    check "remove deletes nothing" lacks "rm -rf /var/lib/quorvex-board"
    run $systemd postrm purge
    check "purge, systemd $systemd" has "exit 0" "deb-systemd-helper purge $unit" \
        "deb-systemd-helper unmask $unit" "rm -rf /var/lib/quorvex-board"
    check "purge keeps the system user" lacks "deluser --system quorvex-board" "delgroup --system quorvex-board"
done
# The settings may hold a database password: root's, readable by the service's group alone,
# unless the administrator set an override; a settings file deleted by hand is no fault.
conf=/etc/quorvex-board/quorvex-board.conf
rm -f "$work/user" "$work/was-disabled" "$work/override"
run no postinst configure
check "install without the settings file" has "exit 0"
check "install without the settings file changes none" lacks "chown root:quorvex-board $conf"
if unshare -m sh -c 'mkdir -p "$0" && mount -t tmpfs none "$0" && mkdir "$0/u" "$0/w" &&
        mount -t overlay overlay -o "lowerdir=/etc,upperdir=$0/u,workdir=$0/w" /etc' "$work/probe" 2>/dev/null; then
    for version in "" 0.1.9; do
        run_with_settings postinst configure $version
        check "settings for the service's group alone, configure '$version'" has "exit 0" \
            "chown root:quorvex-board $conf" "chmod 0640 $conf"
    done
    : >"$work/override"
    run_with_settings postinst configure 0.1.9
    check "an override of the settings' owner stands" lacks "chown root:quorvex-board $conf" "chmod 0640 $conf"
    check "an override of the settings' owner is looked up" has "exit 0" "dpkg-statoverride --list $conf"
else
    echo "skip the settings file's owner: no overlay of /etc here"
fi
exit $failed
