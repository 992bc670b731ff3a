#!/usr/bin/env bash
# The whole test suite and the end-to-end runs, built with clang, AddressSanitizer and
# UBSan in build-asan/. Any error a sanitizer finds fails the test it happens in.
#
#   scripts/sanitize.sh                         as CI runs it
#   QUORVEX_SOAK_FRAMES=1000000 scripts/sanitize.sh -R Soak    the million-frame soak
#   scripts/sanitize.sh -R SaveFile             any ctest arguments narrow the run
set -euo pipefail
cd "$(dirname "$0")/.."
# Stacks with names and lines.
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} && -x /usr/bin/llvm-symbolizer-14 ]]; then
    export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
fi
root=$PWD

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
      -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVEX_SANITIZE=ON -DQUORVEX_TESTS=ON -DQUORVEX_BENCH=OFF >/dev/null
mkdir -p build-asan/logs
if ! cmake --build build-asan --parallel "$(nproc)" >build-asan/logs/build.log 2>&1; then
    tail -n 40 build-asan/logs/build.log
    exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
# SDL unloads the GL driver when it quits; its leaks would then show without a library
# name to suppress them by. Loading it with the game keeps it there to the end.
preload=()
for lib in libGL.so.1 libGLX_mesa.so.0; do
    ldconfig -p | grep -q "$lib" && preload+=("$lib")
done
for dri in /usr/lib/*/dri/swrast_dri.so; do
    [[ -e $dri ]] && preload+=("$dri")
done
export QUORVEX_E2E_PRELOAD="${preload[*]}"
# The sanitized game takes several times a frame's processor time by design.
export QUORVEX_E2E_NO_FRAME_BUDGET=1
export QUORVEX_SOAK_FRAMES=${QUORVEX_SOAK_FRAMES:-300000}

cd build-asan
if (($#)); then
    ctest --output-on-failure --parallel "$(nproc)" "$@"
    exit
fi
# The end-to-end runs drive a real window, and the sanitized game is a few times slower than
# the release build: one at a time, after the rest. The sound check waits
# for music that the sanitized synthesis makes too slowly on a small machine, and the
# replay flow plays a whole two-minute Rush run and its playback, which the sanitized game
# plays several times slower on a small machine; the release stage runs both, and the
# sanitized unit tests play the same runs headless.
# The video program's shell test renders a whole Rush run before it interrupts one; the
# sanitized build takes longer than its time for that, and the release stage runs it.
ctest --output-on-failure --parallel "$(nproc)" -E '^(end_to_end|video_command_line$)'
ctest --output-on-failure -R '^end_to_end' -E '^end_to_end_(audio|replay)$'
