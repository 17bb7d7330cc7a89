#!/usr/bin/env bash
# Makes the demo game's movies in OUT (the game directory) with ffmpeg: pictures drawn by its
# colour and overlay sources, a tone for the soundtrack, encoded as MPEG-1 system streams
# (MPEG-1 video, MPEG-1 layer II audio). DATA/1 holds the full-size movies, DATA/2 the small
# ones the low-quality option plays. Movie files carry no extension.
set -euo pipefail
out=$1
mkdir -p "$out/DATA/1" "$out/DATA/2"

# movie FILE WIDTH HEIGHT SECONDS VIDEO-FILTER TONE-HZ
movie() {
    local file=$1 w=$2 h=$3 len=$4 graph=$5 tone=$6
    ffmpeg -hide_banner -loglevel error -y \
        -f lavfi -i "$graph" \
        -f lavfi -i "sine=frequency=$tone:sample_rate=44100:duration=$len,afade=t=out:st=$((len - 1)):d=1" \
        -filter_complex "[0:v]scale=$w:$h,format=yuv420p[v]" -map "[v]" -map 1:a \
        -t "$len" -r 25 -c:v mpeg1video -q:v 3 -g 12 -c:a mp2 -b:a 128k -ac 2 \
        -f mpeg "$file"
}

# The opening: a pale bar sweeps across a deep blue that slowly turns, fading in and out.
opening() {
    echo "color=c=0x1c2a5a:s=800x600:r=25:d=6[bg];color=c=0xe8d8a0:s=120x600:r=25:d=6[bar];[bg][bar]overlay=x='mod(t*260,920)-120':y=0,hue=h='t*20',fade=t=in:st=0:d=1,fade=t=out:st=5:d=1"
}

# The scripted movie (also the first movie of the movie room): three colour bands that take
# turns to brighten, with a lighter tone.
bands() {
    echo "color=c=0x802020:s=800x200:r=25:d=5[a];color=c=0x208020:s=800x200:r=25:d=5[b];color=c=0x202080:s=800x200:r=25:d=5[c];[a][b][c]vstack=inputs=3,eq=brightness='0.2*sin(t*3)':eval=frame,fade=t=in:st=0:d=0.5,fade=t=out:st=4.5:d=0.5"
}

movie "$out/DATA/1/opening" 800 600 6 "$(opening)" 440
movie "$out/DATA/2/opening" 320 240 6 "$(opening)" 440
movie "$out/DATA/1/f1add" 800 600 5 "$(bands)" 660
movie "$out/DATA/2/f1add" 320 240 5 "$(bands)" 660
