#!/usr/bin/env bash
# Configures and builds the browser build into build/web: the page's program
# (target ragfight_web_game) and what it links, with the page, in
# build/web/site/, with the `web` preset. Extra arguments go to the build, e.g.
# tools/web/build.sh -j2.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
export NODE_PATH=/usr/share/nodejs
for marker in bullet/src/btBulletDynamicsCommon.h zlib/zlib.h libpng/png.h freetype/include/freetype/freetype.h; do
  if [ ! -f "build/web-deps/$marker" ] || ! command -v emcc >/dev/null; then
    bash tools/web/setup.sh
    break
  fi
done
cmake --preset web >/dev/null
cmake --build --preset web --target ragfight_web_game "$@"
