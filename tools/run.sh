#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it: in a window when there is a display,
# otherwise headless, printing what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target ragfight
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/release/app/ragfight "$@"
else
  exec ./build/release/app/ragfight --headless --autoplay --seconds 60 "$@"
fi
