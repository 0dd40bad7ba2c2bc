#!/usr/bin/env bash
# Builds the fuzz harnesses (fuzz/) with clang, libFuzzer and the address and undefined-behaviour
# sanitizers in build/fuzz, then runs each one for the given seconds, a few at a time. The runs
# keep going past a crash; each new crash, hang or runaway allocation is saved as a reproduction
# under fuzz/<harness>/pending/, one (the smallest) per distinct fault not already waiting there:
# faults are told apart by their kind and the first frame in the game's code or its headers.
# Prints the inputs run and the faults found per harness.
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
fuzz_flags=(-timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024)
export UBSAN_OPTIONS=print_stacktrace=1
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
  # libFuzzer reads folders only: single seed files join the work corpus.
  while IFS= read -r s; do
    if [ -d "$s" ]; then seeds+=("$s"); elif [ -f "$s" ]; then cp "$s" "$work/"; fi
  done <"$build/fuzz-harnesses/$h.seeds"
  # Fork mode keeps fuzzing after a fault; new inputs go to the work corpus, never the tree's.
  "$build/fuzz/fuzz_$h" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" "${fuzz_flags[@]}" \
    $(cat "$build/fuzz-harnesses/$h.options") -artifact_prefix="$pending/" \
    "$work" "${seeds[@]}" >"$build/work/$h.log" 2>&1 || true
}

# What a reproduction shows when replayed: its fault and the first place in the game's code (or,
# for a crash inside a decoder, in that decoder's header), without addresses or counts.
signature() {
  local out fault frames where
  out=$("$build/fuzz/fuzz_$1" "${fuzz_flags[@]}" "$2" 2>&1 || true)
  fault=$(grep -m1 -oE "^fuzz fault: .*|instance of '[^']*'|runtime error: [a-z -]+[a-z]|ERROR: [A-Za-z]+: .*" <<<"$out" |
          sed -E "/^fuzz fault/!{s/^instance of '(.*::)?([^':]*)'/uncaught \2/; s/^ERROR: //; s/ 0x[^ ]*//g; s/ (on|after|at|of) .*//; s/ \(.*//}; s/[0-9]+/N/g" || true)
  frames=$(grep -E '^ +#[0-9]+ ' <<<"$out" | grep -v " $PWD/fuzz/" || true)
  where=$(grep -m1 -E " /usr/include/stb/" <<<"$frames" || true)
  [[ $fault == uncaught* || -z $where ]] && where=$(grep -m1 -E " $PWD/" <<<"$frames" || true)
  where=$(sed -E 's/.* ([^ ]+)$/\1/; s#.*/##; s/(:[0-9]+):[0-9]+$/\1/' <<<"$where")
  echo "${fault:-unknown fault}${where:+ in $where}"
}

# The fault a reproduction shows, remembered by file name across runs (a hang takes a while).
cached_signature() {
  local h=$1 f=$2 cache=$build/work/$1.sigs sig
  touch "$cache"
  sig=$(awk -F '\t' -v f="$f" '$1 == f { print $2; exit }' "$cache")
  if [ -z "$sig" ]; then
    sig=$(signature "$h" "fuzz/$h/pending/$f")
    printf '%s\t%s\n' "$f" "$sig" >>"$cache"
  fi
  echo "$sig"
}

# Keeps the smallest new reproduction of each fault not already waiting in pending/, shrinks
# each kept crash while it still shows the same fault, and prints the new faults.
triage() {
  local h=$1 before=$2 f sig file small
  declare -A known=() keep=()
  for f in $(cat "$before"); do
    [ -f "fuzz/$h/pending/$f" ] && known[$(cached_signature "$h" "$f")]=$f
  done
  for f in $(ls -S -r "fuzz/$h/pending" 2>/dev/null); do
    grep -qxF "$f" "$before" && continue
    sig=$(signature "$h" "fuzz/$h/pending/$f")
    if [ "$sig" = "unknown fault" ]; then
      # A leak that shows only now and then: nothing a reproduction could hold.
      echo "  did not fail again, not kept: $f"
      rm -f "fuzz/$h/pending/$f"
    elif [ -n "${known[$sig]:-}" ] || [ -n "${keep[$sig]:-}" ]; then
      rm -f "fuzz/$h/pending/$f"
    else
      keep[$sig]=$f
    fi
  done
  for sig in "${!keep[@]}"; do
    file=fuzz/$h/pending/${keep[$sig]}
    small=$build/work/$h.small
    if [[ ${keep[$sig]} == crash-* ]]; then
      rm -f "$small"
      timeout 60 "$build/fuzz/fuzz_$h" "${fuzz_flags[@]}" -minimize_crash=1 -max_total_time=15 \
        -exact_artifact_path="$small" "$file" >/dev/null 2>&1 || true
      if [ -s "$small" ] && [ "$(signature "$h" "$small")" = "$sig" ]; then mv "$small" "$file"; fi
    fi
    echo "  new: $sig: $file ($(stat -c %s "$file") bytes)"
  done | sort
  [ ${#known[@]} -eq 0 ] || echo "  and ${#known[@]} known faults still waiting in fuzz/$h/pending/"
}

mkdir -p "$build/work"
# Scratch folders (the harnesses' and libFuzzer's) go in a folder of this run's own, so those of
# runs that crashed are cleared with it.
export TMPDIR=$PWD/$build/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
for h in "${harnesses[@]}"; do
  ls "fuzz/$h/pending" 2>/dev/null >"$build/work/$h.before" || true
done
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
  echo "$h: ${inputs:-0} inputs, ${faults:-no faults counted} (log $build/work/$h.log)"
  triage "$h" "$build/work/$h.before"
done
rm -rf "$TMPDIR"
