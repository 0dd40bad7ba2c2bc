#!/usr/bin/env bash
# Installs what is missing, builds the release game into a Debian package
# (build/package/ragfight_<version>_<arch>.deb) and installs it with apt; `--no-install` only
# builds it. Remove it again with `apt remove ragfight`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
# A folder of its own, without tests or benchmarks: the package holds only the game.
cmake --preset release -B build/package -DRAGFIGHT_TESTS=OFF -DRAGFIGHT_BENCH=OFF >/dev/null
cmake --build build/package -j "$(nproc)"
rm -f build/package/ragfight_*.deb
(cd build/package && cpack -G DEB >/dev/null)
debs=(build/package/ragfight_*.deb)
echo "Built ${debs[0]}"
if [ "${1:-}" != --no-install ]; then
  apt-get install -y "./${debs[0]}"
fi
