#!/usr/bin/env bash
# Prepares this machine for the browser build: Debian's Emscripten, Chromium and
# Node, Bullet's Debian source package (compiled later inside the web build), and
# playwright-core for the browser tests. Safe to run again: each step skips what
# is already there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deps="$root/build/web-deps"
export DEBIAN_FRONTEND=noninteractive

updated=0
apt_update() {
  if [ "$updated" = 0 ]; then apt-get update -qq; updated=1; fi
}

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

packages=(emscripten chromium python3 xz-utils dpkg-dev)
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
# A Node that came from elsewhere (with its own npm) is fine; only install
# Debian's when there is none.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  apt_update
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# apt's source download needs deb-src entries; mirror the binary ones.
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/ragfight-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  updated=0
fi

# Bullet's Debian source, unpacked with Debian's patches applied, into
# build/web-deps/bullet (never committed). The web build compiles it.
if [ ! -f "$deps/bullet/src/btBulletDynamicsCommon.h" ]; then
  apt_update
  mkdir -p "$deps/download"
  rm -rf "$deps/bullet"
  (cd "$deps/download" && apt-get source --download-only -qq bullet)
  dsc="$(ls -1 "$deps"/download/bullet_*.dsc | sort | tail -n 1)"
  (cd "$deps/download" && rm -rf unpacked && dpkg-source -x "$dsc" unpacked >/dev/null)
  mv "$deps/download/unpacked" "$deps/bullet"
fi

# playwright-core drives Debian's chromium; node_modules stays uncommitted.
if [ ! -d "$root/tools/web/node_modules/playwright-core" ]; then
  (cd "$root/tools/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Debian's Emscripten ships its system libraries prebuilt in a frozen cache
# (/usr/share/emscripten/cache), which covers WebGL 2, OpenAL, GLFW and the
# file system, so the build needs no writable cache of its own.
echo "web setup done: emcc $(emcc --version 2>/dev/null | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n 1), chromium at $(command -v chromium)"
