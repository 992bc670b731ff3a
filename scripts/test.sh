#!/usr/bin/env bash
# Installs, builds with warnings as errors and runs every test: unit, headless and the
# end-to-end run of the real game under Xvfb. Builds the benchmarks too (not run).
# Then the same suite under AddressSanitizer and UBSan (scripts/sanitize.sh) and every
# fuzz target for a minute (scripts/fuzz.sh; QUORVEX_FUZZ_SECONDS changes the minute).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
scripts/check_layers.sh
stage_start=$SECONDS
stage_done() { echo "test: stage $1 took $((SECONDS - stage_start)) s"; stage_start=$SECONDS; }
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DQUORVEX_WERROR=ON -DQUORVEX_TESTS=ON -DQUORVEX_BENCH=ON
cmake --build build-test --parallel "$(nproc)"
# The end-to-end runs drive real windows and wait on the game's frames: one at a time, after
# the rest, so that their games and X servers do not slow the other tests, nor each other.
(cd build-test && ctest --output-on-failure --parallel "$(nproc)" -E '^end_to_end' &&
                  ctest --output-on-failure -R '^end_to_end')
stage_done build-test
scripts/sanitize.sh
stage_done build-asan
scripts/fuzz.sh "${QUORVEX_FUZZ_SECONDS:-60}"
stage_done fuzz
