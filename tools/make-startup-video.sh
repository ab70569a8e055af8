#!/bin/sh
# Makes the start-up clip Data/Media/Video/startup.ogg: three seconds of a
# dark khaki field with a light band sweeping across and a low horn-like
# chord that swells and fades; Ogg Theora 320x176 at 25 frames a second with
# 2-channel Vorbis sound (the video player's format). Needs ffmpeg
# (tools/install-deps.sh); commit the clip after changing this script.
set -eu
cd "$(dirname "$0")/.."

OUT=Data/Media/Video
mkdir -p "$OUT"
SECONDS_LONG=3
ffmpeg -hide_banner -loglevel error -nostdin -y -fflags +bitexact \
    -filter_complex "color=c=0x3b3a22:s=320x176:r=25:d=$SECONDS_LONG[bg];\
color=c=0xd8c89a:s=40x176:r=25:d=$SECONDS_LONG[band];\
[bg][band]overlay=x='round(-40+120*t)':y=0:eval=frame[v];\
aevalsrc=exprs='0.3*sin(PI*t/$SECONDS_LONG)*(sin(2*PI*110*t)+0.5*sin(2*PI*165*t))|0.3*sin(PI*t/$SECONDS_LONG)*(sin(2*PI*110*t)+0.5*sin(2*PI*138.6*t))':s=44100:d=$SECONDS_LONG:n=64[a]" \
    -map "[v]" -c:v libtheora -q:v 7 -map "[a]" -c:a libvorbis -q:a 3 \
    -flags +bitexact -map_metadata -1 "$OUT/startup.ogg"
