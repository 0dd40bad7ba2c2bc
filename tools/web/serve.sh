#!/usr/bin/env bash
# Builds the browser build and serves its page on this machine:
#   tools/web/serve.sh [port]     (default 8080) then open http://127.0.0.1:<port>/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/web/build.sh"
exec node "$root/tools/web/server.mjs" "$root/build/web/site" "${1:-8080}"
