#!/usr/bin/env bash
# Installs what Redline needs, builds the release configuration and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release
cmake --build --preset release --target redline
exec ./build/release/redline "$@"
