#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own or beside it, or an
# outside library's header its layer may not use.
#
#   check_layers.sh [SRC [CMAKELISTS]]    (default: the tree's src/ and CMakeLists.txt)
#
# The layers and their order are the build's: every `quorvex_layer(<target> <folder> ...
# BELOW ...)` call in CMakeLists.txt names a folder below src/ and the layers it is built
# on. A file may include its own folder and the folders of every layer its layer is built
# on, directly or through others; a folder with several calls (the program's library and
# the program itself) may include what any of them is built on.
#
# Outside headers (in angle brackets): the C++ standard library's (a name with neither a
# dot nor a slash, such as <vector> or <cstdio>) everywhere, others only where
# `outside_allowed` lists them.
#
# With CHECK_LAYERS_SHOW=1 it also prints the folders each folder may include.
set -euo pipefail
here=$(dirname "$0")
src="${1:-$here/../src}"
cmake_lists="${2:-$(dirname "$src")/CMakeLists.txt}"

# The outside headers each folder may include, as shell patterns.
outside_allowed() {
    case "$1" in
        # The video writer's child process is started, watched and stopped here.
        platform/posix) echo 'SimpleIni.h fcntl.h sys/stat.h sys/file.h sys/mman.h dirent.h unistd.h spawn.h sys/wait.h signal.h sys/types.h' ;;
        # The screenshot's file is made exclusively, never over one that stands there.
        platform/sdl) echo 'SDL.h SDL_*.h fontconfig/*.h dlfcn.h fcntl.h unistd.h immintrin.h emmintrin.h' ;;
        platform/curl) echo 'curl/*.h' ;;
        platform/zlib) echo 'zlib.h' ;;
        # The worker's priority and the heap's trim; the cache's files go through the platform.
        audio) echo 'stk/*.h FLAC/*.h nettle/*.h sys/resource.h malloc.h' ;;
        shared) echo 'nlohmann/*.hpp' ;;
        # The command line's parser (glibc's); the frame stats read the process's own times.
        app) echo 'SDL.h SDL_*.h getopt.h sys/resource.h' ;;
        # quorvex-video, the one program that links FFmpeg: its encoders, its command line
        # (glibc's parser), its JSON line, the output's folder and its own lower priority.
        video) echo 'libavcodec/*.h libavformat/*.h libavutil/*.h libswscale/*.h libswresample/*.h nlohmann/*.hpp getopt.h unistd.h sys/stat.h sys/resource.h' ;;
        *) echo '' ;;
    esac
}

[[ -f $cmake_lists ]] || { echo "check_layers: no $cmake_lists to read the layers from"; exit 1; }

declare -A folder_of   # layer target -> its folder below src/
declare -A below_of    # layer target -> the targets after its BELOW (layers and others)
declare -A targets_of  # folder -> its layer targets
# Each call on one line, comments dropped.
while IFS= read -r call; do
    read -r -a words <<<"${call//[()]/ }"
    target=${words[1]:-}
    folder=${words[2]:-}
    if [[ -z $target || -z $folder ]]; then
        echo "check_layers: a quorvex_layer call without a target and a folder: $call"
        exit 1
    fi
    folder_of[$target]=$folder
    targets_of[$folder]="${targets_of[$folder]:-} $target"
    below=""
    in_below=0
    for w in "${words[@]:3}"; do
        case "$w" in
            BELOW) in_below=1 ;;
            PROGRAM | SOURCES | EXCLUDE) in_below=0 ;;
            *) ((in_below)) && below+=" $w" ;;
        esac
    done
    below_of[$target]=$below
done < <(sed 's/#.*//' "$cmake_lists" |
    awk '/^[[:space:]]*quorvex_layer[[:space:]]*\(/ { open = 1; line = "" }
         open { line = line " " $0; if (index($0, ")")) { print line; open = 0 } }')

if [[ ${#folder_of[@]} -eq 0 ]]; then
    echo "check_layers: $cmake_lists declares no layers (quorvex_layer calls)"
    exit 1
fi

# The folders a layer target may include: its own and, through every layer it is built on,
# theirs. Targets that are not layers (outside libraries) add nothing.
reach() {
    local target=$1 seen=$2 result w
    [[ " $seen " == *" $target "* ]] && { echo "check_layers: $target is built on itself" >&2; exit 1; }
    result=" ${folder_of[$target]} "
    for w in ${below_of[$target]}; do
        [[ -n ${folder_of[$w]+set} ]] || continue
        result+=" $(reach "$w" "$seen $target") "
    done
    echo "$result"
}
declare -A allowed_of  # folder -> the folders it may include
for folder in "${!targets_of[@]}"; do
    all=""
    for t in ${targets_of[$folder]}; do all+=" $(reach "$t" "") "; done
    allowed_of[$folder]=" $(tr ' ' '\n' <<<"$all" | sed '/^$/d' | sort -u | tr '\n' ' ') "
done

# The folder of a path below src/: the deepest layer folder that holds it.
folder_of_path() {
    local dir=${1%/*}
    [[ $dir == "$1" ]] && { echo ""; return; }
    while [[ -n $dir ]]; do
        [[ -n ${targets_of[$dir]+set} ]] && { echo "$dir"; return; }
        [[ $dir == */* ]] || break
        dir=${dir%/*}
    done
    echo "?${1%%/*}"
}

bad=0
while IFS= read -r -d '' file; do
    rel="${file#"$src"/}"
    from=$(folder_of_path "$rel")
    if [[ $from == \?* || -z $from ]]; then
        echo "$rel: its folder is in no layer (add a quorvex_layer call to $cmake_lists)"
        bad=1
        continue
    fi
    while IFS= read -r inc; do
        if [[ $inc != */* ]]; then
            # A bare name is a header beside the file.
            [[ -f $(dirname "$file")/$inc ]] && continue
            echo "$rel includes \"$inc\": no such header beside it (name its layer's folder)"
            bad=1
            continue
        fi
        to=$(folder_of_path "$inc")
        [[ $to == "$from" ]] && continue
        if [[ $to == \?* ]]; then
            echo "$rel includes \"$inc\": ${to#\?} is not a layer below $from"
            bad=1
        elif [[ ${allowed_of[$from]} != *" $to "* ]]; then
            echo "$rel includes \"$inc\": $to is not below $from"
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    allowed=$(outside_allowed "$from")
    while IFS= read -r inc; do
        [[ $inc != *.* && $inc != */* ]] && continue
        ok=0
        for pattern in $allowed; do
            # shellcheck disable=SC2053 # the pattern is meant to match
            [[ $inc == $pattern ]] && { ok=1; break; }
        done
        if ((!ok)); then
            echo "$rel includes <$inc>: not an outside header $from may use"
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [[ -n ${CHECK_LAYERS_SHOW:-} ]]; then
    for folder in "${!allowed_of[@]}"; do echo "$folder may include:${allowed_of[$folder]}"; done | sort
fi
if [[ $bad -ne 0 ]]; then
    echo "check_layers: includes that point up or sideways, or outside headers out of place (see above)"
    exit 1
fi
echo "check_layers: every include points down"
