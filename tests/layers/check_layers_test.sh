#!/usr/bin/env bash
# The include check on small made-up trees: each bad include must be caught and named, and
# a tree that only includes downward must pass.
set -uo pipefail
check="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# case NAME WANT(pass|fail) FILE INCLUDE [FILE INCLUDE ...]
case_of() {
    local name=$1 want=$2
    shift 2
    local tree="$work/$name"
    mkdir -p "$tree"
    while (($#)); do
        mkdir -p "$tree/$(dirname "$1")"
        printf '#pragma once\n#include <vector>\n#include "%s"\n' "$2" >> "$tree/$1"
        shift 2
    done
    local out rc
    out=$("$check" "$tree" 2>&1)
    rc=$?
    if [[ $want == pass && $rc -ne 0 ]]; then
        echo "FAIL $name: a clean tree was refused: $out"
        failed=1
    elif [[ $want == fail && ( $rc -eq 0 || $out != *"$name"* && $out != *"is in no layer"* ) ]]; then
        echo "FAIL $name: not caught (exit $rc): $out"
        failed=1
    else
        echo "ok   $name"
    fi
}

case_of downward pass arena/killer.h core/world.h modes/rush.cpp arena/killer.h \
    app/main.cpp platform/sdl/sdl_audio.h platform/sdl/sdl_audio.h platform/audio.h
# The file names carry the case's name, so the check's message must name it.
case_of upward fail arena/upward.cpp modes/rush.h
case_of sideways fail art/sideways.cpp audio/library.h
case_of backend fail platform/posix/backend.cpp platform/sdl/sdl_audio.h
case_of interface fail platform/interface.h core/world.h
case_of unknown fail elsewhere/unknown.h core/world.h
exit $failed
