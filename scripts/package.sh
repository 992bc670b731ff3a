#!/usr/bin/env bash
# Installs what building needs, builds a release build and makes the Debian packages in
# build-package/: quorvex_VERSION_ARCH.deb (and quorvex-board_... for the service,
# quorvex-video_... for the video writer, which alone links FFmpeg).
# Install with: sudo apt install ./build-package/quorvex_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packaging
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF
cmake --build build-package --parallel "$(nproc)"
(cd build-package && cpack -G DEB)
ls -1 build-package/*.deb
