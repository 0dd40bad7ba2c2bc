#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game need; with
# `fuzz`, also what tools/fuzz.sh needs (clang and its libFuzzer).
# Safe to run again: apt skips what is already there.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libbullet-dev libglfw3-dev libopenal-dev libpng-dev libfreetype-dev nlohmann-json3-dev libglm-dev
  libgl-dev libgles-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sox
  dpkg-dev file
)
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
