#!/usr/bin/env bash
# Synthesises every sound of the game with sox and encodes it with lame.
# Usage: sounds.sh OUT_SOUND_DIR
# Soft sine and plucked tones with short fades keep the effects pleasant at any volume;
# noise sources run in sox's repeatable mode (-R) so the output is the same on every run.
set -euo pipefail

out=${1:?usage: sounds.sh OUT_SOUND_DIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SOX="sox -R -q"
RATE="-r 44100 -c 1 -b 16"

tone() {   # tone FILE SECONDS SYNTH-ARGS... : one synthesised voice
  local f=$1 d=$2; shift 2
  $SOX -n $RATE "$f" synth "$d" "$@"
}

mp3() {    # mp3 WAV NAME [BITRATE]
  lame --quiet --noreplaygain -b "${3:-96}" "$1" "$out/$2.mp3"
}

# Note frequencies (equal temperament, A4 = 440).
declare -A N=(
  [C3]=130.81 [D3]=146.83 [E3]=164.81 [F3]=174.61 [G3]=196.00 [A3]=220.00 [B3]=246.94
  [C4]=261.63 [D4]=293.66 [E4]=329.63 [F4]=349.23 [G4]=392.00 [A4]=440.00 [B4]=493.88
  [C5]=523.25 [D5]=587.33 [E5]=659.25 [F5]=698.46 [G5]=783.99 [A5]=880.00 [B5]=987.77
  [C6]=1046.50 [D6]=1174.66 [E6]=1318.51 [G6]=1567.98 [A6]=1760.00
)

chime() {  # chime FILE FREQ SECONDS : a bell-like pluck with a soft octave shimmer
  local f=$1 hz=$2 d=$3
  tone "$work/a.wav" "$d" pluck "$hz" fade h 0.004 "$d" "$d"
  tone "$work/b.wav" "$d" sine "$(echo "$hz*2" | bc -l)" fade h 0.004 "$d" "$(echo "$d*0.9" | bc -l)" gain -14
  $SOX -m "$work/a.wav" "$work/b.wav" "$f" reverb 25 50 60 gain -n -4
}

# --- interface
tone "$work/click.wav" 0.07 sine 1400:900 fade h 0.002 0.07 0.06 gain -8
mp3 "$work/click.wav" click

# --- merges: a rising pentatonic ladder, one step per combo
combo_notes=(C5 D5 E5 G5 A5 C6)
for i in 1 2 3 4 5 6; do
  lo=${combo_notes[$((i - 1))]}
  chime "$work/c1.wav" "${N[$lo]}" 0.45
  hi=$(echo "${N[$lo]}*1.5" | bc -l)
  chime "$work/c2.wav" "$hi" 0.5
  $SOX "$work/c2.wav" "$work/c2d.wav" pad 0.07
  $SOX -m "$work/c1.wav" "$work/c2d.wav" "$work/combo$i.wav" gain -n -3
  mp3 "$work/combo$i.wav" "combo$i"
done

# --- explosion: a deep sine drop under filtered noise
tone "$work/boom.wav" 0.9 sine 150:38 fade q 0.005 0.9 0.8
tone "$work/noise.wav" 0.7 brownnoise fade q 0.003 0.7 0.65 lowpass 900 gain -4
$SOX -m "$work/boom.wav" "$work/noise.wav" "$work/bomb.wav" reverb 30 gain -n -2
mp3 "$work/bomb.wav" bomb

# --- piece handling
tone "$work/moveend.wav" 0.13 sine 330:170 fade q 0.003 0.13 0.1 gain -5
$SOX "$work/moveend.wav" "$work/moveend2.wav" reverb 15 gain -n -4
mp3 "$work/moveend2.wav" moveend

tone "$work/movecancel.wav" 0.22 sine 520:300 fade q 0.005 0.22 0.18 gain -8
$SOX "$work/movecancel.wav" "$work/movecancel2.wav" reverb 15 gain -n -6
mp3 "$work/movecancel2.wav" movecancel

tone "$work/rot.wav" 0.12 pinknoise fade q 0.02 0.12 0.09 bandpass 1800 1.2q gain -6
tone "$work/rott.wav" 0.06 sine 900:1300 fade q 0.003 0.06 0.05 gain -16
$SOX -m "$work/rot.wav" "$work/rott.wav" "$work/rotation.wav" gain -n -6
mp3 "$work/rotation.wav" rotation

tone "$work/nb1.wav" 0.12 sine 420:840 fade q 0.004 0.12 0.09
chime "$work/nb2.wav" "${N[E6]}" 0.25
$SOX "$work/nb2.wav" "$work/nb2d.wav" pad 0.05 gain -8
$SOX -m "$work/nb1.wav" "$work/nb2d.wav" "$work/newblock.wav" gain -n -7
mp3 "$work/newblock.wav" newblock

# --- tools
tone "$work/whoosh.wav" 0.35 pinknoise fade q 0.05 0.35 0.25 bandpass 900 0.8q gain -3
tone "$work/drop.wav" 0.3 sine 640:180 fade q 0.01 0.3 0.2 gain -10
$SOX -m "$work/whoosh.wav" "$work/drop.wav" "$work/delete.wav" reverb 20 gain -n -5
mp3 "$work/delete.wav" delete

# --- coins
chime "$work/ci1.wav" "${N[B5]}" 0.2
chime "$work/ci2.wav" "${N[E6]}" 0.45
$SOX "$work/ci1.wav" "$work/ci1t.wav" trim 0 0.09
$SOX "$work/ci1t.wav" "$work/ci2.wav" "$work/coin_in.wav" gain -n -4
mp3 "$work/coin_in.wav" coin_in
chime "$work/coin_out.wav" "${N[G5]}" 0.35
$SOX "$work/coin_out.wav" "$work/coin_out2.wav" gain -n -7
mp3 "$work/coin_out2.wav" coin_out

# --- game over: a gentle falling arpeggio settling on the tonic
parts=()
t=0
for n in G5 E5 C5 G4; do
  chime "$work/o_$n.wav" "${N[$n]}" 1.1
  $SOX "$work/o_$n.wav" "$work/od_$n.wav" pad "$t"
  parts+=("$work/od_$n.wav")
  t=$(echo "$t + 0.18" | bc -l)
done
$SOX -m "${parts[@]}" "$work/over.wav" gain -n -3
mp3 "$work/over.wav" over

# --- background music: 32 s loop, four chords twice, soft pad, bass and plucked arpeggio
chords=("C4 E4 G4 B4" "A3 C4 E4 G4" "F3 A3 C4 E4" "G3 B3 D4 A4")
roots=(C3 A3 F3 G3)
bar=4
loop=32
pads=()
k=0
for rep in 0 1; do
  for c in 0 1 2 3; do
    start=$((k * bar))
    voices=()
    for n in ${chords[$c]}; do
      tone "$work/p_$n.wav" 5.5 sine "${N[$n]}" fade q 1.2 5.5 2.2 tremolo 0.3 20 gain -26
      voices+=("$work/p_$n.wav")
    done
    tone "$work/p_bass.wav" 5.5 sine "$(echo "${N[${roots[$c]}]}/2" | bc -l)" fade q 0.4 5.5 2.5 gain -20
    voices+=("$work/p_bass.wav")
    $SOX -m -v 1 "${voices[@]}" "$work/pad_$k.wav"
    $SOX "$work/pad_$k.wav" "$work/padd_$k.wav" pad "$start"
    pads+=("$work/padd_$k.wav")
    k=$((k + 1))
  done
done
$SOX -m -v 1 "${pads[@]}" "$work/pads.wav"

# arpeggio: eight notes per chord, up and back down, the last pass an octave up
arp=()
k=0
for rep in 0 1; do
  for c in 0 1 2 3; do
    read -r a b cc d <<<"${chords[$c]}"
    pattern=("$a" "$b" "$cc" "$d" "$cc" "$b" "$cc" "$d")
    for n in "${pattern[@]}"; do
      hz=${N[$n]}
      if [ "$rep" = 1 ]; then hz=$(echo "$hz*2" | bc -l); fi
      f="$work/arp_$k.wav"
      tone "$f" 0.5 pluck "$hz" fade h 0.003 0.5 0.35 gain -14
      arp+=("$f")
      k=$((k + 1))
    done
  done
done
$SOX "${arp[@]}" "$work/arp.wav"
$SOX "$work/arp.wav" "$work/arpv.wav" reverb 45 50 80 pad 0 4

# fold everything after the loop point back onto the start, so the loop has no seam
$SOX -m -v 1 "$work/pads.wav" "$work/arpv.wav" "$work/mix.wav"
$SOX "$work/mix.wav" "$work/head.wav" trim 0 "$loop"
$SOX "$work/mix.wav" "$work/tail.wav" trim "$loop"
$SOX -m -v 1 "$work/head.wav" -v 1 "$work/tail.wav" "$work/bgm_raw.wav"
$SOX "$work/bgm_raw.wav" -c 2 "$work/bgm.wav" trim 0 "$loop" gain -n -3
mp3 "$work/bgm.wav" bgm 128

echo "sounds: $(ls "$out" | wc -l) files in $out"
