#!/usr/bin/env bash
# scripts/setup.sh run by a user without sudo: one line that says what to run instead, and a
# failing exit code, rather than "sudo: command not found".
set -euo pipefail
setup=$1
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash dirname grep env; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$bin/id"                 # not root
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"            # nothing installed
chmod +x "$bin/id" "$bin/dpkg-query"

set +e
err=$(PATH=$bin bash "$setup" 2>&1 >/dev/null)
code=$?
set -e
fail() { echo "FAIL: $*"; echo "stderr was:"; echo "$err"; exit 1; }
[[ $code -ne 0 ]] || fail "setup.sh succeeded without sudo"
[[ $code -ne 127 ]] || fail "setup.sh tried to run a command that is not there"
[[ $(printf '%s\n' "$err" | wc -l) -eq 1 ]] || fail "expected one line on stderr"
[[ $err == *"apt-get install"*"libsdl2-dev"* ]] || fail "the line does not say what to run"
echo "ok: $err"
