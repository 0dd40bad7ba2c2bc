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
for c in step whoosh hit block scream dead random click samsak fight win gems ladder music; do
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

# note FILE SECONDS WAVE HZ: one plucked note, quick to sound and dying away.
note() {
  gen "$1" synth "$2" "$3" "$4" fade q 0.005 "$2" "$(awk -v l="$2" 'BEGIN{print l*0.8}')"
}
# chain OUT PARTS...: the parts one after another.
chain() {
  local file="$1"
  shift
  sox -R "$@" "${FMT[@]}" "$file"
}

# ---- "FIGHT!": a struck gong under a low brass stab --------------------------------------------
gen "$tmp/gong.wav" synth 1.4 sine 98 sine mix 147 sine mix 233 fade q 0.002 1.4 1.3 tremolo 5 20
gen "$tmp/stab.wav" synth 0.45 square 110 square mix 165 gain -8 lowpass 1400 overdrive 6 fade q 0.01 0.45 0.35
pad_to "$tmp/stab.wav" "$tmp/stab2.wav" 1.4
mixdown "$out/fight/Fight1.wav" -2 "$tmp/gong.wav" "$tmp/stab2.wav"

# ---- a level won: three rising notes and a held chord ------------------------------------------
note "$tmp/w1.wav" 0.12 triangle 523
note "$tmp/w2.wav" 0.12 triangle 659
note "$tmp/w3.wav" 0.12 triangle 784
gen "$tmp/w4.wav" synth 0.6 triangle 1047 triangle mix 784 fade q 0.005 0.6 0.45
chain "$tmp/won.wav" "$tmp/w1.wav" "$tmp/w2.wav" "$tmp/w3.wav" "$tmp/w4.wav"
mixdown "$out/win/Win1.wav" -4 "$tmp/won.wav"

# ---- gems paid: two bright pings, like glass ---------------------------------------------------
note "$tmp/g1.wav" 0.09 sine 1568
gen "$tmp/g2.wav" synth 0.3 sine 2093 sine mix 3136 fade q 0.002 0.3 0.28
chain "$tmp/gem.wav" "$tmp/g1.wav" "$tmp/g2.wav"
mixdown "$out/gems/Gems1.wav" -7 "$tmp/gem.wav"

# ---- the ladder complete: a longer fanfare climbing to a held major chord ----------------------
parts=()
k=1
for f in 392 523 659 784 659 784; do
  note "$tmp/l$k.wav" 0.13 square "$f"
  parts+=("$tmp/l$k.wav")
  k=$((k + 1))
done
gen "$tmp/lchord.wav" synth 1.1 square 523 square mix 659 square mix 1047 gain -8 lowpass 2500 fade q 0.01 1.1 0.8
chain "$tmp/lrun.wav" "${parts[@]}" "$tmp/lchord.wav"
sox -R "$tmp/lrun.wav" "$tmp/lrun2.wav" gain -6 lowpass 3000
mixdown "$out/ladder/Ladder1.wav" -3 "$tmp/lrun2.wav"

# ---- music loops: soft and low, under the effects (each exactly loops) --------------------------
# The menu: four slow pad chords, 1.5 s each.
parts=()
k=1
for chord in "220 277 330" "196 247 294" "175 220 262" "196 247 330"; do
  read -r a b c <<<"$chord"
  gen "$tmp/m$k.wav" synth 1.5 triangle "$a" triangle mix "$b" triangle mix "$c" \
    gain -8 lowpass 1200 fade h 0.35 1.5 0.45
  parts+=("$tmp/m$k.wav")
  k=$((k + 1))
done
chain "$tmp/menu.wav" "${parts[@]}"
mixdown "$out/music/Menu.wav" -14 "$tmp/menu.wav"

# The fight: a drum bar (kick on 1 and 3, snare on 2 and 4, at 120 beats a minute) under a
# bass riff, three bars of 2 s.
gen "$tmp/kick.wav" synth 0.5 sine 110:40 fade q 0.002 0.5 0.3 gain -2
gen "$tmp/snare.wav" synth 0.5 whitenoise bandpass 1800 0.8q fade q 0.001 0.5 0.16 gain -8
chain "$tmp/bar.wav" "$tmp/kick.wav" "$tmp/snare.wav" "$tmp/kick.wav" "$tmp/snare.wav"
sox -R "$tmp/bar.wav" "$tmp/drums.wav" repeat 2
parts=()
k=1
for f in 55 55 65 55 73 65 55 49  55 55 65 55 82 73 65 55  49 49 55 65 73 65 55 55; do
  note "$tmp/b$k.wav" 0.25 sawtooth "$f"
  parts+=("$tmp/b$k.wav")
  k=$((k + 1))
done
chain "$tmp/bass.wav" "${parts[@]}"
sox -R "$tmp/bass.wav" "$tmp/bass2.wav" gain -6 lowpass 500
mixdown "$out/music/Fight.wav" -13 "$tmp/drums.wav" "$tmp/bass2.wav"

total=$(du -cb "$out"/*/*.wav | tail -1 | cut -f1)
count=$(ls "$out"/*/*.wav | wc -l)
echo "wrote $count sounds, $total bytes, to $out"
