#!/usr/bin/env bash
# The end-to-end waits (progress.sh) against a stand-in for the game that writes its frame
# file as the game does: a wait ends on the frames or the screen it waits for, gives up
# once the game has run its frames without them or has ended, and reads a line again when
# the game rewrote it under the reader.
#
#   progress_test.sh <progress.sh>
set -euo pipefail

progress=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# game FIRST LAST [SCREEN_FROM:SCREEN]...: writes frames FIRST to LAST in turn (a line a
# frame, replaced whole as the game's memory map is), on screen boot until a frame of a
# SCREEN_FROM:SCREEN pair, then ends; LAST "hold" keeps the last frame and runs on.
game() {
    local first=$1 last=$2 screen=boot n pair
    shift 2
    local end=$last
    [[ $last == hold* ]] && end=${last#hold}
    for ((n = first; n <= end; n++)); do
        for pair in "$@"; do ((n == ${pair%%:*})) && screen=${pair#*:}; done
        printf 'frame %d screen %s %d\n' "$n" "$screen" "$n" >"$tmp/line"
        mv "$tmp/line" "$tmp/frames"
        sleep 0.002
    done
    # Runs on without frames until it is ended (the sleep is the stand-in, ended by its id).
    [[ $last == hold* ]] && exec sleep 600
    return 0
}

# check NAME EXPECT BODY: runs BODY in a fresh shell with the waits loaded; EXPECT is "pass"
# or a pattern of the text its failure must hold.
check() {
    local name=$1 expect=$2 body=$3 out rc
    set +e
    out=$(
        frames_file=$tmp/frames
        fail() { echo "FAIL: $*"; exit 1; }
        running() { kill -0 "$game_pid" 2>/dev/null; }
        game_pid=""
        trap '[[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null; true' EXIT
        # shellcheck source=progress.sh
        source "$progress"
        rm -f "$frames_file"
        eval "$body"
    )
    rc=$?
    set -e
    if [[ $expect == pass && $rc == 0 ]] || [[ $expect != pass && $rc != 0 && $out == *$expect* ]]; then
        echo "ok: $name"
    else
        echo "NOT OK: $name (exit $rc, expected $expect): $out"
        failures=$((failures + 1))
    fi
}

check "no file yet is frame 0 on no screen" pass '
    game_pid=""
    read_progress
    [[ $game_frame == 0 && $game_screen == none ]]'
check "a whole line is read" pass '
    printf "frame 12 screen menu 12%40s\n" "" >"$frames_file"
    read_progress
    [[ $game_frame == 12 && $game_screen == menu ]]'
check "a line with two counts is read again, and refused when it stays so" "does not hold a frame" '
    printf "frame 13 screen menu 12%40s\n" "" >"$frames_file"
    read_progress'
check "frames: ends once the game has run them" pass '
    game 0 hold400 >/dev/null 2>&1 & game_pid=$!
    now_ms; game_started_ms=$now
    step_frames 50
    ((game_frame >= 50))'
check "frames: a game that ends first fails the wait" "the game ended while waiting" '
    game 0 40 >/dev/null 2>&1 & game_pid=$!
    now_ms; game_started_ms=$now
    step_frames 50'
check "screen: ends on the screen" pass '
    game 0 hold400 100:menu 250:game >/dev/null 2>&1 & game_pid=$!
    now_ms; game_started_ms=$now
    step_screen game
    [[ $game_screen == game ]] && ((game_frame >= 250))'
check "screen: gives up after its frames" "screen options, within 120 frames of the game (at frame 1[2-9]?, on menu)" '
    game 0 hold400 10:menu >/dev/null 2>&1 & game_pid=$!
    now_ms; game_started_ms=$now
    step_screen options 120'
check "no game: only the fail-safe ends a wait" "no sign of it after" '
    game_pid=""
    QUORVEX_E2E_CEILING=1 ceiling_s=1
    never() { false; }
    wait_until "something" 1 never'
check "a game that makes no frames: the fail-safe" "no sign of it after" '
    game 0 hold5 >/dev/null 2>&1 & game_pid=$!
    now_ms; game_started_ms=$now
    ceiling_s=1
    step_frames 3
    step_frames 10'

((failures == 0)) || { echo "progress_test: $failures failed"; exit 1; }
echo "progress_test: all passed"
