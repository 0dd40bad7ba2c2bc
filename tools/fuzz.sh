#!/usr/bin/env bash
# Builds the fuzz harnesses (fuzz/) with clang, libFuzzer and the address and undefined-behaviour
# sanitizers in build/fuzz, then runs each one for the given seconds, a few at a time. The runs
# keep going past a crash; each new crash, hang or runaway allocation is saved as a reproduction
# under fuzz/<harness>/pending/. Prints the inputs run and the faults found per harness.
#   tools/fuzz.sh [seconds] [harness...]      (default: 60 seconds, every harness)
# RAGFIGHT_FUZZ_PARALLEL sets how many harnesses run at once (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: tools/fuzz.sh [seconds] [harness...]" >&2
  exit 2
fi
shift $(( $# > 0 ? 1 : 0 ))
parallel=${RAGFIGHT_FUZZ_PARALLEL:-4}
bash tools/setup.sh fuzz

build=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_C_FLAGS="$sanitize -O1 -g" -DCMAKE_CXX_FLAGS="$sanitize -O1 -g" \
  -DRAGFIGHT_FUZZ=ON -DRAGFIGHT_TESTS=OFF -DRAGFIGHT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$parallel"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in "$build"/fuzz-harnesses/*.seeds; do harnesses+=("$(basename "$f" .seeds)"); done
fi
for h in "${harnesses[@]}"; do
  if [ ! -x "$build/fuzz/fuzz_$h" ]; then
    echo "no harness named $h" >&2
    exit 2
  fi
done

run() {
  local h=$1 work=$build/work/$h pending=fuzz/$h/pending
  mkdir -p "$work" "$pending"
  local seeds=()
  while IFS= read -r s; do [ -e "$s" ] && seeds+=("$s"); done <"$build/fuzz-harnesses/$h.seeds"
  # Fork mode keeps fuzzing after a fault; new inputs go to the work corpus, never the tree's.
  "$build/fuzz/fuzz_$h" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -max_len="$(cat "$build/fuzz-harnesses/$h.max_len")" -artifact_prefix="$pending/" \
    "$work" "${seeds[@]}" >"$build/work/$h.log" 2>&1 || true
}

mkdir -p "$build/work"
for h in "${harnesses[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "fuzzing $h for $seconds s"
  run "$h" &
done
wait

for h in "${harnesses[@]}"; do
  # The last progress line: "#<inputs>: cov: ... oom/timeout/crash: a/b/c ...".
  last=$(grep -E '^#[0-9]+: ' "$build/work/$h.log" | tail -1 || true)
  inputs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$last")
  faults=$(sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 out of memory, \2 hangs, \3 crashes#p' <<<"$last")
  echo "$h: ${inputs:-0} inputs, ${faults:-no faults counted} (log $build/work/$h.log, reproductions fuzz/$h/pending/)"
done
