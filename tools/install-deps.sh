#!/bin/sh
# Installs the Debian packages the build, the tests and the game need, and
# any further packages named as arguments (tools/content/install-inputs.sh).
# Idempotent: asks apt only for what is missing, and updates the package
# lists only when something is.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config ccache python3 clang lld
zlib1g-dev libtinyxml-dev libluajit2-5.1-dev libcppunit-dev
libogg-dev libtheora-dev libvorbis-dev
libsdl2-dev libx11-dev libepoxy-dev libgl1-mesa-dri libegl1-mesa xvfb xauth x11-utils
libopenal-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
libgtest-dev libgmock-dev libbenchmark-dev
gzip imagemagick ffmpeg sox vorbis-tools
$*
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "install-deps: installing$missing"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
