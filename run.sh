#!/bin/sh
# Installs what is missing, builds Release, prepares the game folder and
# starts the game with the given arguments. Without a display it runs on a
# virtual one.
set -eu
cd "$(dirname "$0")"
./tools/install-deps.sh

BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc)"

if [ ! -x "$BUILD/sources/kelmo" ]; then
    echo "run.sh: there is no game executable to start yet"
    exit 1
fi

GAME="$BUILD/game"
mkdir -p "$GAME"
[ -e "$GAME/Data" ] || ln -s "$(pwd)/Data" "$GAME/Data"
# The player's own configuration files are never overwritten.
for cfg in defaults/config.*; do
    [ -e "$cfg" ] || continue
    name=$(basename "$cfg")
    [ -e "$GAME/$name" ] || cp "$cfg" "$GAME/$name"
done

cd "$GAME"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" ../sources/kelmo "$@"
fi
exec ../sources/kelmo "$@"
