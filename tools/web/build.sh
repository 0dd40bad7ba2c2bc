#!/usr/bin/env bash
# Configures and builds the browser build into build/web: the page's program
# (target ragfight_web_game) and what it links, with the page, in
# build/web/site/. Uses the `web` preset once CMakePresets.json has it, and the
# same settings spelled out until then. Extra arguments go to the build, e.g.
# tools/web/build.sh -j2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
if [ ! -f build/web-deps/bullet/src/btBulletDynamicsCommon.h ] || ! command -v emcc >/dev/null; then
  bash tools/web/setup.sh
fi
if cmake --list-presets 2>/dev/null | grep -q '"web"'; then
  cmake --preset web >/dev/null
  cmake --build --preset web --target ragfight_web_game "$@"
else
  cmake -S . -B build/web -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_BUILD_TYPE=Release -DRAGFIGHT_TESTS=OFF -DRAGFIGHT_BENCH=OFF \
    -DCMAKE_PROJECT_INCLUDE="$root/cmake/WebPlatform.cmake" >/dev/null
  cmake --build build/web --target ragfight_web_game "$@"
fi
