#!/usr/bin/env bash
# Plays windowed --bench races again and again under xvfb-run, a few at once, for faults that show
# only now and then. Runs cycle through GameScene1-4 and quality tiers 1-4 (seed = run number). A
# run that fails keeps its folder: its log (line-buffered, so the last lines before a crash are
# there), the kernel's last fault lines, its core dump where the machine writes one into the working
# folder, and gdb's backtrace of every thread with the registers and the instructions at the faulting
# address.
#   scripts/race_loop.sh [RUNS] [AT_ONCE] [OUTDIR]     (default 32 runs, 2 at once, build/race-loop)
#   RACE_ARGS="--size 640x360" scripts/race_loop.sh    (options added to every race)
#   RACE_SCENE=GameScene3 RACE_TIER=1 RACE_SEED=1 ...  (the same race every time)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
runs=${1:-32}
atOnce=${2:-2}
out=$(realpath -m "${3:-build/race-loop}")
game=$(realpath build/release/redline)
mkdir -p "$out"
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
ulimit -c unlimited

race() {
  local i=$1
  local scene=${RACE_SCENE:-GameScene$(((i % 4) + 1))} tier=${RACE_TIER:-$(((i / 4) % 4 + 1))}
  local seed=${RACE_SEED:-$((i + 1))} dir="$out/run$i" start rc core
  rm -rf "$dir"
  mkdir -p "$dir/data"
  start=$(date +%s)
  # shellcheck disable=SC2086
  (cd "$dir" && xvfb-run -a -s "-screen 0 1280x720x24" stdbuf -oL -eL "$game" --scene "$scene" --autopilot \
    --seed "$seed" --frames 400 --bench --quality "$tier" --data-dir "$dir/data" ${RACE_ARGS:-} >"$dir/log.txt" 2>&1)
  rc=$?
  echo "run $i: $scene tier $tier seed $seed: exit $rc after $(($(date +%s) - start)) s"
  if [ $rc -eq 0 ]; then
    rm -rf "$dir"
    return
  fi
  # The kernel names the faulting thread, address, code address and CPU even without a core dump.
  dmesg 2>/dev/null | grep -E "segfault|general protection|traps:" | tail -5 >"$dir/kernel.txt"
  core=$(find "$dir" -maxdepth 1 -name 'core*' | head -1)
  if [ -n "$core" ]; then
    # shellcheck disable=SC2016
    gdb -batch -ex 'info threads' -ex 'thread apply all bt 20' -ex 'info registers' -ex 'x/16i $pc' \
      -ex 'info proc mappings' "$game" "$core" >"$dir/backtrace.txt" 2>&1
  fi
}

i=0
while [ $i -lt "$runs" ]; do
  for _ in $(seq 1 "$atOnce"); do
    [ $i -ge "$runs" ] && break
    race $i &
    i=$((i + 1))
  done
  wait
done | tee "$out/summary.txt"
crashed=$(grep -c -v ": exit 0 " "$out/summary.txt")
echo "$runs runs, $crashed failed (their folders are in $out)"
[ "$crashed" -eq 0 ]
