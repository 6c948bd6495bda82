#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang-14 and runs each one for SECONDS (default 60)
# from a scratch copy of its corpus; fails when a target does not build or finds a crash, a leak,
# a hang or undefined behaviour. Findings are kept in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREDLINE_FUZZ=ON -DREDLINE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j "$jobs"

export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
status=0
for target in scene_loader_fuzz game_scene_fuzz circuit_fuzz store_fuzz; do
  name=${target%_fuzz}
  work=build-fuzz/corpus/$name
  findings=build-fuzz/findings/$name
  rm -rf "$work" && mkdir -p "$work" "$findings"
  cp -r "tests/fuzz/corpus/$name/." "$work/"
  echo "fuzz: $target for ${seconds}s"
  if ! "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" > "build-fuzz/$name.log" 2>&1; then
    echo "fuzz: $target found a fault (build-fuzz/$name.log, $findings/):"
    tail -40 "build-fuzz/$name.log"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|DONE" "build-fuzz/$name.log" | tail -2 || true
done
exit $status
