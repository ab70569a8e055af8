#!/bin/sh
# Makes the game's sound effects and music from synthesised tones and noise:
#   Data/Media/SndFx/*.wav   effects, 22050 Hz mono 16-bit (named by the
#                            "Path" of their key in Data/XmlFiles/mediacfg.xml
#                            plus the variant number)
#   Data/Media/Music/*.ogg   two short tracks, Ogg Vorbis
# Needs sox and oggenc (tools/install-deps.sh). The output is the same on
# every run; commit it after changing this script.
set -eu
cd "$(dirname "$0")/.."

FX=Data/Media/SndFx
MUSIC=Data/Media/Music
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$FX" "$MUSIC"

# sox without dither or random seeds, so the files never change by themselves.
SOX="sox -q -D -R"

# effect NAME "SOX-EFFECTS" ["SOX-EFFECTS"...]: a 22050 Hz mono effect made
# of parts one after the other, each generated from a null input. Every part
# starts 6 dB down so that the filters after it have room.
effect() {
    name=$1
    shift
    i=0
    parts=""
    for spec in "$@"; do
        i=$((i + 1))
        # shellcheck disable=SC2086
        $SOX -n -r 22050 -c 1 -b 16 "$WORK/part$i.wav" $spec
        parts="$parts $WORK/part$i.wav"
    done
    # shellcheck disable=SC2086
    $SOX $parts "$FX/$name.wav"
    rm -f $parts
}

# Interface sounds.
effect button_click1 "synth 0.03 whitenoise gain -6 highpass 2500 fade 0 0.03 0.025 vol 0.5"
effect button_enter1 "synth 0.025 sine 1500 gain -6 fade 0.002 0.025 0.02 vol 0.25"
effect button_focus1 "synth 0.03 sine 1200 gain -6 fade 0.002 0.03 0.025 vol 0.2"
effect select_city1 "synth 0.08 sine 900 sine 1350 gain -6 fade 0.002 0.08 0.07 vol 0.35"
effect message_box1 "synth 0.12 sine 880 gain -6 fade 0.005 0.12 0.05 vol 0.4" \
    "synth 0.25 sine 1320 gain -6 fade 0.005 0.25 0.2 vol 0.4"
effect information1 "synth 0.35 sine 660 sine 990 gain -6 fade 0.005 0.35 0.3 vol 0.35"
effect send1 "synth 0.35 pinknoise gain -6 sinc 800-3000 fade 0.1 0.35 0.2 vol 0.6"
effect level_up1 "synth 0.1 sine 523 gain -6 fade 0.005 0.1 0.02 vol 0.4" \
    "synth 0.1 sine 659 gain -6 fade 0.005 0.1 0.02 vol 0.4" "synth 0.3 sine 784 gain -6 fade 0.005 0.3 0.25 vol 0.4"
effect research_finished1 "synth 0.6 sine 523 synth 0.6 sine mix 659 synth 0.6 sine mix 784 gain -9 fade 0.01 0.6 0.5 vol 0.5"
effect recruit_infantry1 "synth 0.5 whitenoise gain -6 highpass 800 tremolo 18 90 fade 0 0.5 0.2 vol 0.4"
effect sea_mode1 "synth 1.2 pinknoise gain -6 lowpass 900 tremolo 0.8 60 fade 0.3 1.2 0.5 vol 0.5"
# A nation laid low: a muffled drum roll and a falling horn.
effect nation_defeat1 "synth 0.6 brownnoise gain -6 lowpass 300 tremolo 14 80 fade 0.05 0.6 0.1 vol 0.6" \
    "synth 0.9 square 196-147 gain -6 lowpass 900 fade 0.02 0.9 0.6 vol 0.3"
effect begin_battle1 "synth 1.0 whitenoise gain -6 highpass 600 tremolo 22 95 fade 0.2 1.0 0.3 vol 0.5"
effect declare_war1 "synth 0.25 brownnoise gain -6 lowpass 200 fade 0 0.25 0.2 vol 0.6" \
    "synth 0.6 sawtooth 220 gain -6 lowpass 1500 fade 0.05 0.6 0.3 vol 0.45"
effect win_horn1 "synth 0.2 square 523 gain -6 lowpass 2000 fade 0.01 0.2 0.03 vol 0.3" \
    "synth 0.2 square 659 gain -6 lowpass 2000 fade 0.01 0.2 0.03 vol 0.3" \
    "synth 0.6 square 784 gain -6 lowpass 2000 fade 0.01 0.6 0.4 vol 0.3"
effect lose_horn1 "synth 0.25 square 392 gain -6 lowpass 1500 fade 0.01 0.25 0.03 vol 0.3" \
    "synth 0.25 square 330 gain -6 lowpass 1500 fade 0.01 0.25 0.03 vol 0.3" \
    "synth 0.7 square 262 gain -6 lowpass 1500 fade 0.01 0.7 0.5 vol 0.3"

# World sounds (played at their place on the battlefield).
effect dead_soldier1 "synth 0.2 brownnoise gain -6 lowpass 400 fade 0 0.2 0.18 vol 0.6"
effect dead_soldier2 "synth 0.25 brownnoise gain -6 lowpass 300 fade 0 0.25 0.22 vol 0.6"
effect small_explosion1 "synth 0.5 brownnoise gain -6 lowpass 900 fade 0 0.5 0.45 vol 0.8"
effect medium_explosion1 "synth 0.9 brownnoise gain -6 lowpass 600 fade 0 0.9 0.85 vol 0.9"
effect big_explosion1 "synth 1.6 brownnoise gain -6 lowpass 350 fade 0 1.6 1.5"
effect dead_tank1 "synth 1.2 brownnoise gain -6 lowpass 500 fade 0 1.2 1.1 vol 0.8" \
    "synth 0.4 whitenoise gain -6 highpass 3000 fade 0 0.4 0.35 vol 0.3"
effect dead_artillery1 "synth 1.0 brownnoise gain -6 lowpass 450 fade 0 1.0 0.9 vol 0.85"
effect dead_plane1 "synth 1.5 sawtooth 300-80 gain -6 lowpass 1200 fade 0 1.5 0.4 vol 0.5"
effect engine_tank1 "synth 1.0 sawtooth 48 synth 1.0 sawtooth mix 51 gain -6 lowpass 400 vol 0.5"
effect engine_armoured_car1 "synth 1.0 sawtooth 70 synth 1.0 sawtooth mix 74 gain -6 lowpass 600 vol 0.4"
# The wind over the strategic map, looped while the camera is high.
effect wind_small1 "synth 3.0 pinknoise gain -6 lowpass 700 tremolo 0.3 40 vol 0.5"

# Music: a melody of notes over a beat, in the manner of the period's bands.
# notes FILE WAVE BEAT NOTE...: each NOTE a pitch (C4, G5...) or "-" for a rest.
notes() {
    file=$1
    wave=$2
    beat=$3
    shift 3
    i=0
    parts=""
    for n in "$@"; do
        i=$((i + 1))
        part="$WORK/n$i.wav"
        if [ "$n" = "-" ]; then
            $SOX -n -r 44100 -c 1 "$part" trim 0 "$beat"
        else
            $SOX -n -r 44100 -c 1 "$part" synth "$beat" "$wave" "$n" fade 0.01 "$beat" 0.06
        fi
        parts="$parts $part"
    done
    # shellcheck disable=SC2086
    $SOX $parts "$file"
    rm -f $parts
}

# track NAME SECONDS-PER-BEAT BEATS MELODY-WAVE "MELODY" "BASS" DRUM
track() {
    name=$1
    beat=$2
    count=$3
    wave=$4
    # shellcheck disable=SC2086
    notes "$WORK/melody.wav" "$wave" "$beat" $5
    # shellcheck disable=SC2086
    notes "$WORK/bass.wav" sine "$beat" $6
    length=$(echo "$beat * $count" | bc -l)
    if [ "$7" = drum ]; then
        $SOX -n -r 44100 -c 1 "$WORK/hit.wav" synth 0.07 whitenoise gain -6 highpass 1200 fade 0 0.07 0.06 pad 0 "$(echo "$beat - 0.07" | bc -l)"
        $SOX "$WORK/hit.wav" "$WORK/drum.wav" repeat $((count - 1))
    else
        $SOX -n -r 44100 -c 1 "$WORK/drum.wav" trim 0 "$length"
    fi
    $SOX -m -v 0.35 "$WORK/melody.wav" -v 0.3 "$WORK/bass.wav" -v 0.2 "$WORK/drum.wav" -c 2 -b 16 -e signed-integer \
        "$WORK/$name.wav" \
        reverb 30 fade 0.5 "$length" 1.5
    oggenc -Q -q 2 --serial 1 -o "$MUSIC/$name.ogg" "$WORK/$name.wav"
}

MARCH="G4 C5 E5 G5 E5 C5 G4 - E5 E5 D5 C5 D5 E5 C5 - G4 C5 E5 G5 A5 G5 E5 C5 D5 D5 E5 D5 C5 - - -"
MARCH_BASS="C3 G2 C3 G2 C3 G2 C3 G2 C3 G2 G2 G2 G2 G2 C3 G2 C3 G2 C3 G2 F2 F2 C3 C3 G2 G2 G2 G2 C3 G2 C3 -"
track march 0.3 64 square "$MARCH $MARCH" "$MARCH_BASS $MARCH_BASS" drum

LAMENT="A4 - C5 B4 A4 - E4 - F4 G4 A4 - B4 - - - A4 - C5 D5 E5 - D5 C5 B4 - A4 - - - - -"
LAMENT_BASS="A2 A2 A2 A2 E2 E2 E2 E2 D2 D2 D2 D2 E2 E2 E2 E2 A2 A2 A2 A2 C3 C3 C3 C3 E2 E2 E2 E2 A2 A2 A2 A2"
track lament 0.5 32 triangle "$LAMENT" "$LAMENT_BASS" none

echo "make-sounds: $(ls "$FX" | wc -l) effects in $FX, $(ls "$MUSIC" | wc -l) tracks in $MUSIC"
