# shellcheck shell=bash
# The end-to-end scripts' waits, sourced by them: every wait follows the game's own
# progress. The game keeps its frame count and screen in a file (QUORVEX_FRAME_FILE), and a
# wait is for so many of its frames, or for a screen, or for something the game does, and
# gives up once the game has run so many frames without it. A busy or small machine only
# makes the frames come slower. The clock on the wall is only a fail-safe against a game
# that makes no frames at all: QUORVEX_E2E_CEILING seconds (300 unless set) for any one
# wait, or four times as long as the awaited frames took the game so far, if longer.
#
# The script that sources this sets frames_file (the file it gives the game) and game_pid
# (empty while no game runs), sets game_started_ms (by now_ms) as it starts the game, and
# defines fail MESSAGE (ends the script) and running (the game has not ended).
game_frame=0
game_screen=none
game_started_ms=0
ceiling_s=${QUORVEX_E2E_CEILING:-300}
now_ms() { now=${EPOCHREALTIME/[.,]/}; now=$((now / 1000)); }
read_progress() {  # game_frame and game_screen, from the line "frame N screen NAME N"
    local line word n name m _ try
    # The count at both ends differs when the game rewrote the line while it was read; on a
    # busy machine the game may be held up in the middle of that for a while, so the line is
    # read again a few milliseconds later, for up to a second.
    for ((try = 0; try < 100; try++)); do
        [[ -f $frames_file ]] || { game_frame=0; game_screen=none; return 0; }
        IFS= read -r line <"$frames_file" || true
        read -r word n _ name m _ <<<"$line"
        if [[ $word == frame && $n =~ ^[0-9]+$ && $n == "$m" ]]; then
            game_frame=$n
            game_screen=$name
            return 0
        fi
        sleep 0.01
    done
    fail "the frame file does not hold a frame: '$line'"
}
# wait_until WHAT FRAMES CHECK...: runs CHECK until it succeeds, and fails once the game has
# run FRAMES frames since the wait began without it, or has ended; the clock on the wall
# only ends a wait on a game that makes no frames (see above), scaled by how long the
# game's frames took up to the wait.
wait_until() {
    local what=$1 budget=$2 from start limit now
    shift 2
    read_progress
    from=$game_frame
    now_ms
    start=$now
    limit=$((ceiling_s * 1000))
    if ((game_frame > 0 && game_started_ms > 0)); then
        local per_frame=$(((now - game_started_ms) / game_frame + 1))
        ((4 * budget * per_frame > limit)) && limit=$((4 * budget * per_frame))
    fi
    while :; do
        read_progress
        "$@" && return 0
        ((game_frame - from < budget)) ||
            fail "$what, within $budget frames of the game (at frame $game_frame, on $game_screen)"
        [[ -z $game_pid ]] || running || { "$@" && return 0; fail "the game ended while waiting: $what"; }
        now_ms
        ((now - start < limit)) ||
            fail "$what: no sign of it after $(((now - start) / 1000)) s on the wall clock (at frame $game_frame, on $game_screen)"
        sleep "${poll:-0.02}"
    done
}
reached_frame() { ((game_frame >= target)); }
step_frames() {  # count: the game runs that many frames
    read_progress
    local target=$((game_frame + $1))
    wait_until "frame $target" $(($1 + 1)) reached_frame
}
on_screen() { [[ $game_screen == "$wanted" ]]; }
step_screen() {  # name [frames]: the game comes to that screen (within 300 frames unless told)
    local wanted=$1
    wait_until "screen $1" "${2:-300}" on_screen
}
