#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*.cpp) with clang, AddressSanitizer and UBSan in
# build-fuzz/, and runs each for a fixed time, as many at once as there are cores.
#
#   scripts/fuzz.sh                 every target for 60 seconds (what CI runs)
#   scripts/fuzz.sh 3600            every target for an hour
#   scripts/fuzz.sh 0 savefile_load one target until it finds something or is stopped
#
# Each target starts from its seed corpus in fuzz/corpus/<name>/ and keeps what it finds
# in build-fuzz/corpus/<name>/, so a later run goes on from there. A crash leaves its input
# in build-fuzz/artifacts/<name>/ and makes the script fail; rerun one input with
#   build-fuzz/fuzz/<name> build-fuzz/artifacts/<name>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
# Stacks with names and lines.
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} && -x /usr/bin/llvm-symbolizer-14 ]]; then
    export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
fi

seconds=${1:-60}
shift || true
jobs=${QUORVEX_FUZZ_JOBS:-$(nproc)}

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
      -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVEX_FUZZ=ON -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF >/dev/null

if (($#)); then
    targets=("$@")
else
    targets=()
    for f in fuzz/*.cpp; do
        [[ -e $f ]] && targets+=("$(basename "$f" .cpp)")
    done
fi
((${#targets[@]})) || { echo "fuzz: no targets in fuzz/"; exit 0; }
mkdir -p build-fuzz/logs
if ! cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}" >build-fuzz/logs/build.log 2>&1; then
    tail -n 40 build-fuzz/logs/build.log
    exit 1
fi

run_one() {  # name: runs it, prints one line of figures, fails on a finding
    local name=$1 bin=build-fuzz/fuzz/$1 log=build-fuzz/logs/$1.log
    local corpus=build-fuzz/corpus/$1 artifacts=build-fuzz/artifacts/$1/
    mkdir -p "$corpus" "$artifacts" build-fuzz/logs
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1
                -artifact_prefix="$artifacts")
    [[ -f fuzz/$name.dict ]] && args+=(-dict="fuzz/$name.dict")
    local seeds=()
    [[ -d fuzz/corpus/$name ]] && seeds+=("fuzz/corpus/$name")
    local rc=0
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        "$bin" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || rc=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    if ((rc)); then
        echo "fuzz: $name FAILED after ${runs:-?} runs (exit $rc); see $log"
        grep -m5 -E 'ERROR|SUMMARY|runtime error' "$log" || tail -n 20 "$log"
        return 1
    fi
    echo "fuzz: $name: ${runs:-?} runs in ${seconds}s, corpus $(find "$corpus" -type f | wc -l) inputs"
}

failed=0
pids=()
names=()
for name in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do sleep 1; done
    run_one "$name" &
    pids+=($!)
    names+=("$name")
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
done
exit $failed
