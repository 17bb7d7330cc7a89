#!/usr/bin/env bash
# Writes the seed corpora of the sound and movie fuzz targets: tiny files made here with the same
# tools as the demo game's sounds and movies (sox, oggenc, ffmpeg).
#   tests/fuzz/make_media_seeds.sh [OUT_DIR]   (default tests/fuzz/corpus)
set -euo pipefail
out=${1:-$(dirname "$0")/corpus}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out/fuzz_wav" "$out/fuzz_ogg" "$out/fuzz_movie"

# Sound effects: both sample sizes, mono and stereo, a rate the mixer converts.
sox -n -r 11025 -b 8 -c 1 "$out/fuzz_wav/mono8.wav" synth 0.02 sine 440
sox -n -r 22050 -b 16 -c 2 "$out/fuzz_wav/stereo16.wav" synth 0.02 sine 660

# Music and voices: a short mono and a short stereo stream at the lowest quality.
sox -n -r 22050 -b 16 -c 1 "$tmp/mono.wav" synth 0.1 sine 440
sox -n -r 44100 -b 16 -c 2 "$tmp/stereo.wav" synth 0.05 sine 660
oggenc -Q -q -1 -o "$out/fuzz_ogg/mono.ogg" "$tmp/mono.wav"
oggenc -Q -q -1 -o "$out/fuzz_ogg/stereo.ogg" "$tmp/stereo.wav"

# Movies: MPEG-1 system streams of a few small frames, with and without a soundtrack.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=32x24:r=25:d=0.2" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.2" \
    -c:v mpeg1video -q:v 10 -g 3 -c:a mp2 -b:a 32k -ac 1 -f mpeg "$out/fuzz_movie/with_sound"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=32x24:r=25:d=0.2" \
    -c:v mpeg1video -q:v 10 -g 3 -an -f mpeg "$out/fuzz_movie/silent"
