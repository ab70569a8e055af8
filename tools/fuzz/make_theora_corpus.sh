#!/bin/sh
# Seed clips for fuzz_theora: small Ogg files with and without sound, each
# after the target's choice byte (sound on, byte order 3).
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "testsrc=s=64x48:r=10:d=0.5" \
    -f lavfi -i "sine=f=440:d=0.5:r=22050" -ac 2 -c:v libtheora -q:v 5 -c:a libvorbis "$tmp/av.ogg"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "testsrc=s=48x32:r=10:d=0.3" \
    -c:v libtheora -q:v 5 "$tmp/v.ogg"
ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "sine=f=440:d=0.3:r=22050" -ac 2 \
    -c:a libvorbis "$tmp/a.ogg"
for clip in av v a; do
    { printf '\007'; cat "$tmp/$clip.ogg"; } > "$out/$clip"
done
