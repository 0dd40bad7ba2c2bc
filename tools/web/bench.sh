#!/usr/bin/env bash
# The duel frame natively, in node, in headless chromium and on the page, side by side in one
# run (tools/web/bench_duel.mjs): builds the release bench program, the browser build and its
# bench program first. Usage: tools/web/bench.sh [runs per program]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
jobs="${RAGFIGHT_BENCH_JOBS:-3}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target ragfight_bench_duel_frames
bash tools/web/build.sh -j "$jobs"
cmake --build --preset web -j "$jobs" --target ragfight_bench_duel_frames
cd tools/web
node bench_duel.mjs "$@"
