#!/bin/sh
# Installs what is missing, builds Release, prepares the game folder and
# starts the game with the given arguments. Without a display it runs on a
# virtual one, which stays until the game has ended.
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
# The player's own configuration files are never overwritten. A new game
# folder of this developer's launcher gets the developer console.
for cfg in defaults/config.*; do
    [ -e "$cfg" ] || continue
    name=$(basename "$cfg")
    [ -e "$GAME/$name" ] && continue
    cp "$cfg" "$GAME/$name"
    if [ "$name" = config.own ]; then
        printf 'showConsole\ttrue\t\t// show console\n' >> "$GAME/$name"
    fi
done

# The debug text dates the build by the executable in the game folder.
ln -sfn "$(pwd)/$BUILD/sources/kelmo" "$GAME/kelmo"

cd "$GAME"
if [ -n "${DISPLAY:-}" ]; then
    exec ../sources/kelmo "$@"
fi

# No display: a virtual one of the game's own, in a session of its own so
# that Ctrl+C reaches the game alone. The display stays until the game has
# ended in order (it writes its configuration on the way out), then goes.
tmp=$(mktemp -d)
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then
        kill -TERM "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Only this user's programs may use the display: a cookie in an
# authority file of our own.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
export XAUTHORITY="$tmp/Xauthority"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>/dev/null
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" \
    3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
# Xvfb picks a free display and writes its number once it is ready.
tries=0
while ! grep -q '^[0-9]' "$tmp/display" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "run.sh: the virtual display did not start:" >&2
        cat "$tmp/xvfb.log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$tmp/display")"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

../sources/kelmo "$@" &
game=$!
# From here a signal to this script goes on to the game (Ctrl+C reaches it
# directly as well); the script waits for the game to end either way.
trap 'kill -INT "$game" 2>/dev/null || true' INT
trap 'kill -TERM "$game" 2>/dev/null || true' TERM
status=0
while :; do
    if wait "$game"; then
        status=0
    else
        status=$?
    fi
    kill -0 "$game" 2>/dev/null || break
done
exit "$status"
