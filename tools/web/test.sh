#!/usr/bin/env bash
# Builds the browser build and runs its browser tests in headless chromium.
# Screenshots and figures land in build/web-screenshots/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/web/setup.sh" >/dev/null
bash "$root/tools/web/build.sh" >/dev/null
cd "$root/tools/web"
rm -rf "$root/build/web-screenshots"
node --test --test-concurrency=2 --test-reporter=spec tests/
