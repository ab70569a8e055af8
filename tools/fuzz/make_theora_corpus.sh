#!/bin/sh
# Seed clips for fuzz_theora: small Ogg files with and without sound, with
# sound of 1 and 6 channels (played silent), a picture of an odd size and a
# clip cut off in the middle, each after the target's choice byte (sound on,
# byte order 3).
set -eu
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ff() {
    ffmpeg -hide_banner -loglevel error -nostdin -y "$@"
}
ff -f lavfi -i "testsrc=s=64x48:r=10:d=0.5" -f lavfi -i "sine=f=440:d=0.5:r=22050" -ac 2 \
    -c:v libtheora -q:v 5 -c:a libvorbis "$tmp/av.ogg"
ff -f lavfi -i "testsrc=s=48x32:r=10:d=0.3" -c:v libtheora -q:v 5 "$tmp/v.ogg"
ff -f lavfi -i "sine=f=440:d=0.3:r=22050" -ac 2 -c:a libvorbis "$tmp/a.ogg"
ff -f lavfi -i "testsrc=s=32x32:r=10:d=0.3" -f lavfi -i "sine=f=440:d=0.3:r=22050" -ac 1 \
    -c:v libtheora -q:v 5 -c:a libvorbis "$tmp/mono.ogg"
ff -f lavfi -i "testsrc=s=32x32:r=10:d=0.3" -f lavfi -i "sine=f=440:d=0.3:r=22050" -ac 6 \
    -c:v libtheora -q:v 5 -c:a libvorbis "$tmp/six.ogg"
ff -f lavfi -i "testsrc=s=50x30:r=10:d=0.3" -c:v libtheora -q:v 5 "$tmp/odd.ogg"
head -c "$(($(wc -c < "$tmp/av.ogg") / 2))" "$tmp/av.ogg" > "$tmp/cut.ogg"
for clip in av v a mono six odd cut; do
    { printf '\007'; cat "$tmp/$clip.ogg"; } > "$out/$clip"
done
