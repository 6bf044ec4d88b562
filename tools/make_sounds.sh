#!/usr/bin/env bash
# Makes every sound of the game: voice cues (espeak-ng) and synthesised effects (sox).
# Output: assets/sounds/*.wav and assets/sounds/voice/*.wav, mono 22050 Hz 16-bit.
# Deterministic apart from sox's noise generator; re-run any time, outputs are committed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/sounds"
voice="$out/voice"
mkdir -p "$out" "$voice"

sox() { command sox -R "$@"; } # fixed noise seed: same files every run

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make_sounds: $tool is not installed" >&2; exit 1; }
done

RATE=22050
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Every file ends as mono 22050 Hz 16-bit; -D: no dither, so silence stays silent.
FMT=(-D -r "$RATE" -c 1 -b 16 -e signed-integer)
# Raw generator output before the final pass keeps full float headroom.
GEN=(-r "$RATE" -c 1 -b 32 -e floating-point)
PEAK=-3  # dBFS for effects and voice
MUSIC_PEAK=-6  # the music sits under everything else

# ---------------------------------------------------------------- voice cues
say() { # say "Text" -> voice/snake_case.wav
  local text="$1"
  local name
  name="$(printf '%s' "$text" | tr '[:upper:]' '[:lower:]' | tr -d "'" | tr -cs 'a-z0-9' '_' | sed 's/_$//')"
  espeak-ng -v en-us -s 150 -p 45 -a 160 -w "$tmp/v.wav" "$text"
  # Trim leading/trailing silence, a short fade against clicks, then the level.
  sox "$tmp/v.wav" "${GEN[@]}" "$tmp/v2.wav" gain -6 highpass 80 \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
  sox "$tmp/v2.wav" "${FMT[@]}" "$voice/$name.wav" \
    fade q 0.005 0 0.03 pad 0.02 0.05 norm "$PEAK"
}

say "Follow the route line"
say "You are out of route"
say "Pass through the squares"
say "Slow the speed down"
say "Increase speed"
say "Well done"
say "Landed successfully"
say "Lovely seaside"
say "Don't worry"
say "Oh my gosh"
say "The engine is about to blow"

# ---------------------------------------------------------------- helpers
# fin IN OUT [peak]: convert a float work file into the final format with a level.
fin() { sox "$1" "${FMT[@]}" "$2" norm "${3:-$PEAK}"; }
# dc: brown noise carries a DC offset; take it out before a loop is closed.
dc() { sox "$1" "$tmp/dc.wav" highpass 20 && mv "$tmp/dc.wav" "$1"; }

# mix OUT IN...: sum inputs at unity gain (sox -m would otherwise scale by 1/n).
mix() {
  local o="$1"; shift
  local args=()
  for f in "$@"; do args+=(-v 1 "$f"); done
  if [ "$#" -eq 1 ]; then sox "$1" "$o"; else sox -m "${args[@]}" "$o"; fi
}

# loop_xfade IN OUT LEN XF: IN must be at least LEN+XF long. Folds IN[LEN, LEN+XF)
# over the start with a complementary fade so OUT loops without a seam.
loop_xfade() {
  local in="$1" o="$2" len="$3" xf="$4"
  sox "$in" "$tmp/lx_head.wav" trim 0 "$xf" fade h "$xf" 0 0
  sox "$in" "$tmp/lx_tail.wav" trim "$len" "$xf" fade h 0 "$xf" "$xf"
  mix "$tmp/lx_x.wav" "$tmp/lx_head.wav" "$tmp/lx_tail.wav"
  sox "$in" "$tmp/lx_body.wav" trim "$xf" "$(calc "$len - $xf")"
  sox "$tmp/lx_x.wav" "$tmp/lx_body.wav" "$o"
}

# loop_fold IN OUT LEN: adds everything after LEN (reverb and note tails) back onto
# the start, so a piece written to repeat every LEN seconds loops exactly.
loop_fold() {
  local in="$1" o="$2" len="$3"
  sox "$in" "$tmp/lf_body.wav" trim 0 "$len"
  sox "$in" "$tmp/lf_tail.wav" trim "$len"
  mix "$o" "$tmp/lf_body.wav" "$tmp/lf_tail.wav" # -m pads the shorter input
}

# ---------------------------------------------------------------- UI effects
# click: a short bright tick with a tiny body.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.035 sine 2200 gain -12 fade q 0.001 0.035 0.03
sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.035 sine 1100 gain -12 fade q 0.001 0.035 0.032 vol 0.5
sox -n "${GEN[@]}" "$tmp/c.wav" synth 0.012 whitenoise gain -12 fade q 0.0005 0.012 0.01 vol 0.4 pad 0 0.023
mix "$tmp/click.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
fin "$tmp/click.wav" "$out/click.wav"

# typing: one typewriter key, played per letter at a low volume.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.05 pinknoise gain -12 highpass 1200 lowpass 6000 fade q 0.0005 0.05 0.045
sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.05 sine 650 gain -12 fade q 0.0005 0.05 0.046 vol 0.35
mix "$tmp/typing.wav" "$tmp/a.wav" "$tmp/b.wav"
fin "$tmp/typing.wav" "$out/typing.wav"

# collect: two rising chime notes.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.5 pluck %3 gain -12 fade q 0.002 0.5 0.4
sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.6 pluck %10 gain -12 fade q 0.002 0.6 0.5 pad 0.09
sox -n "${GEN[@]}" "$tmp/c.wav" synth 0.6 sine %22 gain -12 fade q 0.002 0.6 0.55 vol 0.25 pad 0.09
mix "$tmp/collect.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
sox "$tmp/collect.wav" "$tmp/collect2.wav" pad 0 0.4 reverb 30 50 60 gain -3
fin "$tmp/collect2.wav" "$out/collect.wav"

# marker: the marker's own soft ping; it sounds together with the collect chime, so it sits
# well under it and the two never clip.
sox -n "${GEN[@]}" "$tmp/m.wav" synth 0.3 pluck %15 gain -12 fade q 0.002 0.3 0.25
fin "$tmp/m.wav" "$out/marker.wav" -14

# star: a quick sparkling arpeggio (C E G C).
parts=()
i=0
for n in 15 19 22 27; do
  sox -n "${GEN[@]}" "$tmp/s$i.wav" synth 0.7 pluck %$n gain -12 fade q 0.002 0.7 0.55 pad "$(calc "$i * 0.07")"
  sox -n "${GEN[@]}" "$tmp/t$i.wav" synth 0.5 sine %$((n + 12)) gain -12 fade q 0.002 0.5 0.45 vol 0.2 pad "$(calc "$i * 0.07")"
  parts+=("$tmp/s$i.wav" "$tmp/t$i.wav")
  i=$((i + 1))
done
mix "$tmp/star.wav" "${parts[@]}"
sox "$tmp/star.wav" "$tmp/star2.wav" pad 0 0.5 reverb 40 50 70 gain -3
fin "$tmp/star2.wav" "$out/star.wav"

# ---------------------------------------------------------------- airplane effects
# explosion: a low thump sliding down, rumbling brown noise and a crackle, with room.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.9 sine 110:28 gain -12 fade q 0.003 0.9 0.8
sox -n "${GEN[@]}" "$tmp/b.wav" synth 2.2 brownnoise gain -12 lowpass 500 fade q 0.005 2.2 2.0
sox -n "${GEN[@]}" "$tmp/c.wav" synth 0.6 whitenoise gain -12 lowpass 3000 fade q 0.001 0.6 0.58 vol 0.5
mix "$tmp/expl.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
dc "$tmp/expl.wav"
sox "$tmp/expl.wav" "$tmp/expl2.wav" overdrive 8 gain -6 pad 0 0.8 reverb 60 50 100
# Under the others: it lands together with the failed jingle, and the two must not clip.
fin "$tmp/expl2.wav" "$out/explosion.wav" -9

# splash: a burst of bright noise settling into bubbly hiss.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 1.3 pinknoise gain -12 band 1800 1600 fade q 0.01 1.3 1.2
sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.35 brownnoise gain -12 lowpass 400 fade q 0.005 0.35 0.3
sox -n "${GEN[@]}" "$tmp/c.wav" synth 1.3 whitenoise gain -12 highpass 4000 tremolo 13 60 fade q 0.05 1.3 1.1 vol 0.3
mix "$tmp/splash.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
dc "$tmp/splash.wav"
sox "$tmp/splash.wav" "$tmp/splash2.wav" pad 0 0.5 reverb 40 50 60 gain -3
fin "$tmp/splash2.wav" "$out/splash.wav"

# gear_out / gear_in: a motor whirr sliding in pitch, then the lock clunk.
gear() { # gear OUT from to
  sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.75 sawtooth "$2":"$3" gain -12 lowpass 1200 tremolo 31 30 fade q 0.05 0.75 0.08 vol 0.5
  sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.75 pinknoise gain -12 band 900 600 fade q 0.05 0.75 0.1 vol 0.25
  sox -n "${GEN[@]}" "$tmp/c.wav" synth 0.25 sine 140:60 gain -12 fade q 0.002 0.25 0.22 pad 0.72
  sox -n "${GEN[@]}" "$tmp/d.wav" synth 0.05 whitenoise gain -12 lowpass 2500 fade q 0.001 0.05 0.045 vol 0.6 pad 0.72
  mix "$tmp/gear.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav" "$tmp/d.wav"
  sox "$tmp/gear.wav" "$tmp/gear2.wav" pad 0 0.2 reverb 20 50 30
  fin "$tmp/gear2.wav" "$1"
}
gear "$out/gear_out.wav" 180 120
gear "$out/gear_in.wav" 120 190

# brake: a tyre chirp on touchdown, then the wheels scrubbing.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.45 sine 1900:1500 sine 2600:2100 gain -12 remix 1v0.5,2v0.3 tremolo 37 40 fade q 0.01 0.45 0.3
sox -n "${GEN[@]}" "$tmp/b.wav" synth 1.0 pinknoise gain -12 band 2000 1500 fade q 0.01 1.0 0.8 vol 0.6
sox -n "${GEN[@]}" "$tmp/c.wav" synth 0.15 brownnoise gain -12 lowpass 300 fade q 0.002 0.15 0.13
mix "$tmp/brake.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
dc "$tmp/brake.wav"
fin "$tmp/brake.wav" "$out/brake.wav"

# ---------------------------------------------------------------- jingles
# note OUT semitones(from A4) length [type]: one soft note.
note() {
  local o="$1" n="$2" len="$3" type="${4:-pluck}"
  sox -n "${GEN[@]}" "$o" synth "$len" "$type" "%$n" gain -12 fade q 0.005 "$len" "$(calc "$len * 0.7")"
}

# mission_complete: rising fanfare C E G, then a held C major chord.
parts=()
i=0
for n in 3 7 10; do
  note "$tmp/m$i.wav" $n 0.6
  note "$tmp/mt$i.wav" $((n + 12)) 0.4 triangle
  sox "$tmp/m$i.wav" "$tmp/mp$i.wav" pad "$(calc "$i * 0.16")"
  sox "$tmp/mt$i.wav" "$tmp/mq$i.wav" vol 0.2 pad "$(calc "$i * 0.16")"
  parts+=("$tmp/mp$i.wav" "$tmp/mq$i.wav")
  i=$((i + 1))
done
for n in 3 7 10 15; do
  sox -n "${GEN[@]}" "$tmp/c$n.wav" synth 1.4 triangle %$n gain -12 fade q 0.02 1.4 1.0 vol 0.3 pad 0.48
  sox -n "${GEN[@]}" "$tmp/d$n.wav" synth 1.4 pluck %$n gain -12 fade q 0.005 1.4 1.0 vol 0.6 pad 0.48
  parts+=("$tmp/c$n.wav" "$tmp/d$n.wav")
done
mix "$tmp/mc.wav" "${parts[@]}"
sox "$tmp/mc.wav" "$tmp/mc2.wav" pad 0 0.8 reverb 50 50 80 gain -6
fin "$tmp/mc2.wav" "$out/mission_complete.wav"

# mission_failed: a slow falling line G F# F, then a low E held and drooping.
parts=()
i=0
for n in -2 -3 -4; do
  sox -n "${GEN[@]}" "$tmp/f$i.wav" synth 0.45 sawtooth %$n gain -12 lowpass 900 fade q 0.03 0.45 0.15 vol 0.6 pad "$(calc "$i * 0.38")"
  parts+=("$tmp/f$i.wav")
  i=$((i + 1))
done
sox -n "${GEN[@]}" "$tmp/f9.wav" synth 1.3 sawtooth 164.8:150 gain -12 lowpass 800 tremolo 5 25 fade q 0.03 1.3 0.9 vol 0.6 pad 1.14
parts+=("$tmp/f9.wav")
mix "$tmp/mf.wav" "${parts[@]}"
sox "$tmp/mf.wav" "$tmp/mf2.wav" pad 0 0.6 reverb 40 50 60 gain -6
fin "$tmp/mf2.wav" "$out/mission_failed.wav"

# fuel_alarm: two beeps per second, loopable (starts and ends in silence).
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.16 square 988 gain -12 lowpass 4000 fade q 0.005 0.16 0.02
sox -n "${GEN[@]}" "$tmp/b.wav" synth 0.16 square 784 gain -12 lowpass 4000 fade q 0.005 0.16 0.02 pad 0.25
mix "$tmp/al.wav" "$tmp/a.wav" "$tmp/b.wav"
sox "$tmp/al.wav" "$tmp/al2.wav" pad 0 0.59 trim 0 1.0
fin "$tmp/al2.wav" "$out/fuel_alarm.wav" -4

# ---------------------------------------------------------------- loops
# Engine loops: 2 s. Every tone is a multiple of 0.5 Hz and every tremolo a whole
# number of cycles in 2 s, so the periodic part repeats exactly; the noise part is
# crossfaded over the seam by loop_xfade.
LOOP=2
XF=0.4
GENLEN=2.4

engine() { # engine INDEX "TYPE FREQ|effects"...
  local idx="$1"; shift
  local parts=() k=0
  for layer in "$@"; do
    # shellcheck disable=SC2086
    sox -n "${GEN[@]}" "$tmp/e$k.wav" synth "$GENLEN" ${layer%%|*} gain -12 ${layer#*|}
    parts+=("$tmp/e$k.wav")
    k=$((k + 1))
  done
  mix "$tmp/eng.wav" "${parts[@]}"
  dc "$tmp/eng.wav"
  loop_xfade "$tmp/eng.wav" "$tmp/eng_loop.wav" "$LOOP" "$XF"
  fin "$tmp/eng_loop.wav" "$out/engine$idx.wav"
}

# 0: small piston trainer, a buzzy four-cylinder putter.
engine 0 \
  "sawtooth 62|lowpass 900 tremolo 31 70 vol 0.55" \
  "square 124|lowpass 600 vol 0.15" \
  "brownnoise|lowpass 700 tremolo 31 80 vol 0.5" \
  "pinknoise|band 1500 1000 vol 0.06"

# 1: sport piston, higher and smoother with more growl.
engine 1 \
  "sawtooth 90|lowpass 1400 tremolo 45 55 vol 0.5" \
  "sawtooth 180|lowpass 1200 vol 0.18" \
  "brownnoise|lowpass 900 tremolo 45 70 vol 0.45" \
  "pinknoise|band 2200 1500 vol 0.06"

# 2: utility radial, deep, lumpy nine-cylinder beat.
engine 2 \
  "sawtooth 46|lowpass 600 tremolo 23 85 vol 0.6" \
  "square 69|lowpass 500 tremolo 11.5 40 vol 0.25" \
  "brownnoise|lowpass 500 tremolo 23 90 vol 0.55" \
  "pinknoise|band 1000 800 vol 0.05"

# 3: jet, a turbine whine with a slow beat over a broad roar.
engine 3 \
  "sine 1760|tremolo 3 25 vol 0.22" \
  "sine 1763|vol 0.12" \
  "sine 3520|vol 0.05" \
  "pinknoise|highpass 600 lowpass 6000 vol 0.55" \
  "brownnoise|lowpass 400 vol 0.55"

# flight_wind: 4 s of breathy, slowly swelling air.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 4.8 pinknoise gain -12 band 700 900 tremolo 0.5 40 vol 0.7
sox -n "${GEN[@]}" "$tmp/b.wav" synth 4.8 brownnoise gain -12 lowpass 300 vol 0.6
sox -n "${GEN[@]}" "$tmp/c.wav" synth 4.8 whitenoise gain -12 band 2500 1500 tremolo 0.75 60 vol 0.12
mix "$tmp/wind.wav" "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
dc "$tmp/wind.wav"
loop_xfade "$tmp/wind.wav" "$tmp/wind_loop.wav" 4 0.8
fin "$tmp/wind_loop.wav" "$out/flight_wind.wav"

# ---------------------------------------------------------------- music
# music_loop: a calm C - Am - F - G progression at 84 bpm, two bars each, with a
# soft pad, a plucked arpeggio and a bass note. 8 bars = 22.857 s; note tails and
# the reverb wrap round to the start, so it loops without a seam.
BEAT=$(calc "60 / 84")
EIGHTH=$(calc "$BEAT / 2")
BAR=$(calc "$BEAT * 4")
MLEN="$(awk "BEGIN { printf \"%.0f\", 60 / 84 * 32 * $RATE }")s" # in samples, exact

# Chord tones as semitones from A4 (C4 = -9).
chords=(
  "-9 -5 -2 3"   # C:  C4 E4 G4 C5
  "-12 -9 -5 0"  # Am: A3 C4 E4 A4
  "-16 -12 -9 -4" # F: F3 A3 C4 F4
  "-14 -10 -7 -2" # G: G3 B3 D4 G4
)
bass=(-33 -36 -28 -26) # C2.. A1 F2 G2, an octave under the chords
# Arpeggio pattern over the four chord tones, eight eighths per bar.
pattern=(0 1 2 3 2 1 2 1)

parts=()
k=0
for c in 0 1 2 3; do
  read -r -a tones <<<"${chords[$c]}"
  chord_start=$(calc "$c * 2 * $BAR")
  # Pad: a triangle-wave chord swelling over two bars.
  plen=$(calc "2 * $BAR + 0.6")
  for t in "${tones[@]:0:3}"; do
    sox -n "${GEN[@]}" "$tmp/p$k.wav" synth "$plen" triangle "%$t" gain -12 lowpass 1500 \
      fade h 0.8 "$plen" 1.2 vol 0.10 pad "$chord_start"
    parts+=("$tmp/p$k.wav"); k=$((k + 1))
  done
  # Bass: one soft note per bar.
  for b in 0 1; do
    s=$(calc "$chord_start + $b * $BAR")
    sox -n "${GEN[@]}" "$tmp/p$k.wav" synth "$BAR" sine "%${bass[$c]}" gain -12 \
      fade q 0.02 "$BAR" 0.8 vol 0.35 pad "$s"
    parts+=("$tmp/p$k.wav"); k=$((k + 1))
  done
  # Arpeggio: an octave up, plucked, two bars.
  for b in 0 1; do
    for e in 0 1 2 3 4 5 6 7; do
      s=$(calc "$chord_start + $b * $BAR + $e * $EIGHTH")
      t=$((tones[pattern[e]] + 12))
      v=0.22
      [ "$e" -eq 0 ] && v=0.3
      sox -n "${GEN[@]}" "$tmp/p$k.wav" synth 0.9 pluck "%$t" gain -12 lowpass 3500 \
        fade q 0.003 0.9 0.7 vol "$v" pad "$s"
      parts+=("$tmp/p$k.wav"); k=$((k + 1))
    done
  done
done
mix "$tmp/music.wav" "${parts[@]}"
sox "$tmp/music.wav" "$tmp/music_rev.wav" pad 0 2 reverb 50 50 80
loop_fold "$tmp/music_rev.wav" "$tmp/music_loop.wav" "$MLEN"
fin "$tmp/music_loop.wav" "$out/music_loop.wav" "$MUSIC_PEAK"

# engine_start: a piston engine starting: the starter whirrs up, the engine coughs twice and
# catches into a putter that swells and settles.
sox -n "${GEN[@]}" "$tmp/a.wav" synth 0.9 sawtooth 35:70 gain -12 lowpass 800 tremolo 18 60 fade q 0.05 0.9 0.15 vol 0.5
parts=("$tmp/a.wav")
i=0
for at in 0.85 1.15; do
  sox -n "${GEN[@]}" "$tmp/k$i.wav" synth 0.16 brownnoise gain -12 lowpass 500 fade q 0.005 0.16 0.12 pad "$at"
  sox -n "${GEN[@]}" "$tmp/l$i.wav" synth 0.16 sine 70:45 gain -12 fade q 0.003 0.16 0.12 vol 0.7 pad "$at"
  parts+=("$tmp/k$i.wav" "$tmp/l$i.wav")
  i=$((i + 1))
done
sox -n "${GEN[@]}" "$tmp/r.wav" synth 1.4 sawtooth 40:62 gain -12 lowpass 900 tremolo 28 75 fade q 0.08 1.4 0.4 vol 0.6 pad 1.4
sox -n "${GEN[@]}" "$tmp/s.wav" synth 1.4 brownnoise gain -12 lowpass 700 tremolo 28 80 fade q 0.08 1.4 0.4 vol 0.45 pad 1.4
parts+=("$tmp/r.wav" "$tmp/s.wav")
mix "$tmp/start.wav" "${parts[@]}"
dc "$tmp/start.wav"
fin "$tmp/start.wav" "$out/engine_start.wav"

echo "make_sounds: wrote $(find "$out" -name '*.wav' | wc -l) files to $out"
