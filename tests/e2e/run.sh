#!/usr/bin/env bash
# End to end: the real game in a real X window (Xvfb), driven by real key and mouse events,
# with a fresh home and data directory. What to do and what to check is read, one step a
# line, from a flow file; see flow.txt for the steps there are.
#
# Every wait follows the game's own progress, not the clock on the wall (progress.sh).
#
#   run.sh <quorvex binary> [flow file] [quorvex_wmclose binary] [quorvex-board binary]
set -euo pipefail

bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
flow=${2:-$here/flow.txt}
wmclose=${3:-$(dirname "$bin")/quorvex_wmclose}
board=${4:-}
out=$(dirname "$bin")  # screenshots go next to the binary, in the build directory

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d)
xvfb_pid=""
game_pid=""
board_pid=""
cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $board_pid ]] && kill "$board_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "e2e: FAIL: $*" >&2
    [[ -f ${frames_file:-} ]] && echo "e2e: the game's last frame: $(head -c 64 "$frames_file")" >&2
    if [[ -s $tmp/game.log ]]; then
        echo "--- game output" >&2
        cat "$tmp/game.log" >&2
    fi
    exit 1
}

# The game's progress, and the waits on it.
frames_file=$tmp/frames
# shellcheck source-path=SCRIPTDIR source=progress.sh
source "$here/progress.sh"

# Xvfb picks a free display itself and writes its number once it accepts clients.
# A white root makes the game's window stand out in the screenshots.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -wr 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
xvfb_ready() {
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
    [[ -s $tmp/display ]]
}
poll=0.1 wait_until "Xvfb reports its display" 1 xvfb_ready
export DISPLAY=":$(head -n1 "$tmp/display")"

home=$tmp/home
data=$home/.local/share
mkdir -p "$data"
win=""
exit_code=""
log_mark=0

step_start() {  # the game, with the same home and data directory as any run before
    [[ -z $game_pid ]] || fail "start: the game is still running"
    log_mark=$(wc -l 2>/dev/null <"$tmp/game.log" || echo 0)
    # The sanitizer build keeps the GL driver loaded to the end (scripts/sanitize.sh).
    local preload=()
    [[ -n ${QUORVEX_E2E_PRELOAD:-} ]] && preload=(env "LD_PRELOAD=$QUORVEX_E2E_PRELOAD")
    # Variables a step_start_env sets over these; {data} in them is the data directory.
    local extra=("${@//\{data\}/$data}")
    # The game reports its own frame timing when it ends (checked by wait_exit), and its
    # frames as it goes (read by every wait).
    rm -f "$frames_file"
    HOME=$home XDG_DATA_HOME=$data XDG_CONFIG_HOME=$home/.config QUORVEX_FRAME_STATS=1 \
        QUORVEX_FRAME_FILE=$frames_file "${preload[@]}" env "${extra[@]}" "$bin" >>"$tmp/game.log" 2>&1 &
    game_pid=$!
    now_ms
    game_started_ms=$now
    win=""
}
step_start_env() { step_start "$@"; }  # [-u VAR]... VAR=VALUE...: the game with these unset or set
need_window() { [[ -n $win ]] || fail "no window yet (a 'window' step must come first)"; }
running() { kill -0 "$game_pid" 2>/dev/null; }

window_found() {
    win=$(xdotool search --onlyvisible --name '^Quorvex$' 2>/dev/null | head -n1) || true
    [[ -n $win ]]
}
first_frame() { ((game_frame >= 1)); }
step_window() {
    # The window is on the screen before the first frame runs; the start before it (SDL,
    # the first pictures) has no frames to count, so only the fail-safe bounds it.
    poll=0.1 wait_until "the game's first frame" 1 first_frame
    poll=0.1 wait_until "the game's window" 150 window_found
    # No window manager here: give the window the keyboard ourselves.
    xdotool mousemove --window "$win" 5 5
    xdotool windowfocus --sync "$win"
}
window_size_is() {
    size=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
    [[ $size == "$wanted" ]]
}
step_expect_window() {  # WxH, within a few frames (a slow machine resizes late)
    need_window
    local size wanted=$1
    poll=0.1 wait_until "the window at $1" 60 window_size_is
}
# Input reaches the game on its next frame but one (the frame under way may have read its
# input already): each press and release gets two frames of its own, so that no two
# presses of a key fall into one frame however slowly the frames come.
# A key may end the game (Escape on a page between runs): then there is nothing to wait for.
seen_or_ended() { ((game_frame >= target)) || ! running; }
input_seen() {
    read_progress
    local target=$((game_frame + 2))
    wait_until "frame $target" 3 seen_or_ended
}
step_key() {  # key...: pressed and released in turn
    need_window
    local k
    for k in "$@"; do
        running || fail "game ended before key $k"
        xdotool keydown "$k"
        input_seen
        xdotool keyup "$k"
        input_seen
    done
}
step_type() {  # text: typed as a player would, one character at a time
    need_window
    running || fail "game ended before typing $*"
    xdotool type --delay 60 "$*"
    input_seen
}
step_hold() {  # key frames
    need_window
    running || fail "game ended before holding $1"
    xdotool keydown "$1"
    step_frames "$2"
    xdotool keyup "$1"
    input_seen
}
step_click() {  # x y, in window pixels
    need_window
    running || fail "game ended before the click at $1 $2"
    xdotool mousemove --window "$win" "$1" "$2"
    input_seen
    xdotool mousedown 1
    input_seen
    xdotool mouseup 1
    input_seen
}
step_shot() {  # name
    local file=$out/e2e-$1.png
    import -window root "$file" || fail "screenshot $1 failed"
    [[ -s $file ]] || fail "screenshot $1 is empty"
    echo "e2e: screenshot $file"
}
# A screenshot taken behind the next steps: the picture is grabbed as soon as the tool
# starts, while the flow goes on (the game's clock does not stop for a slow screenshot);
# every step that reads a screenshot waits for it first.
pending_shots=()
step_shot_behind() {  # name
    local file=$out/e2e-$1.png
    rm -f "$file"
    import -window root "$file" &
    pending_shots+=("$!:$1")
}
wait_shots() {
    local p
    for p in "${pending_shots[@]}"; do
        wait "${p%%:*}" || fail "screenshot ${p#*:} failed"
        [[ -s $out/e2e-${p#*:}.png ]] || fail "screenshot ${p#*:} is empty"
        echo "e2e: screenshot $out/e2e-${p#*:}.png"
    done
    pending_shots=()
}
step_expect_differs() {  # shot shot: the two screenshots are not the same picture
    wait_shots
    local a=$out/e2e-$1.png b=$out/e2e-$2.png n
    n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    [[ $n =~ ^[0-9.e+]+$ ]] || fail "cannot compare $1 and $2: $n"
    [[ $n != 0 ]] || fail "screenshots $1 and $2 are the same"
}
step_expect_same_text() {  # shot shot WxH+X+Y: the white text in that part of both screenshots is the same
    # Only the brightest pixels count, so the swaying field behind the text does not; a
    # few stars as bright as the text may drift through.
    wait_shots
    local a=$tmp/crop-a.png b=$tmp/crop-b.png n
    convert "$out/e2e-$1.png" -crop "$3" +repage -colorspace gray -threshold 92% "$a" || fail "cannot crop $1"
    convert "$out/e2e-$2.png" -crop "$3" +repage -colorspace gray -threshold 92% "$b" || fail "cannot crop $2"
    n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    [[ $n =~ ^[0-9.e+]+$ ]] || fail "cannot compare $1 and $2 at $3: $n"
    (( ${n%.*} <= text_slack )) || fail "the text of $1 and $2 differs at $3 ($n pixels)"
}
held_or_left() { ((game_frame >= target)) || [[ $game_screen != "$wanted" ]]; }
step_sweep() {  # frames key frames key frames ...: holds each key in turn for its frames, round
    # and round, for that many of the game's frames or until the game leaves its screen
    need_window
    local until wanted target k hold
    read_progress
    until=$((game_frame + $1))
    wanted=$game_screen
    shift
    while ((game_frame < until)) && [[ $game_screen == "$wanted" ]]; do
        for ((k = 1; k < $#; k += 2)); do
            running || fail "the game ended during the sweep"
            hold=${*:k+1:1}
            target=$((game_frame + hold))
            ((target <= until)) || target=$until
            xdotool keydown "${!k}"
            wait_until "the end of a hold of ${!k}" $((hold + 1)) held_or_left
            xdotool keyup "${!k}"
            ((game_frame < until)) && [[ $game_screen == "$wanted" ]] || break
        done
    done
    input_seen
}
white_text() {  # shot WxH+X+Y file: the brightest pixels of that part of the screenshot
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 92% "$3" || fail "cannot crop $1"
}
# Screenshots a wait compares are taken this many of the game's frames apart, so that two
# of them never show one frame twice (a starved game is not a still one).
shot_frames=10
# Text counts as the same when at most this many of its white pixels differ: the swaying
# field behind it moves its brightest stars across the threshold now and then, while a
# digit that changes changes far more pixels than this.
text_slack=40
# The waits for text take one part of the screen at a time, and compare in one go: on a
# busy machine every program started costs the game's frames.
crop_shot() {  # file: the part `geometry` of the screen now
    import -window root -crop "$geometry" +repage "$1" || fail "screenshot failed"
}
text_diff() {  # a b: "LIT DIFF", the white pixels of b and those white in only one of a and b
    local r
    r=$(convert "$1" "$2" -colorspace gray -threshold 92% \
        \( -clone 1 -format '%[fx:int(mean*w*h+0.5)] ' -write info: +delete \) \
        -compose difference -composite -format '%[fx:int(mean*w*h+0.5)]' info:) || true
    [[ $r =~ ^[0-9]+\ [0-9]+$ ]] || fail "cannot compare $1 and $2: $r"
    echo "$r"
}
text_is_still() {  # (prev, cur, geometry, still): the same text in the last three shots
    local lit diff
    step_frames "$shot_frames"
    crop_shot "$cur"
    if [[ -f $prev ]]; then
        read -r lit diff <<<"$(text_diff "$prev" "$cur")"
        if ((lit > 100 && diff <= text_slack)); then still=$((still + 1)); else still=0; fi
        ((still >= 2)) && return 0
        cp "$prev" "$tmp/still-before.png"
    fi
    mv "$cur" "$prev"
    return 1
}
step_wait_still_text() {  # name WxH+X+Y frames: text appears there and stops changing (a tally
    # that has counted up to its end: the same in three shots in a row); a screenshot of it
    # is kept as the named shot
    local prev=$tmp/still-prev.png cur=$tmp/still-cur.png geometry=$2 still=0
    rm -f "$prev" "$tmp/still-before.png"
    if ! (wait_until "still text at $2" "$3" text_is_still); then
        # The last two parts shot, for the failure's reader.
        [[ -f $tmp/still-before.png ]] && cp "$tmp/still-before.png" "$out/e2e-$1-before-last.png"
        [[ -f $prev ]] && cp "$prev" "$out/e2e-$1-last.png"
        fail "no still text at $2 (the last two: $out/e2e-$1-before-last.png, $out/e2e-$1-last.png)"
    fi
    step_shot "$1"
}
text_matches() {  # (want, cur, geometry)
    local lit diff
    step_frames "$shot_frames"
    crop_shot "$cur"
    read -r lit diff <<<"$(text_diff "$want" "$cur")"
    ((diff <= text_slack))
}
step_wait_text_of() {  # shot name WxH+X+Y frames: that part of the screen comes to show the
    # same white text as the earlier shot; a screenshot of it is kept under the new name
    wait_shots
    local want=$tmp/want.png cur=$tmp/cur.png geometry=$3
    convert "$out/e2e-$1.png" -crop "$3" +repage "$want" || fail "cannot crop $1"
    rm -f "$cur"
    if ! (wait_until "the text at $3 matching $1" "$4" text_matches); then
        [[ -f $cur ]] && cp "$cur" "$out/e2e-$2-last.png"
        fail "the text at $3 never came to match $1 (last: $out/e2e-$2-last.png)"
    fi
    step_shot "$2"
}
step_expect_ini_above() {  # file key value: the stored number is above the value
    local v
    v=$(ini_value "$1" "$2")
    [[ -n $v ]] && awk -v a="$v" -v b="$3" 'BEGIN { exit !(a > b) }' || fail "$1: $2 is '$v', not above $3"
}
step_expect_running() { running || fail "the game is not running"; }
step_close() {  # as a window manager's close button does
    need_window
    "$wmclose" "$win" || fail "could not ask the window to close"
}
ended() { ! running; }
step_wait_exit() {  # code: the game quits within 150 of its frames (the fail-safe bounds the
    # shutdown after its last frame)
    poll=0.05 wait_until "the game quits" 150 ended
    set +e
    wait "$game_pid"
    exit_code=$?
    set -e
    game_pid=""
    [[ $exit_code == "$1" ]] || fail "the game exited with $exit_code, expected $1"
    [[ $exit_code == 0 ]] && check_frame_stats
    return 0
}
# A frame shown more than a frame late, or one that took longer than a frame on the clock
# on the wall, is often the machine's doing on a busy CI host (the scheduler, Xvfb, the
# other tests running beside this one), so those are only reported. A frame on which the
# game's own thread spent more than a frame of processor time is the game's doing
# (painting art or making pictures inside a frame) and fails the run; the first frame of
# each screen, which makes that screen's window-sized backgrounds, is reported apart
# (overran-entering) and does not.
check_frame_stats() {
    local stats overran
    tail -n +"$((log_mark + 1))" "$tmp/game.log" | grep '^frame stats:' | sed 's/^/e2e: /'
    stats=$(tail -n +"$((log_mark + 1))" "$tmp/game.log" | grep '^frame stats: frames ' | tail -n1)
    [[ -n $stats ]] || fail "the game printed no frame stats"
    # A sanitized build is several times slower by design: its frames are only reported.
    [[ ${QUORVEX_E2E_NO_FRAME_BUDGET:-0} == 1 ]] && return 0
    overran=$(awk '{ for (i = 1; i < NF; i++) if ($i == "overran-cpu") print $(i + 1) }' <<<"$stats")
    [[ $overran == 0 ]] || fail "$overran frames took the game more than a frame of processor time to make"
}
file_there() { compgen -G "$data/$wanted" >/dev/null; }
step_wait_file() {  # glob frames: a file appears under the data directory within that many frames
    local wanted=$1
    poll=0.05 wait_until "a file $1 in the data directory" "$2" file_there
}
step_expect_file() {  # glob under the data directory
    compgen -G "$data/$1" >/dev/null || fail "no file $1 in the data directory"
}
step_expect_ini() {  # file section: exists, has [section], every line is blank, a comment, a section or key=value
    local file=$data/$1
    [[ -f $file ]] || fail "no file $1 in the data directory"
    grep -qx "\[$2\]" "$file" || fail "$1 has no [$2] section"
    if grep -vqE '^\s*$|^\s*[;#]|^\[[^]]+\]\s*$|^[^=]+=.*$' "$file"; then
        fail "$1 has lines that are not INI"
    fi
}
ini_value() {  # file key: the value of key in the file, or nothing
    sed -n "s/^[[:space:]]*$2[[:space:]]*=[[:space:]]*\(.*\)$/\1/p" "$data/$1" 2>/dev/null | head -n1
}
ini_has() { [[ -n $(ini_value "$file" "$key") ]]; }
step_wait_ini_key() {  # file key frames: the game writes the key within that many frames
    local file=$1 key=$2
    poll=0.05 wait_until "$1 with a key $2" "$3" ini_has
}
step_expect_ini_value() {  # file key value
    local v
    v=$(ini_value "$1" "$2")
    [[ $v == "$3" ]] || fail "$1: $2 is '$v', expected '$3'"
}
step_remember_ini() {  # file key: keeps the key's value for wait_ini_above
    remembered=$(ini_value "$1" "$2")
    [[ -n $remembered ]] || fail "$1 has no key $2 to remember"
}
ini_above() {
    local v
    v=$(ini_value "$file" "$key")
    [[ -n $v ]] && awk -v a="$v" -v b="$remembered" 'BEGIN { exit !(a > b) }'
}
step_wait_ini_above() {  # file key frames: the game writes a value above the remembered one
    local file=$1 key=$2
    poll=0.05 wait_until "$1 with $2 above $remembered" "$3" ini_above
}
step_ini_set() {  # file key value...: a hand-edited save, written before the game starts
    local file=$data/$1 key=$2
    shift 2
    mkdir -p "$(dirname "$file")"
    [[ -f $file ]] || printf '[Quorvex]\n' >"$file"
    sed -i "/^[[:space:]]*$key[[:space:]]*=/d" "$file"
    printf '%s = %s\n' "$key" "$*" >>"$file"
}
ini_is() { [[ $(ini_value "$file" "$key") == "$value" ]]; }
step_wait_ini_value() {  # file key value frames: the game writes that value within that many frames
    local file=$1 key=$2 value=$3
    poll=0.05 wait_until "$1 with $2 = $3" "$4" ini_is
}
step_board_start() {  # the score-board service on a free port; the game's board.ini from what it prints
    [[ -n $board && -x $board ]] || fail "board_start: no quorvex-board binary given"
    "$board" --port 0 --db "$tmp/board.db" >"$tmp/board.log" 2>&1 &
    board_pid=$!
    # No game runs yet: only the fail-safe bounds the service's start.
    poll=0.1 wait_until "the board listening" 1 board_listening
    mkdir -p "$home/.config/quorvex"
    sed -n '/^\[board\]/,/^board_tag_pacifism/p' "$tmp/board.log" >"$home/.config/quorvex/board.ini"
    grep -q '^board_endpoint' "$home/.config/quorvex/board.ini" || fail "the board printed no settings"
}
step_board_stop() {
    [[ -n $board_pid ]] || fail "board_stop: no board is running"
    kill "$board_pid"
    wait "$board_pid" 2>/dev/null || true
    board_pid=""
}
board_listening() {
    kill -0 "$board_pid" 2>/dev/null || { cat "$tmp/board.log" >&2; fail "the board did not start"; }
    grep -q "listening" "$tmp/board.log"
}
board_setting() { sed -n "s/^$1 *= *//p" "$home/.config/quorvex/board.ini"; }
board_holds() {  # (path, tag, hostport, text)
    local reply=""
    # Plain bash speaks enough HTTP: the game's own request, by hand.
    if exec 5<>"/dev/tcp/${hostport%:*}/${hostport#*:}"; then
        printf 'POST %s?tagid=%s&getscore=10 HTTP/1.0\r\nHost: %s\r\nContent-Length: 0\r\n\r\n' \
            "$path" "$tag" "$hostport" >&5
        reply=$(cat <&5)
        exec 5<&-
    fi
    grep -qF -- "$text" <<<"$reply"
}
step_expect_board() {  # mode text: within 300 of the game's frames the board's ten best of the mode hold the text
    local endpoint hostport path tag text=$2
    endpoint=$(board_setting board_endpoint)
    hostport=${endpoint#http://}
    path=/${hostport#*/}
    hostport=${hostport%%/*}
    tag=$(board_setting "board_tag_$1")
    poll=0.2 wait_until "the $1 board holding $2" 300 board_holds
}
step_expect_log() {  # text the game printed
    grep -qF -- "$*" "$tmp/game.log" || fail "the game did not print: $*"
}
step_expect_no_log() {  # text the game must not have printed
    ! grep -qF -- "$*" "$tmp/game.log" || fail "the game printed: $*"
}
step_signal() {  # NAME: send the running game a signal (HUP, QUIT, TERM, ...)
    running || fail "the game is not running"
    signalled_at=$EPOCHREALTIME
    kill -s "$1" "$game_pid"
}
step_wait_exit_within() {  # seconds code: the game quits that soon after the last signal
    local limit_ms=$(( ${1%.*} * 1000 )) took_ms
    # A sanitized build is several times slower by design, and checks for leaks at the end.
    [[ ${QUORVEX_E2E_NO_FRAME_BUDGET:-0} == 1 ]] && limit_ms=$(( limit_ms * 5 ))
    while running; do
        took_ms=$(( (${EPOCHREALTIME/./} - ${signalled_at/./}) / 1000 ))
        (( took_ms <= limit_ms )) || fail "the game did not quit within $1 seconds of the signal"
        sleep 0.05
    done
    took_ms=$(( (${EPOCHREALTIME/./} - ${signalled_at/./}) / 1000 ))
    echo "e2e: the game quit ${took_ms} ms after the signal"
    step_wait_exit "$2"
}
step_put() {  # FILE TEXT...: a regular file holding the text, under the data directory
    mkdir -p "$(dirname "$data/$1")"
    local file=$1
    shift
    printf '%s\n' "$*" >"$data/$file"
}
step_mkdir() {  # DIR: a directory under the data directory
    mkdir -p "$data/$1"
}
step_expect_fifo() {  # FILE: still a named pipe under the data directory
    [[ -p $data/$1 ]] || fail "$1 is no longer a named pipe"
}
step_fifo() {  # FILE: a named pipe in place of a file under the data directory
    mkdir -p "$(dirname "$data/$1")"
    rm -f "$data/$1"
    mkfifo "$data/$1"
}
step_lose_display() {  # the X server goes away under the game; only the last step of a flow
    kill -9 "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

line_no=0
while IFS= read -r line || [[ -n $line ]]; do
    line_no=$((line_no + 1))
    line=${line%%#*}
    read -r -a words <<<"$line"
    [[ ${#words[@]} -eq 0 ]] && continue
    cmd=${words[0]}
    declare -F "step_$cmd" >/dev/null || fail "$flow:$line_no: unknown step '$cmd'"
    read_progress
    echo "e2e: [frame $game_frame] $cmd ${words[*]:1}"
    "step_$cmd" "${words[@]:1}"
done <"$flow"

wait_shots
[[ -z $game_pid ]] || fail "the flow ended with the game still running (end it with wait_exit)"
echo "e2e: PASS"
