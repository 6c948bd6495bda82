#!/usr/bin/env bash
# Installs what Redline needs, builds everything and runs every test through ctest.
# Tests that draw run under a virtual X server started here, so no display is needed.
#   scripts/test.sh            release build
#   scripts/test.sh --sanitize debug build with AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
[ "${1:-}" = "--sanitize" ] && preset=debug
./scripts/setup.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset"
fi
exec ctest --preset "$preset"
