#!/usr/bin/env bash
# quorvex-video as a shell runs it: a progress bar on a terminal and none in a pipe; Ctrl+C
# during a run ends it with 130 and leaves no video, whole or half, in the folder.
#
#   video_cli.sh <quorvex-video> <rush replay>
set -uo pipefail
prog=$1
replay=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "video cli: FAIL: $*" >&2; exit 1; }

# Standing still for 40 frames, with a walk a real ship makes from 1, 1: every coin heads,
# so the first counter goes 2, 1, 2, 1 and the second one up by one.
for i in $(seq 1 40); do printf '0\n0\n0\n%d\n%d\n' $((i % 2 ? 2 : 1)) $((i + 1)); done >"$tmp/still.txt"

# In a pipe: the JSON line on standard output, nothing at all on standard error.
"$prog" --replay "$tmp/still.txt" --mode rush --out "$tmp/pipe.webm" --size 320x180 >"$tmp/out" 2>"$tmp/err" \
    || fail "a short clip exits $?"
[[ -s $tmp/err ]] && fail "standard error is not a terminal, yet it got: $(cat "$tmp/err")"
grep -q '"video":"'"$tmp"'/pipe.webm"}$' "$tmp/out" || fail "no JSON line naming the video: $(cat "$tmp/out")"

# On a terminal (script(1) gives it one): the bar, and the JSON line still.
if command -v script >/dev/null 2>&1; then
    script -qec "'$prog' --replay '$tmp/still.txt' --mode rush --out '$tmp/tty.webm' --size 320x180" /dev/null \
        >"$tmp/tty" || fail "the clip on a terminal exits $?"
    grep -q '100%  41/41 frames' "$tmp/tty" || fail "no progress bar on a terminal: $(cat "$tmp/tty")"
    grep -q '"video":' "$tmp/tty" || fail "no JSON line on a terminal"
fi

# Ctrl+C once the video is under way (its hidden file beside the output is there).
rm -f "$tmp"/*.webm
"$prog" --replay "$replay" --mode rush --out "$tmp/cut.webm" >"$tmp/out" 2>"$tmp/err" &
pid=$!
for _ in $(seq 1 600); do
    compgen -G "$tmp/.cut.webm.*.part" >/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
compgen -G "$tmp/.cut.webm.*.part" >/dev/null || fail "the video was never begun"
kill -INT "$pid"
wait "$pid"
code=$?
[[ $code -eq 130 ]] || fail "interrupted, it exits $code: $(cat "$tmp/err")"
[[ -s $tmp/out ]] && fail "interrupted, it still printed $(cat "$tmp/out")"
left=$(find "$tmp" -name '*.webm*' | wc -l)
[[ $left -eq 0 ]] || fail "interrupted, it left $(find "$tmp" -name '*.webm*')"
echo "video cli: progress on terminals only, and an interrupted run leaves nothing"
