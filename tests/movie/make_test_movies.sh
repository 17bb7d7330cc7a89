#!/usr/bin/env bash
# Makes the movies the movie tests play, in OUT, with ffmpeg.
#   bands      160 x 120, 25 fps, 2 s: for 1 s red over green over blue (bands 40 rows high),
#              then 1 s white over black over yellow; a 1 kHz tone throughout.
#   magenta    the same size and length, all magenta, silent tone of 500 Hz.
#   size320    320 x 240, 0.2 s, grey (for the texture extent).
#   mpeg2      the bands' first second with MPEG-2 video in a program stream.
#   oversize   2048 x 32 MPEG-1, 0.2 s.
#   truncated  the first 6 KB of bands.
#   garbage    3600 bytes of text.
#   spliced    two 0.4 s halves of 160 x 120 joined byte by byte: the first with stereo sound,
#              the second with mono sound (the sound changes its channels mid-stream).
set -euo pipefail
out=$1
mkdir -p "$out"
band() { # colour duration label
    echo "color=c=$1:s=160x40:r=25:d=$2[$3]"
}
phases="$(band red 1 a1);$(band lime 1 b1);$(band blue 1 c1);[a1][b1][c1]vstack=inputs=3[p1];\
$(band white 1 a2);$(band black 1 b2);$(band yellow 1 c2);[a2][b2][c2]vstack=inputs=3[p2];\
[p1][p2]concat=n=2:v=1:a=0,format=yuv420p"
encode() { # file video-graph seconds tone codec format
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "$2" \
        -f lavfi -i "sine=frequency=$4:sample_rate=44100:duration=$3" \
        -map 0:v -map 1:a -t "$3" -r 25 -c:v "$5" -q:v 2 -c:a mp2 -b:a 128k -ac 2 -f "$6" "$1"
}
encode "$out/bands" "$phases" 2 1000 mpeg1video mpeg
encode "$out/magenta" "color=c=magenta:s=160x120:r=25:d=2,format=yuv420p" 2 500 mpeg1video mpeg
encode "$out/size320" "color=c=gray:s=320x240:r=25:d=0.2,format=yuv420p" 0.2 500 mpeg1video mpeg
encode "$out/mpeg2" "$phases" 1 1000 mpeg2video vob
encode "$out/oversize" "color=c=gray:s=2048x32:r=25:d=0.2,format=yuv420p" 0.2 500 mpeg1video mpeg
head -c 6144 "$out/bands" > "$out/truncated"
printf "not a movie\n%.0s" {1..300} > "$out/garbage"
half() { # file channels colour
    ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=$3:s=160x120:r=25:d=0.4" \
        -f lavfi -i "sine=frequency=700:sample_rate=44100:duration=0.4" \
        -t 0.4 -c:v mpeg1video -q:v 2 -c:a mp2 -b:a 128k -ac "$2" -f mpeg "$1"
}
half "$out/spliced.1" 2 red
half "$out/spliced.2" 1 blue
cat "$out/spliced.1" "$out/spliced.2" > "$out/spliced"
rm "$out/spliced.1" "$out/spliced.2"
