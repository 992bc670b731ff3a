#!/usr/bin/env bash
# End to end: the real game in a real X window (Xvfb), driven by real key and mouse events,
# with a fresh home and data directory. What to do and what to check is read, one step a
# line, from a flow file; see flow.txt for the steps there are.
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
    if [[ -s $tmp/game.log ]]; then
        echo "--- game output" >&2
        cat "$tmp/game.log" >&2
    fi
    exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts clients.
# A white root makes the game's window stand out in the screenshots.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -wr 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $tmp/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$tmp/xvfb.log" >&2; fail "Xvfb did not start"; }
    sleep 0.1
done
[[ -s $tmp/display ]] || fail "Xvfb did not report a display"
export DISPLAY=":$(head -n1 "$tmp/display")"

home=$tmp/home
data=$home/.local/share
mkdir -p "$data"
win=""
exit_code=""
log_mark=0

step_start() {  # the game, with the same home and data directory as any run before
    [[ -z $game_pid ]] || fail "start: the game is still running"
    log_mark=$(wc -l <"$tmp/game.log" 2>/dev/null || echo 0)
    # The sanitizer build keeps the GL driver loaded to the end (scripts/sanitize.sh).
    local preload=()
    [[ -n ${QUORVEX_E2E_PRELOAD:-} ]] && preload=(env "LD_PRELOAD=$QUORVEX_E2E_PRELOAD")
    # Variables a step_start_env sets over these; {data} in them is the data directory.
    local extra=("${@//\{data\}/$data}")
    # The game reports its own frame timing when it ends (checked by wait_exit).
    HOME=$home XDG_DATA_HOME=$data XDG_CONFIG_HOME=$home/.config QUORVEX_FRAME_STATS=1 "${preload[@]}" \
        env "${extra[@]}" "$bin" >>"$tmp/game.log" 2>&1 &
    game_pid=$!
    win=""
}
step_start_env() { step_start "$@"; }  # [-u VAR]... VAR=VALUE...: the game with these unset or set
need_window() { [[ -n $win ]] || fail "no window yet (a 'window' step must come first)"; }
running() { kill -0 "$game_pid" 2>/dev/null; }

step_window() {
    win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quorvex$' | head -n1) || true
    [[ -n $win ]] || fail "the game's window did not appear"
    # No window manager here: give the window the keyboard ourselves.
    xdotool mousemove --window "$win" 5 5
    xdotool windowfocus --sync "$win"
}
step_expect_window() {  # WxH, within a few seconds (a slow machine resizes late)
    need_window
    local size
    for _ in $(seq 50); do
        size=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
        [[ $size == "$1" ]] && return 0
        sleep 0.1
    done
    fail "window is $size, expected $1"
}
step_key() { need_window; running || fail "game ended before key $*"; xdotool key --delay 60 "$@"; }
step_type() {  # text: typed as a player would, one character at a time
    need_window
    running || fail "game ended before typing $*"
    xdotool type --delay 60 "$*"
}
step_hold() {  # key seconds
    need_window
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
step_click() {  # x y, in window pixels
    need_window
    xdotool mousemove --window "$win" "$1" "$2" click 1
}
step_sleep() { sleep "$1"; }
step_shot() {  # name
    local file=$out/e2e-$1.png
    import -window root "$file" || fail "screenshot $1 failed"
    [[ -s $file ]] || fail "screenshot $1 is empty"
    echo "e2e: screenshot $file"
}
step_expect_differs() {  # shot shot: the two screenshots are not the same picture
    local a=$out/e2e-$1.png b=$out/e2e-$2.png n
    n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    [[ $n =~ ^[0-9.e+]+$ ]] || fail "cannot compare $1 and $2: $n"
    [[ $n != 0 ]] || fail "screenshots $1 and $2 are the same"
}
step_expect_same_text() {  # shot shot WxH+X+Y: the white text in that part of both screenshots is the same
    # Only the brightest pixels count, so the swaying field behind the text does not; a
    # few stars as bright as the text may drift through.
    local a=$tmp/crop-a.png b=$tmp/crop-b.png n
    convert "$out/e2e-$1.png" -crop "$3" +repage -colorspace gray -threshold 92% "$a" || fail "cannot crop $1"
    convert "$out/e2e-$2.png" -crop "$3" +repage -colorspace gray -threshold 92% "$b" || fail "cannot crop $2"
    n=$(compare -metric AE "$a" "$b" null: 2>&1 || true)
    [[ $n =~ ^[0-9.e+]+$ ]] || fail "cannot compare $1 and $2 at $3: $n"
    (( ${n%.*} <= 40 )) || fail "the text of $1 and $2 differs at $3 ($n pixels)"
}
step_sweep() {  # seconds key hold key hold ...: holds each key in turn, round and round
    need_window
    local until=$((SECONDS + ${1%.*})) k
    shift
    while ((SECONDS < until)); do
        for ((k = 1; k < $#; k += 2)); do
            running || fail "the game ended during the sweep"
            step_hold "${!k}" "${@:k+1:1}"
        done
    done
}
white_text() {  # shot WxH+X+Y file: the brightest pixels of that part of the screenshot
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 92% "$3" || fail "cannot crop $1"
}
white_pixels() {  # file: how many white pixels the cropped text has
    convert "$1" -format '%[fx:int(mean*w*h+0.5)]' info: || fail "cannot count the pixels of $1"
}
step_wait_still_text() {  # name WxH+X+Y seconds: text appears there and stops changing (a tally
    # that has counted up to its end); the last screenshot is kept as the named shot
    local prev=$tmp/still-prev.png cur=$tmp/still-cur.png shot=$tmp/still.png n
    for _ in $(seq $(( ${3%.*} * 2 ))); do
        import -window root "$shot" || fail "screenshot failed"
        white_text "$shot" "$2" "$cur"
        if [[ -f $prev ]] && (( $(white_pixels "$cur") > 100 )); then
            n=$(compare -metric AE "$prev" "$cur" null: 2>&1 || true)
            if [[ $n =~ ^[0-9.e+]+$ ]] && (( ${n%.*} == 0 )); then
                cp "$shot" "$out/e2e-$1.png"
                echo "e2e: screenshot $out/e2e-$1.png"
                rm -f "$prev"
                return 0
            fi
        fi
        mv "$cur" "$prev"
        sleep 0.5
    done
    fail "no still text at $2 within $3 seconds"
}
step_wait_text_of() {  # shot name WxH+X+Y seconds: that part of the screen comes to show the
    # same text as the earlier shot; the matching screenshot is kept under the new name
    local want=$tmp/want.png cur=$tmp/cur.png shot=$tmp/now.png n
    white_text "$out/e2e-$1.png" "$3" "$want"
    for _ in $(seq $(( ${4%.*} * 2 ))); do
        running || fail "the game ended while waiting for the text of $1"
        import -window root "$shot" || fail "screenshot failed"
        white_text "$shot" "$3" "$cur"
        n=$(compare -metric AE "$want" "$cur" null: 2>&1 || true)
        if [[ $n =~ ^[0-9.e+]+$ ]] && (( ${n%.*} <= 40 )); then
            cp "$shot" "$out/e2e-$2.png"
            echo "e2e: screenshot $out/e2e-$2.png"
            return 0
        fi
        sleep 0.5
    done
    cp "$shot" "$out/e2e-$2.png"
    fail "the text at $3 never came to match $1 within $4 seconds (last: $out/e2e-$2.png)"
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
step_wait_exit() {  # code
    for _ in $(seq 100); do
        running || break
        sleep 0.1
    done
    running && fail "the game did not quit"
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
step_wait_file() {  # glob seconds: a file appears under the data directory within that time
    for _ in $(seq $(( ${2%.*} * 10 ))); do
        compgen -G "$data/$1" >/dev/null && return 0
        running || fail "the game ended while waiting for $1"
        sleep 0.1
    done
    fail "no file $1 in the data directory after $2 seconds"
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
step_wait_ini_key() {  # file key seconds: the game writes the key within that time
    local tries=$(( ${3%.*} * 10 ))
    for _ in $(seq "$tries"); do
        [[ -n $(ini_value "$1" "$2") ]] && return 0
        running || fail "the game ended while waiting for $2"
        sleep 0.1
    done
    fail "$1 has no key $2 after $3 seconds"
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
step_wait_ini_above() {  # file key seconds: the game writes a value above the remembered one
    local tries=$(( ${3%.*} * 10 )) v
    for _ in $(seq "$tries"); do
        v=$(ini_value "$1" "$2")
        [[ -n $v ]] && awk -v a="$v" -v b="$remembered" 'BEGIN { exit !(a > b) }' && return 0
        running || fail "the game ended while waiting for $2 above $remembered"
        sleep 0.1
    done
    fail "$1: $2 is '$v' after $3 seconds, not above $remembered"
}
step_ini_set() {  # file key value...: a hand-edited save, written before the game starts
    local file=$data/$1 key=$2
    shift 2
    mkdir -p "$(dirname "$file")"
    [[ -f $file ]] || printf '[Quorvex]\n' >"$file"
    sed -i "/^[[:space:]]*$key[[:space:]]*=/d" "$file"
    printf '%s = %s\n' "$key" "$*" >>"$file"
}
step_wait_ini_value() {  # file key value seconds: the game writes that value within that time
    local tries=$(( ${4%.*} * 10 ))
    for _ in $(seq "$tries"); do
        [[ $(ini_value "$1" "$2") == "$3" ]] && return 0
        sleep 0.1
    done
    fail "$1: $2 is not $3 after $4 seconds"
}
step_board_start() {  # the score-board service on a free port; the game's board.ini from what it prints
    [[ -n $board && -x $board ]] || fail "board_start: no quorvex-board binary given"
    "$board" --port 0 --db "$tmp/board.db" >"$tmp/board.log" 2>&1 &
    board_pid=$!
    for _ in $(seq 100); do
        grep -q "listening" "$tmp/board.log" && break
        sleep 0.1
    done
    grep -q "listening" "$tmp/board.log" || fail "the board did not start"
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
board_setting() { sed -n "s/^$1 *= *//p" "$home/.config/quorvex/board.ini"; }
step_expect_board() {  # mode text: within a few seconds the board's ten best of the mode hold the text
    local endpoint hostport path tag reply=""
    endpoint=$(board_setting board_endpoint)
    hostport=${endpoint#http://}
    path=/${hostport#*/}
    hostport=${hostport%%/*}
    tag=$(board_setting "board_tag_$1")
    for _ in $(seq 30); do
        # Plain bash speaks enough HTTP: the game's own request, by hand.
        if exec 5<>"/dev/tcp/${hostport%:*}/${hostport#*:}"; then
            printf 'POST %s?tagid=%s&getscore=10 HTTP/1.0\r\nHost: %s\r\nContent-Length: 0\r\n\r\n' \
                "$path" "$tag" "$hostport" >&5
            reply=$(cat <&5)
            exec 5<&-
        fi
        grep -qF -- "$2" <<<"$reply" && return 0
        sleep 0.2
    done
    fail "the $1 board does not hold $2"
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
    echo "e2e: $cmd ${words[*]:1}"
    "step_$cmd" "${words[@]:1}"
done <"$flow"

[[ -z $game_pid ]] || fail "the flow ended with the game still running (end it with wait_exit)"
echo "e2e: PASS"
