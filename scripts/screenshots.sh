#!/usr/bin/env bash
# Takes a screenshot of every menu screen, panel and overlay, of each circuit at its start, mid-race
# and results, and of quick play: the scripts in tests/playthrough/screens/ played in a window under
# xvfb-run, each from a fresh store, side by side (about ten minutes of real time).
#   scripts/screenshots.sh [OUTDIR]      (default build/screens; the PNGs and each run's log)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screens}")
game=$(realpath build/release/redline)
mkdir -p "$out"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
pids=()
for script in tests/playthrough/screens/*.txt; do
  name=$(basename "$script" .txt)
  steps=$(realpath "$script")
  rm -rf "$out/$name-data"
  (cd "$out" && xvfb-run -a -s "-screen 0 1280x720x24" "$game" --autopilot --seed 1 \
    --script "$steps" --data-dir "$out/$name-data" >"$out/$name.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
grep -h "^Script " "$out"/*.log || true
ls "$out"/*.png | wc -l | xargs echo "screenshots:"
exit $status
