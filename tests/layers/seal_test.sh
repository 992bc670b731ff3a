#!/usr/bin/env bash
# The layers' libraries, compiled as the build compiles them: a one-line source with each
# layer's own include folders must find a header of its own layer or one below, and must
# not find a header of a layer above or beside it, nor an outside library it does not
# link. A refusal counts only as the missing header's own error, so a probe that fails
# for any other reason fails the test.
#
#   seal_test.sh <C++ compiler> <build directory>
set -uo pipefail
cxx=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# probe LIBRARY WANT(finds|refuses) HEADER, the header as the include line writes it.
probe() {
    local library=$1 want=$2 header=$3 list="$build/layers/$1.includes" flags=() dir out rc
    [[ -f $list ]] || { echo "FAIL $library: no list of its include folders ($list)"; failed=1; return; }
    while IFS= read -r dir; do
        # The system's own folder is searched anyway; naming it would reorder the search.
        [[ -n $dir && $dir != /usr/include ]] && flags+=("-I$dir")
    done <"$list"
    printf '#include %s\n' "$header" >"$work/probe.cpp"
    out=$("$cxx" -std=c++20 -fsyntax-only "${flags[@]}" "$work/probe.cpp" 2>&1)
    rc=$?
    local name=${header:1:${#header}-2}
    if [[ $want == finds && $rc -ne 0 ]]; then
        echo "FAIL $library does not find $header:"
        echo "$out" | head -n 5
        failed=1
    # gcc says the header is "No such file or directory", clang that it is "file not found".
    elif [[ $want == refuses && ( $rc -eq 0 || ( $out != *"$name: No such file or directory"* &&
                                                $out != *"'$name' file not found"* ) ) ]]; then
        echo "FAIL $library is not refused $header (exit $rc):"
        echo "$out" | head -n 5
        failed=1
    else
        echo "ok   $library $want $header"
    fi
}

probe quorvex_platform finds '"platform/audio.h"'
probe quorvex_platform refuses '"platform/sdl/sdl_audio.h"'
probe quorvex_platform refuses '"core/world.h"'
probe quorvex_sdl finds '"platform/sdl/sdl_window.h"'
probe quorvex_sdl finds '<SDL.h>'
probe quorvex_sdl refuses '"platform/posix/file_storage.h"'
probe quorvex_sdl refuses '"core/world.h"'
probe quorvex_core finds '"core/world.h"'
probe quorvex_core refuses '"platform/sdl/sdl_window.h"'
probe quorvex_core refuses '"art/paint.h"'
probe quorvex_audio finds '"audio/library.h"'
probe quorvex_audio refuses '"core/world.h"'
probe quorvex_shared finds '"shared/board.h"'
probe quorvex_shared refuses '"audio/library.h"'
probe quorvex_arena finds '"shared/board.h"'
probe quorvex_arena refuses '"modes/rush.h"'
probe quorvex_arena refuses '<SDL.h>'
probe quorvex_arena refuses '"platform/sdl/sdl_canvas.h"'
probe quorvex_frontend finds '"records/replayrecorder.h"'
probe quorvex_frontend refuses '"app/command_line.h"'
probe quorvex_frontend refuses '"platform/posix/file_storage.h"'
probe quorvex_app finds '"frontend/screens.h"'
probe quorvex_app finds '"platform/posix/file_storage.h"'
# The program adds the SDL and libcurl backends; the app's library, which the headless
# runner and the tests link, does not.
probe quorvex_app refuses '"platform/sdl/sdl_window.h"'
exit $failed
