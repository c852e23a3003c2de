#!/bin/sh
# Synthesises Plumtarn's sounds with sox and encodes them with lame (mono, 22.05 kHz).
# Effects are short and peak-normalised; the two musics are short loops whose every
# note fades out inside its own beat, so the loop seam falls on silence (no click).
# sox runs in repeatable mode (-R) and without dither, so reruns give the same bytes.
set -eu
cd "$(dirname "$0")/.."
OUT=resources/Data
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
RATE=22050
SOX="sox -R -D"
mkdir -p "$OUT"

mp3() { # wav, name, bitrate
  lame --quiet --noreplaygain -m m -b "$3" --resample 22.05 -q 2 "$1" "$OUT/$2"
}

norm() { # in, out, target RMS dB: same loudness for every sound, peaks kept below -1 dB
  g=$($SOX "$1" -n stats 2>&1 | awk -v t="$3" '
    /^Pk lev dB/ {pk=$4} /^RMS lev dB/ {rms=$4}
    END {g=t-rms; if (pk+g > -1) g=-1-pk; printf "%.2f", g}')
  $SOX "$1" "$2" gain "$g"
}

tone() { # out, seconds, synth args...
  o=$1; d=$2; shift 2
  $SOX -n -r $RATE -c 1 -b 16 "$o" synth "$d" "$@"
}

# ---- bird calls: three different little songs
tone "$TMP/a1.wav" 0.09 sine 2400-3600 fade q 0.005 0.09 0.04
tone "$TMP/a2.wav" 0.11 sine 2600-4000 fade q 0.005 0.11 0.05
$SOX -n -r $RATE -c 1 -b 16 "$TMP/gap.wav" trim 0 0.04
$SOX "$TMP/a1.wav" "$TMP/gap.wav" "$TMP/a2.wav" "$TMP/b1.wav"
norm "$TMP/b1.wav" "$TMP/bird01.wav" -16
mp3 "$TMP/bird01.wav" bird01.mp3 64

# a warbling trill
tone "$TMP/t.wav" 0.32 sine 3000 sine 3000 fade q 0.01 0.32 0.12
$SOX "$TMP/t.wav" "$TMP/t2.wav" tremolo 28 70 bend 0.02,300,0.12 0.02,-400,0.14
norm "$TMP/t2.wav" "$TMP/bird02.wav" -16
mp3 "$TMP/bird02.wav" bird02.mp3 64

# a falling two-note whistle
tone "$TMP/w1.wav" 0.12 sine 3400-2800 fade q 0.008 0.12 0.05
tone "$TMP/w2.wav" 0.18 sine 2700-1900 fade q 0.008 0.18 0.09
$SOX -n -r $RATE -c 1 -b 16 "$TMP/gap2.wav" trim 0 0.03
$SOX "$TMP/w1.wav" "$TMP/gap2.wav" "$TMP/w2.wav" "$TMP/b3.wav"
norm "$TMP/b3.wav" "$TMP/bird03.wav" -16
mp3 "$TMP/bird03.wav" bird03.mp3 64

# ---- click: a soft wooden tick
tone "$TMP/c1.wav" 0.05 sine 1800-900 fade q 0.001 0.05 0.045
tone "$TMP/c2.wav" 0.05 triangle 900-500 fade q 0.001 0.05 0.045
$SOX -m "$TMP/c1.wav" "$TMP/c2.wav" "$TMP/c3.wav"
norm "$TMP/c3.wav" "$TMP/click.wav" -18
mp3 "$TMP/click.wav" click.mp3 64

# ---- link ticks: one short bright blip per bird joining a chain, each a step higher on a pentatonic scale
# (G5 up to E7); chains longer than ten keep the top one
i=1
for f in 784 880 1047 1175 1319 1568 1760 2093 2349 2637; do
  n=$(printf "%02d" $i)
  tone "$TMP/k1.wav" 0.06 sine "$f" fade q 0.002 0.06 0.05
  tone "$TMP/k2.wav" 0.06 sine "$((f * 2))" fade q 0.002 0.06 0.055 vol 0.3
  $SOX -m "$TMP/k1.wav" "$TMP/k2.wav" "$TMP/k3.wav"
  norm "$TMP/k3.wav" "$TMP/link$n.wav" -22
  mp3 "$TMP/link$n.wav" "link$n.mp3" 48
  i=$((i + 1))
done

# ---- notes for jingles and music: plucked tones with their own decay
note() { # out, seconds, note name, volume
  $SOX -n -r $RATE -c 1 -b 16 "$1" synth "$2" pluck "$3" fade q 0.004 "$2" "$(echo "$2" | awk '{print $1*0.7}')" vol "$4"
}
rest() { $SOX -n -r $RATE -c 1 -b 16 "$1" trim 0 "$2"; }

seq_to() { # out, seconds per step, volume, notes ("-" is a rest)
  out=$1; step=$2; vol=$3; shift 3
  i=0; list=""
  for n in "$@"; do
    f="$TMP/n_$(basename "$out")_$i.wav"
    if [ "$n" = "-" ]; then rest "$f" "$step"; else note "$f" "$step" "$n" "$vol"; fi
    list="$list $f"; i=$((i + 1))
  done
  # shellcheck disable=SC2086
  $SOX $list "$out"
}

# win: rising major arpeggio and a ringing top note
seq_to "$TMP/win1.wav" 0.11 0.8 C5 E5 G5 C6 E6
note "$TMP/win2.wav" 0.7 G6 0.8
$SOX "$TMP/win1.wav" "$TMP/win2.wav" "$TMP/win3.wav"
norm "$TMP/win3.wav" "$TMP/game-win.wav" -16
mp3 "$TMP/game-win.wav" game-win.mp3 64

# fail: a slow descending line ending low
seq_to "$TMP/f1.wav" 0.22 0.8 G4 E4 C4
$SOX -n -r $RATE -c 1 -b 16 "$TMP/f2.wav" synth 0.7 triangle 196-147 fade q 0.01 0.7 0.5 vol 0.6
$SOX "$TMP/f1.wav" "$TMP/f2.wav" "$TMP/f3.wav"
norm "$TMP/f3.wav" "$TMP/game-fail.wav" -16
mp3 "$TMP/game-fail.wav" game-fail.mp3 64

# ---- music loops: melody, bass and a soft tick, mixed and trimmed to whole bars
music() { # out name, melody file, bass file
  out=$1; mel=$2; bas=$3
  # both parts are whole bars of equal length; every note decays to zero in its step
  $SOX -m -v 0.55 "$mel" -v 0.45 "$bas" "$TMP/mix.wav"
  norm "$TMP/mix.wav" "$TMP/mixn.wav" -20
  mp3 "$TMP/mixn.wav" "$out" 48
}

# title: relaxed, C major pentatonic, 32 eighths at 112 bpm
S=0.268
seq_to "$TMP/m_mel.wav" $S 0.6 E5 G5 A5 G5 E5 - D5 E5  G5 A5 C6 A5 G5 - E5 D5 \
                              C5 D5 E5 G5 A5 - G5 E5  D5 E5 D5 C5 D5 - - -
seq_to "$TMP/m_bas.wav" $S 0.7 C3 - G3 - C3 - G3 -    F3 - C4 - F3 - C4 - \
                              A2 - E3 - A2 - E3 -    G2 - D3 - G2 - D3 -
music main_music.mp3 "$TMP/m_mel.wav" "$TMP/m_bas.wav"

# game: a little brisker, G major, 32 eighths at 128 bpm
S=0.234
seq_to "$TMP/g_mel.wav" $S 0.55 G5 - B5 D6 B5 - A5 G5  E5 - G5 A5 B5 - A5 -  \
                               G5 - B5 D6 E6 - D6 B5  A5 - B5 A5 G5 - - -
seq_to "$TMP/g_bas.wav" $S 0.7 G2 D3 G3 D3 G2 D3 G3 D3  E2 B2 E3 B2 E2 B2 E3 B2 \
                              C3 G3 C4 G3 C3 G3 C4 G3  D3 A3 D4 A3 D3 A3 D4 A3
music game_scene_bg.mp3 "$TMP/g_mel.wav" "$TMP/g_bas.wav"

ls -l "$OUT"/*.mp3
