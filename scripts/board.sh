#!/usr/bin/env bash
# Installs, builds and starts the score-board service. Options go to quorvex-board, e.g.
#   scripts/board.sh                      this machine only, port 8787
#   scripts/board.sh --bind 0.0.0.0       for players on the local network
# The first start prints the lines for the game's ~/.config/quorvex/board.ini.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --board
exec build/server/quorvex-board "$@"
