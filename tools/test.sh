#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (GL tests under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)
# A unity build compiles the shared headers once per batch of files: several times faster.
cmake --preset debug -DRAGFIGHT_WERROR=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build --preset debug -j "$jobs"
export RAGFIGHT_REQUIRE_GL=1
xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset debug -j "$jobs" --timeout 300
if [ -f tools/web/test.sh ]; then
  bash tools/web/test.sh
fi
