#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own or beside it. The
# layers, lowest first (a file may include its own layer and those listed before it):
#   platform (the interfaces)  <  platform/posix, platform/sdl, platform/curl (the backends)  <  core
#   <  art, audio (content made by code)  <  shared  <  arena  <  modes  <  records
#   <  frontend  <  app  <  video (quorvex-video, the one program that links FFmpeg)
# The build links the libraries in the same order (CMakeLists.txt).
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"

rank() {
    case "$1" in
        platform) echo 0 ;;
        platform/posix | platform/sdl | platform/curl) echo 1 ;;
        core) echo 2 ;;
        art | audio) echo 3 ;;
        shared) echo 4 ;;
        arena) echo 5 ;;
        modes) echo 6 ;;
        records) echo 7 ;;
        frontend) echo 8 ;;
        app) echo 9 ;;
        video) echo 10 ;;
        *) echo -1 ;;
    esac
}

# The layer of a path below src/: its folder, the platform's backends told apart.
layer_of() {
    case "$1" in
        platform/posix/*) echo platform/posix ;;
        platform/sdl/*) echo platform/sdl ;;
        platform/curl/*) echo platform/curl ;;
        */*) echo "${1%%/*}" ;;
        *) echo "" ;;
    esac
}

bad=0
while IFS= read -r -d '' file; do
    rel="${file#"$src"/}"
    from=$(layer_of "$rel")
    from_rank=$(rank "$from")
    if [ "$from_rank" -lt 0 ]; then
        echo "$rel: the folder $from is in no layer (add it to scripts/check_layers.sh)"
        bad=1
        continue
    fi
    while IFS= read -r inc; do
        to=$(layer_of "$inc")
        [ -z "$to" ] && continue
        [ "$to" = "$from" ] && continue
        to_rank=$(rank "$to")
        if [ "$to_rank" -lt 0 ] || [ "$to_rank" -ge "$from_rank" ]; then
            echo "$rel includes $inc: $to is not below $from"
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$bad" -ne 0 ]; then
    echo "check_layers: includes that point up or sideways (see above)"
    exit 1
fi
echo "check_layers: every include points down"
