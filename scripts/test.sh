#!/usr/bin/env bash
# Installs, builds with warnings as errors and runs every test: unit, headless and the
# end-to-end run of the real game under Xvfb. Builds the benchmarks too (not run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test
scripts/check_layers.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Release -DQUORVEX_WERROR=ON -DQUORVEX_TESTS=ON -DQUORVEX_BENCH=ON
cmake --build build-test --parallel "$(nproc)"
cd build-test
ctest --output-on-failure --parallel "$(nproc)"
