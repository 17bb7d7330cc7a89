#!/usr/bin/env bash
# Makes the demo game's sounds in OUT (the game directory): music and effects synthesised with
# sox, voices spoken by espeak-ng, music and voices encoded with oggenc. Everything is made
# here from nothing, so the demo carries no recorded sound.
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/SOUND/BGM" "$out/SOUND/SE/SYSTEM" "$out/SOUND/VOICE"

# One chord of soft plucked notes (mono), length $1 seconds, notes after it.
chord() {
    local len=$1 file=$2
    shift 2
    local parts=()
    local i=0
    for note in "$@"; do
        sox -n -r 44100 -c 1 -b 16 "$tmp/n$i.wav" synth "$len" pluck "$note" fade 0.02 "$len" 0.6 vol 0.25
        parts+=("$tmp/n$i.wav")
        i=$((i + 1))
    done
    sox -m "${parts[@]}" "$file"
}

# The music: four chords of two seconds, looping seamlessly (each chord dies away in its bar).
chord 2 "$tmp/c1.wav" C3 G3 C4 E4
chord 2 "$tmp/c2.wav" A2 E3 A3 C4
chord 2 "$tmp/c3.wav" F2 C3 F3 A3
chord 2 "$tmp/c4.wav" G2 D3 G3 B3
sox "$tmp/c1.wav" "$tmp/c2.wav" "$tmp/c3.wav" "$tmp/c4.wav" "$tmp/mirror.wav" remix 1 1 reverb 30
oggenc -Q -q 4 -o "$out/SOUND/BGM/mirror.ogg" "$tmp/mirror.wav"

# The title music: the same chords, slower and lower.
chord 3 "$tmp/t1.wav" C2 G2 E3
chord 3 "$tmp/t2.wav" F2 C3 A3
sox "$tmp/t1.wav" "$tmp/t2.wav" "$tmp/title.wav" remix 1 1
oggenc -Q -q 4 -o "$out/SOUND/BGM/title.ogg" "$tmp/title.wav"

# Effects: a chime and a gust of wind.
sox -n -r 44100 -c 1 -b 16 "$out/SOUND/SE/chime.wav" synth 1.5 pluck A5 fade 0 1.5 1.2 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$out/SOUND/SE/wind.wav" synth 2.5 pinknoise band 700 500 fade 0.6 2.5 1.0 vol 0.4

# Interface sounds, by their slot names.
blip() {
    sox -n -r 44100 -c 1 -b 16 "$out/SOUND/SE/SYSTEM/$1" synth "$2" sine "$3" fade 0.005 "$2" 0.05 vol 0.4
}
blip ok.wav 0.12 880
blip cancel.wav 0.15 440
blip logo.wav 0.8 660
blip test.wav 0.4 1000
blip watch01.wav 0.05 2000
blip beep01.wav 0.1 1320
blip beep02.wav 0.1 990

# Voices of the text room.
speak() {
    espeak-ng -v "$2" -s 150 -w "$tmp/$1.wav" "$3"
    oggenc -Q -q 2 -o "$out/SOUND/VOICE/$1.ogg" "$tmp/$1.wav"
}
speak akane001 ja "ここが言葉の部屋。"
speak ren001 ja "途中で止まることもある。"
speak ren002 ja "ほら、ここで一息。"
