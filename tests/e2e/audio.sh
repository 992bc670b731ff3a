#!/usr/bin/env bash
# End to end, the sound: the real game in an X window (Xvfb) plays through SDL's disk audio
# driver, which writes what the sound card would have played to a file; the checker then
# finds the menu's track in it.
#
#   audio.sh <quorvex binary> <quorvex_audiocheck binary>
set -euo pipefail

bin=$(realpath "$1")
check=$(realpath "$2")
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

Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $tmp/display ]] && break
    sleep 0.1
done
[[ -s $tmp/display ]] || { echo "e2e audio: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"

mkdir -p "$tmp/home/.local/share"
HOME=$tmp/home XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config \
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/played.raw" "$bin" >"$tmp/game.log" 2>&1 &
game_pid=$!
# The menu may start a moment before its track is made (longer on a busy machine): look at
# the recording once a second until the track is in it, for half a minute at most.
found=""
for _ in $(seq 30); do
    sleep 1
    kill -0 "$game_pid" 2>/dev/null || break
    cp "$tmp/played.raw" "$tmp/sofar.raw" 2>/dev/null || continue
    if "$check" "$tmp/sofar.raw" >"$tmp/check.log" 2>&1; then
        found=1
        break
    fi
done
cat "$tmp/check.log" 2>/dev/null || true
kill -TERM "$game_pid" 2>/dev/null || true
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
wait "$game_pid" || true
game_pid=""
if [[ -z $found ]]; then
    echo "e2e audio: FAIL: the menu music did not come out" >&2
    echo "--- game output" >&2
    cat "$tmp/game.log" >&2
    exit 1
fi
echo "e2e audio: the menu music was played"
