#!/usr/bin/env bash
# Checks the install of a configured and built tree: installs it into a temporary prefix, runs
# the installed game headless from another working folder (its content found beside it, a duel
# played), then builds the Debian package and checks what it holds and what it depends on.
# Everything happens in a scratch folder of its own, removed at the end.
# Usage: tools/check_install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ragfight-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_install: $*" >&2; exit 1; }

prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
exe="$prefix/bin/ragfight"
"$exe" --version | grep -Eq '^ragfight [A-Za-z0-9.+~_-]+$' || fail "--version printed no version"

mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && env -u RAGFIGHT_CONTENT "$exe" --headless --autoplay --seconds 20 \
  --prefs "$scratch/prefs.json" --report "$scratch/report.json" >"$scratch/run.txt" 2>&1) ||
  { cat "$scratch/run.txt" >&2; fail "the installed game did not run"; }
grep -Fq "\"content\": \"$prefix/share/ragfight/content\"" "$scratch/report.json" ||
  fail "the installed game did not read the content installed beside it: $(grep '"content"' "$scratch/report.json")"
grep -Eq '"strikesThrown": [1-9]' "$scratch/report.json" || fail "no duel was fought"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.txt" 2>&1 ||
  { cat "$scratch/cpack.txt" >&2; fail "cpack failed"; }
debs=("$scratch"/package/ragfight_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no ragfight_*.deb"
dpkg-deb -c "${debs[0]}" | awk '{print $NF}' >"$scratch/files.txt"
for file in ./usr/bin/ragfight ./usr/share/ragfight/content/build.json ./usr/share/applications/ragfight.desktop \
  ./usr/share/icons/hicolor/192x192/apps/ragfight.png ./usr/share/icons/hicolor/512x512/apps/ragfight.png \
  ./usr/share/doc/ragfight/LICENSE-DejaVu.txt; do
  grep -Fxq "$file" "$scratch/files.txt" || fail "the package lacks $file"
done
! grep -q '/content/tests' "$scratch/files.txt" || fail "the package holds the content's tests"
# The dependencies are computed from what the executable links, so the physics library is there.
depends=$(dpkg-deb -f "${debs[0]}" Depends)
[[ "$depends" == *libbullet* && "$depends" == *libc6* ]] || fail "computed dependencies are missing: \"$depends\""
