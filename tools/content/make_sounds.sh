#!/usr/bin/env bash
# Synthesises the game's sound effects with sox into content/sounds/<category>/, several
# variants per category: mono, 22,050 Hz, 16-bit WAV. Noise is seeded (sox -R), so a run gives
# the same files every time.
#
#   tools/content/make_sounds.sh          # writes content/sounds
#   tools/content/make_sounds.sh OUTDIR   # writes somewhere else
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../../content/sounds}"
command -v sox >/dev/null || { echo "sox is missing: run tools/setup.sh" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

FMT=(-r 22050 -c 1 -b 16 -e signed-integer)

# gen FILE SOX-ARGS...: one generated sound (from silence) to FILE.
gen() {
  local file="$1"
  shift
  sox -R -n "${FMT[@]}" "$file" "$@"
}

# mixdown FILE GAIN PARTS...: the parts summed, normalised to GAIN dBFS.
mixdown() {
  local file="$1" level="$2"
  shift 2
  if [ $# -gt 1 ]; then
    sox -R -m "$@" "${FMT[@]}" "$file" gain -n "$level"
  else
    sox -R "$1" "${FMT[@]}" "$file" gain -n "$level"
  fi
}

# A sound's tail: silence padded so every part of a mix has the same length.
pad_to() {  # pad_to IN OUT SECONDS
  local len
  len=$(sox --i -D "$1")
  sox -R "$1" "$2" pad 0 "$(awk -v a="$3" -v b="$len" 'BEGIN{d=a-b; if (d<0) d=0; printf "%.4f", d}')"
}

mkdir -p "$out"
for c in step whoosh hit block scream dead random click samsak; do
  rm -rf "${out:?}/$c"
  mkdir -p "$out/$c"
done

# ---- footsteps: a soft scuff of a bare foot on a mat -------------------------------------------
i=1
for v in "380 0.09 0.0" "300 0.11 0.3" "460 0.08 -0.4" "340 0.10 0.6"; do
  read -r freq len pitch <<<"$v"
  gen "$tmp/s.wav" synth "$len" brownnoise gain -6 bandpass "$freq" 1.2q lowpass 1800 \
    fade q 0.004 "$len" 0.07 pitch "$(awk -v p="$pitch" 'BEGIN{print p*100}')"
  mixdown "$out/step/Step$i.wav" -9 "$tmp/s.wav"
  i=$((i + 1))
done

# ---- whooshes: a limb cutting the air; the band rises with the swing and falls away ------------
i=1
for v in "520 1300 0.30" "440 1100 0.36" "620 1500 0.26" "380 900 0.42" "560 1250 0.32"; do
  read -r freq bend len <<<"$v"
  half=$(awk -v l="$len" 'BEGIN{printf "%.3f", l*0.45}')
  rest=$(awk -v l="$len" 'BEGIN{printf "%.3f", l*0.5}')
  gen "$tmp/w.wav" synth "$(awk -v l="$len" 'BEGIN{print l+0.06}')" pinknoise \
    highpass 180 bandpass "$freq" 0.9q bend 0.0,"$bend",$half 0,-$((bend * 3 / 4)),$rest \
    trim 0.04 "$len" fade q "$(awk -v l="$len" 'BEGIN{printf "%.3f", l*0.4}')" "$len" "$(awk -v l="$len" 'BEGIN{printf "%.3f", l*0.55}')"
  mixdown "$out/whoosh/Whoosh$i.wav" -4 "$tmp/w.wav"
  i=$((i + 1))
done

# ---- hits: a fist or shin landing on a body: a falling low thump and a slap of skin -------------
i=1
for v in "120 45 0.20 2200" "100 40 0.24 1800" "140 55 0.18 2600" "90 38 0.26 1600" "130 50 0.22 3000"; do
  read -r f0 f1 len slap <<<"$v"
  gen "$tmp/thump.wav" synth "$len" sine "$f0:$f1" gain -3 overdrive 12 gain -1 fade q 0.002 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.85}')"
  gen "$tmp/slap.wav" synth 0.06 whitenoise lowpass "$slap" highpass 300 fade q 0.001 0.06 0.055
  pad_to "$tmp/slap.wav" "$tmp/slap2.wav" "$len"
  mixdown "$out/hit/Hit$i.wav" -1 "$tmp/thump.wav" "$tmp/slap2.wav"
  i=$((i + 1))
done

# ---- blocks: a strike caught on the guard: a sharp knock of forearm on forearm -----------------
i=1
for v in "320 0.12 3500" "280 0.14 3000" "360 0.11 4200" "300 0.13 3800"; do
  read -r f len hp <<<"$v"
  gen "$tmp/knock.wav" synth "$len" sine "$f:$((f * 2 / 3))" sine mix "$((f * 5 / 2))" \
    fade q 0.001 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  gen "$tmp/crack.wav" synth 0.03 whitenoise gain -6 highpass "$hp" fade q 0.0005 0.03 0.028
  pad_to "$tmp/crack.wav" "$tmp/crack2.wav" "$len"
  mixdown "$out/block/Block$i.wav" -2 "$tmp/knock.wav" "$tmp/crack2.wav"
  i=$((i + 1))
done

# ---- screams: a short cry of pain; a buzzing voice through open-vowel formants ------------------
# voice FILE LEN F0:F1 VOWEL-FORMANTS...: a sawtooth glottis, vibrato, breath, formant peaks.
voice() {
  local file="$1" len="$2" pitch="$3" fa="$4" fb="$5" fc="$6"
  gen "$tmp/glottis.wav" synth "$len" sawtooth "$pitch" gain -18 \
    equalizer "$fa" 1.2q +14 equalizer "$fb" 1.6q +12 equalizer "$fc" 2.5q +8 \
    lowpass 3800 highpass 120 tremolo 7 35
  gen "$tmp/breath.wav" synth "$len" pinknoise gain -26 bandpass "$fb" 2q
  mixdown "$tmp/v.wav" -6 "$tmp/glottis.wav" "$tmp/breath.wav"
  sox -R "$tmp/v.wav" "$file" overdrive 6 fade q 0.03 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.6}')" gain -n -3
}
i=1
for v in "0.42 310:210 750 1150 2600" "0.36 360:240 650 1080 2500" "0.50 270:180 800 1250 2700" \
         "0.30 420:300 700 1200 2800"; do
  read -r len pitch fa fb fc <<<"$v"
  voice "$tmp/cry.wav" "$len" "$pitch" "$fa" "$fb" "$fc"
  mixdown "$out/scream/Scream$i.wav" -3 "$tmp/cry.wav"
  i=$((i + 1))
done

# ---- deaths: a long falling groan, then the body hitting the floor -----------------------------
i=1
for v in "0.9 240:110 700 1100 2500 70" "1.1 200:90 650 1000 2400 60" "0.8 280:130 760 1180 2600 80"; do
  read -r len pitch fa fb fc thud <<<"$v"
  voice "$tmp/groan.wav" "$len" "$pitch" "$fa" "$fb" "$fc"
  gen "$tmp/fall.wav" synth 0.35 sine "$thud:30" overdrive 10 fade q 0.002 0.35 0.3
  gen "$tmp/dust.wav" synth 0.2 brownnoise lowpass 900 fade q 0.002 0.2 0.18
  sox -R -m "$tmp/fall.wav" "$tmp/dust.wav" "$tmp/body.wav"
  sox -R "$tmp/body.wav" "$tmp/body2.wav" pad "$(awk -v l="$len" 'BEGIN{print l*0.75}')"
  pad_to "$tmp/groan.wav" "$tmp/groan2.wav" "$(sox --i -D "$tmp/body2.wav")"
  mixdown "$out/dead/Dead$i.wav" -1 "$tmp/groan2.wav" "$tmp/body2.wav"
  i=$((i + 1))
done

# ---- card draw: the flick of a card turning over -----------------------------------------------
i=1
for v in "2400 0.045" "2000 0.05" "2800 0.04"; do
  read -r f len <<<"$v"
  gen "$tmp/tick.wav" synth "$len" whitenoise bandpass "$f" 1.5q fade q 0.001 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  gen "$tmp/tone.wav" synth "$len" sine "$((f / 2))" fade q 0.001 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.95}')"
  mixdown "$out/random/Shuffle$i.wav" -8 "$tmp/tick.wav" "$tmp/tone.wav"
  i=$((i + 1))
done

# ---- clicks: a card settling into its slot, a bright two-note chime ----------------------------
i=1
for v in "880 1320 0.16" "988 1480 0.15" "784 1175 0.18"; do
  read -r a b len <<<"$v"
  gen "$tmp/c1.wav" synth "$len" sine "$a" fade q 0.002 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  gen "$tmp/c2.wav" synth "$len" sine "$b" fade q 0.002 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  sox -R "$tmp/c2.wav" "$tmp/c2d.wav" pad 0.035 0
  pad_to "$tmp/c1.wav" "$tmp/c1p.wav" "$(sox --i -D "$tmp/c2d.wav")"
  mixdown "$out/click/Click$i.wav" -6 "$tmp/c1p.wav" "$tmp/c2d.wav"
  i=$((i + 1))
done

# ---- punching bag: a deep dull thud of a heavy leather bag, and its chain rattling -------------
i=1
for v in "75 0.34 900" "65 0.38 800" "85 0.30 1100" "70 0.36 950"; do
  read -r f len lp <<<"$v"
  gen "$tmp/bag.wav" synth "$len" sine "$f:$((f / 2))" overdrive 8 fade q 0.002 "$len" "$(awk -v l="$len" 'BEGIN{print l*0.9}')"
  gen "$tmp/leather.wav" synth 0.08 brownnoise lowpass "$lp" fade q 0.001 0.08 0.075
  gen "$tmp/chain.wav" synth 0.12 whitenoise bandpass 5200 4q tremolo 38 90 fade q 0.01 0.12 0.1
  sox -R "$tmp/chain.wav" "$tmp/chain2.wav" pad 0.06 0 vol 0.25
  pad_to "$tmp/leather.wav" "$tmp/leather2.wav" "$len"
  pad_to "$tmp/chain2.wav" "$tmp/chain3.wav" "$len"
  mixdown "$out/samsak/Bag$i.wav" -1 "$tmp/bag.wav" "$tmp/leather2.wav" "$tmp/chain3.wav"
  i=$((i + 1))
done

total=$(du -cb "$out"/*/*.wav | tail -1 | cut -f1)
count=$(ls "$out"/*/*.wav | wc -l)
echo "wrote $count sounds, $total bytes, to $out"
