#!/usr/bin/env bash
# The programs' command lines as a shell sees them: --help and --version answer on
# standard output with exit 0; an unknown option is one line on standard error, exit 2.
#
#   cli_test.sh <version> <program>...
set -uo pipefail
version=$1
fail() { echo "cli: FAIL: $*" >&2; exit 1; }
check() {
    local prog=$1 name out err code
    name=$(basename "$prog")
    out=$("$prog" --help 2>/dev/null); code=$?
    [[ $code -eq 0 ]] || fail "$name --help exits $code"
    grep -q "^Usage: $name" <<<"$out" || fail "$name --help prints no usage line"
    out=$("$prog" --version 2>/dev/null); code=$?
    [[ $code -eq 0 && $out == "$name $version" ]] || fail "$name --version says '$out' (exit $code)"
    err=$("$prog" --no-such-option 2>&1 >/dev/null); code=$?
    [[ $code -eq 2 ]] || fail "$name with a bad option exits $code"
    [[ $(wc -l <<<"$err") -eq 1 && $err == "$name: "* ]] || fail "$name's complaint is not one line: $err"
}
programs=("${@:2}")
for prog in "${programs[@]}"; do check "$prog"; done
echo "cli: ${#programs[@]} programs answer as they should"
