#!/usr/bin/env bash
# Installs every Debian package Redline builds, tests or runs with. Safe to run again.
# Works as root, or as a normal user through sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config git
  libfilament-dev libfilament-tools libimgui-dev
  libsdl2-dev libbullet-dev libopenal-dev libsqlite3-dev
  nlohmann-json3-dev libglm-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils fonts-dejavu-core
  clang-14 libfuzzer-14-dev clang-format
  openbox  # a window manager inside xvfb, to try full screen (F11) by hand
  gdb      # scripts/race_loop.sh reads the core dump of a crashed race
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
