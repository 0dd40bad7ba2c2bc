#!/usr/bin/env bash
# Prepares this machine for the browser build: Debian's Emscripten, Chromium and
# Node, the Debian source packages of Bullet, zlib, libpng and FreeType (compiled
# later inside the web build), and playwright-core for the browser tests. Safe to
# run again: each step skips what is already there.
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

# Debian's source packages of what the browser build compiles itself (Bullet; zlib,
# libpng and FreeType for pictures and fonts), unpacked with Debian's patches
# applied into build/web-deps/<name> (never committed). The web build compiles them.
fetch_source() {  # <folder> <source package> <file that shows it is unpacked>
  local folder="$1" package="$2" marker="$3"
  if [ -f "$deps/$folder/$marker" ]; then return; fi
  apt_update
  mkdir -p "$deps/download/$folder"
  rm -rf "$deps/$folder"
  # Newest first; a version a mirror lists but no longer serves gives way to the one before.
  local version fetched=0
  for version in $(apt-cache showsrc "$package" | awk '/^Version:/ {print $2}' | sort -V -r -u); do
    if (cd "$deps/download/$folder" && apt-get source --download-only -qq "$package=$version"); then
      fetched=1
      break
    fi
  done
  if [ "$fetched" = 0 ]; then echo "cannot fetch the source of $package" >&2; exit 1; fi
  local dsc="$deps/download/$folder/${package}_${version#*:}.dsc"
  (cd "$deps/download/$folder" && rm -rf unpacked && dpkg-source -x "$dsc" unpacked >/dev/null)
  mv "$deps/download/$folder/unpacked" "$deps/$folder"
}
fetch_source bullet bullet src/btBulletDynamicsCommon.h
fetch_source zlib zlib zlib.h
fetch_source libpng libpng1.6 png.h
fetch_source freetype freetype include/freetype/freetype.h

# playwright-core drives Debian's chromium; node_modules stays uncommitted.
if [ ! -d "$root/tools/web/node_modules/playwright-core" ]; then
  (cd "$root/tools/web" && npm ci --no-audit --no-fund --loglevel=error)
fi

# Debian's Emscripten ships its system libraries prebuilt in a frozen cache
# (/usr/share/emscripten/cache), which covers WebGL 2, OpenAL, GLFW and the
# file system, so the build needs no writable cache of its own.
echo "web setup done: emcc $(emcc --version 2>/dev/null | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n 1), chromium at $(command -v chromium)"
