#!/usr/bin/env bash
# Builds the browser build and runs its browser tests in headless chromium.
# Screenshots and figures land in build/web-screenshots/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
log="$root/build/web-build.log"
mkdir -p "$root/build"
if ! { bash "$root/tools/web/setup.sh" && bash "$root/tools/web/build.sh"; } >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "web build failed (full log: $log)"
  exit 1
fi
cd "$root/tools/web"
rm -rf "$root/build/web-screenshots"
node --test --test-concurrency=2 --test-reporter=dot tests/
