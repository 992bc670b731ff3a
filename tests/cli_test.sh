#!/usr/bin/env bash
# The programs' command lines as a shell sees them: --help and --version answer on
# standard output with exit 0, and exit 1 with one line when that output cannot be written;
# "--" ends the options; an unknown option or an operand is one line on standard error
# that points to --help, exit 2. The game's replay runner answers the same way.
#
#   cli_test.sh <version> <replay file> <endless|rush|pacifism> <program>...
set -uo pipefail
version=$1
replay=$2
replay_mode=$3
fail() { echo "cli: FAIL: $*" >&2; exit 1; }
# one_line NAME TEXT: TEXT is a single line from the program.
one_line() {
    [[ $(wc -l <<<"$2") -eq 1 && $2 == "$1: "* ]] || fail "$1's complaint is not one line: $2"
}
check() {
    local prog=$1 name out err code
    name=$(basename "$prog")
    out=$("$prog" --help 2>/dev/null); code=$?
    [[ $code -eq 0 ]] || fail "$name --help exits $code"
    grep -q "^Usage: $name" <<<"$out" || fail "$name --help prints no usage line"
    out=$("$prog" --version 2>/dev/null); code=$?
    [[ $code -eq 0 && $out == "$name $version" ]] || fail "$name --version says '$out' (exit $code)"
    out=$("$prog" --version -- 2>/dev/null); code=$?
    [[ $code -eq 0 && $out == "$name $version" ]] || fail "$name --version -- says '$out' (exit $code)"
    for words in "--no-such-option" "-q" "stray" "-- --help"; do
        # shellcheck disable=SC2086 # the words are meant to be split
        err=$("$prog" $words 2>&1 >/dev/null); code=$?
        [[ $code -eq 2 ]] || fail "$name $words exits $code"
        one_line "$name" "$err"
        [[ $err == *"(see --help)" ]] || fail "$name $words does not point to --help: $err"
    done
    for words in "--help" "--version"; do
        err=$("$prog" $words 2>&1 >/dev/full); code=$?
        [[ $code -eq 1 ]] || fail "$name $words >/dev/full exits $code"
        one_line "$name" "$err"
        [[ $err == *"standard output"* ]] || fail "$name $words >/dev/full says: $err"
    done
}
programs=("${@:4}")
for prog in "${programs[@]}"; do
    check "$prog"
    if [[ $(basename "$prog") == quorvex ]]; then
        out=$("$prog" --replay "$replay" --mode "$replay_mode" 2>/dev/null); code=$?
        [[ $code -eq 0 && $out == "{"*"}" ]] || fail "quorvex --replay answers '$out' (exit $code)"
        err=$("$prog" --replay "$replay" --mode "$replay_mode" 2>&1 >/dev/full); code=$?
        [[ $code -eq 1 ]] || fail "quorvex --replay >/dev/full exits $code"
        one_line quorvex "$err"
    fi
done
echo "cli: ${#programs[@]} programs answer as they should"
