#!/usr/bin/env bash
# End to end, the sound: the real game in an X window (Xvfb) plays through SDL's disk audio
# driver, which writes what the sound card would have played to a file; the checker then
# finds the menu's track in it.
#
#   audio.sh <quorvex binary> <quorvex_audiocheck binary>
set -euo pipefail

bin=$(realpath "$1")
check=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null || { echo "e2e audio: Xvfb is not installed" >&2; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
    echo "e2e audio: FAIL: $*" >&2
    if [[ -s $tmp/game.log ]]; then
        echo "--- game output" >&2
        cat "$tmp/game.log" >&2
    fi
    exit 1
}
running() { kill -0 "$game_pid" 2>/dev/null; }
frames_file=$tmp/frames
# shellcheck source-path=SCRIPTDIR source=progress.sh
source "$here/progress.sh"

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
xvfb_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
    [[ -s $tmp/display ]]
}
poll=0.1 wait_until "Xvfb reports its display" 1 xvfb_ready
export DISPLAY=":$(head -n1 "$tmp/display")"

mkdir -p "$tmp/home/.local/share"
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/played.raw" QUORVEX_FRAME_FILE=$frames_file "$bin" \
    >"$tmp/game.log" 2>&1 &
game_pid=$!
now_ms
game_started_ms=$now
# The menu may start a moment before its track is made (longer on a busy machine): look at
# the recording every second of the game's frames until the track is in it, for a minute
# of them at most.
track_played() {
    step_frames 30
    cp "$tmp/played.raw" "$tmp/sofar.raw" 2>/dev/null || return 1
    "$check" "$tmp/sofar.raw" >"$tmp/check.log" 2>&1
}
found=""
(wait_until "the menu music in the recording" 1800 track_played) && found=1
cat "$tmp/check.log" 2>/dev/null || true
[[ -n $found ]] || fail "the menu music did not come out"
kill -TERM "$game_pid" 2>/dev/null || true
ended() { ! running; }
poll=0.05 wait_until "the game quits on TERM" 150 ended
wait "$game_pid" || true
game_pid=""
echo "e2e audio: the menu music was played"
