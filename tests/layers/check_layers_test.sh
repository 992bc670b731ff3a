#!/usr/bin/env bash
# The include check on small made-up trees: each bad include must be caught and named, and
# a tree that only includes downward must pass. The layers come from the build's own
# CMakeLists.txt; one case reads a copy with two layers swapped.
#
#   check_layers_test.sh <check_layers.sh> <CMakeLists.txt>
set -uo pipefail
check="$1"
cmake_lists="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# case_of NAME WANT(pass|fail) CMAKELISTS FILE INCLUDE [FILE INCLUDE ...]; an INCLUDE in
# angle brackets is written as one, any other in quotes.
case_of() {
    local name=$1 want=$2 lists=$3
    shift 3
    local tree="$work/$name/src"
    mkdir -p "$tree"
    while (($#)); do
        mkdir -p "$tree/$(dirname "$1")"
        if [[ $2 == \<* ]]; then
            printf '#pragma once\n#include <vector>\n#include %s\n' "$2" >>"$tree/$1"
        else
            printf '#pragma once\n#include <vector>\n#include "%s"\n' "$2" >>"$tree/$1"
        fi
        shift 2
    done
    local out rc
    out=$("$check" "$tree" "$lists" 2>&1)
    rc=$?
    if [[ $want == pass && $rc -ne 0 ]]; then
        echo "FAIL $name: a clean tree was refused: $out"
        failed=1
    elif [[ $want == fail && ($rc -eq 0 || $out != *"$name"* && $out != *"is in no layer"*) ]]; then
        echo "FAIL $name: not caught (exit $rc): $out"
        failed=1
    else
        echo "ok   $name"
    fi
}

L=$cmake_lists
case_of downward pass "$L" arena/killer.h core/world.h modes/rush.cpp arena/killer.h \
    app/main.cpp platform/sdl/sdl_audio.h platform/sdl/sdl_audio.h platform/audio.h \
    platform/sdl/sdl_audio.cpp '<SDL.h>' platform/curl/curl_http.cpp '<curl/curl.h>' \
    audio/song.cpp '<FLAC/stream_decoder.h>' shared/board_reply.cpp '<nlohmann/json.hpp>' \
    platform/posix/board_config.cpp '<SimpleIni.h>' app/frame_stats.cpp '<sys/resource.h>' \
    frontend/help.cpp help.h frontend/help.h '<string_view>'
# The file names carry the case's name, so the check's message must name it.
case_of upward fail "$L" arena/upward.cpp modes/rush.h
case_of sideways fail "$L" art/sideways.cpp audio/library.h
case_of backend fail "$L" platform/posix/backend.cpp platform/sdl/sdl_audio.h
case_of interface fail "$L" platform/interface.h core/world.h
case_of unknown fail "$L" elsewhere/unknown.h core/world.h
# The core is built on the platform's interfaces, not on any backend; the shared layer
# on the art, not on the audio.
case_of core_backend fail "$L" core/core_backend.cpp platform/sdl/sdl_canvas.h
case_of shared_audio fail "$L" shared/shared_audio.cpp audio/library.h
case_of relative fail "$L" arena/relative.cpp ../modes/rush.h
case_of not_beside fail "$L" arena/not_beside.cpp rush.h
# Outside libraries only where they belong.
case_of sdl_in_arena fail "$L" arena/sdl_in_arena.cpp '<SDL.h>'
case_of sdl_ttf_in_frontend fail "$L" frontend/sdl_ttf_in_frontend.cpp '<SDL_ttf.h>'
case_of curl_in_app fail "$L" app/curl_in_app.cpp '<curl/curl.h>'
case_of curl_in_shared fail "$L" shared/curl_in_shared.cpp '<curl/curl.h>'
case_of flac_in_modes fail "$L" modes/flac_in_modes.cpp '<FLAC/format.h>'
case_of stk_in_sdl fail "$L" platform/sdl/stk_in_sdl.cpp '<stk/ADSR.h>'
case_of ini_in_core fail "$L" core/ini_in_core.cpp '<SimpleIni.h>'
case_of posix_in_arena fail "$L" arena/posix_in_arena.cpp '<unistd.h>'
case_of c_header_in_core fail "$L" core/c_header_in_core.cpp '<stdio.h>'

# The order is the build's: with the modes built below the arena in a copy of the build's
# file, the arena may include the modes and no longer the other way round.
swapped="$work/swapped.txt"
sed -e 's/^quorvex_layer(quorvex_modes modes BELOW quorvex_arena)/quorvex_layer(quorvex_modes modes BELOW quorvex_shared)/' \
    -e 's/^quorvex_layer(quorvex_arena arena BELOW quorvex_shared)/quorvex_layer(quorvex_arena arena BELOW quorvex_modes)/' \
    -e 's/^quorvex_layer(quorvex_records records BELOW quorvex_modes)/quorvex_layer(quorvex_records records BELOW quorvex_arena)/' \
    "$cmake_lists" >"$swapped"
if cmp -s "$cmake_lists" "$swapped"; then
    echo "FAIL the arena's and the modes' quorvex_layer calls are not where this test swaps them"
    failed=1
else
    case_of swapped_down pass "$swapped" arena/swapped_down.cpp modes/rush.h
    case_of swapped_up fail "$swapped" modes/swapped_up.cpp arena/killer.h
fi
case_of no_build_file fail "$work/no_build_file.txt" arena/no_build_file.cpp core/world.h
exit $failed
