#!/usr/bin/env bash
# Installs, builds a release build and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/quorvex
