#!/usr/bin/env bash
# Installs, builds a release build in build/ and starts the game (build/quorvex), handing
# it this script's arguments: ./scripts/play.sh --frame-stats
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/quorvex "$@"
