#!/usr/bin/env bash
# Installs what the game needs from Debian and builds a release build in build/.
#   scripts/setup.sh          the game's packages, then the build
#   scripts/setup.sh --test   also the packages the tests need (no build: test.sh builds)
#   scripts/setup.sh --packaging   also what making the Debian packages needs (no build)
#   scripts/setup.sh --board  the game's packages, then the score-board service instead
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config
          libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
          libsimpleini-dev libicu-dev nlohmann-json3-dev libcurl4-openssl-dev
          libfontconfig-dev fonts-dejavu-core scdoc libstk-dev libflac-dev nettle-dev
          libmicrohttpd-dev libsqlite3-dev libpq-dev librsvg2-bin zlib1g-dev
          libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
               xvfb xdotool x11-apps x11-utils imagemagick libx11-dev
               dpkg-dev appstream desktop-file-utils lintian ffmpeg
               libcpp-httplib-dev openssl postgresql chromium libxml2-dev
               clang-14 libclang-rt-14-dev libfuzzer-14-dev llvm-14)
packaging_packages=(dpkg-dev lintian)

mode=${1:-}
[[ $mode == --test ]] && packages+=("${test_packages[@]}")
[[ $mode == --packaging ]] && packages+=("${packaging_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup: no sudo here; as root, run: apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

[[ $mode == --test || $mode == --packaging ]] && exit 0
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF
# The game, the service, the manual pages and the icons: all that `cmake --install build`
# installs (the tests and benchmarks are off).
target=all
[[ $mode == --board ]] && target=quorvex-board
cmake --build build --parallel "$(nproc)" --target "$target"
