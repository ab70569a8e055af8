#!/bin/sh
# Installs what the map generator reads and runs with: Python 3 with its
# Debian packages, the Debian geographic data, and the npm package of land
# polygons (into tools/content/.inputs, which git ignores). The game and
# its tests need none of this. Idempotent.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)

PACKAGES="
python3 python3-numpy python3-pil python3-shapely python3-pyproj python3-netcdf4 python3-scipy
gmt-gshhg-low marble-qt-data python-cartopy-data npm
"
WORLD_ATLAS="world-atlas@2.0.2"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    echo "install-inputs: installing$missing"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi

if [ ! -f "$HERE/.inputs/node_modules/world-atlas/land-50m.json" ]; then
    mkdir -p "$HERE/.inputs"
    npm install --prefix "$HERE/.inputs" --no-audit --no-fund --ignore-scripts "$WORLD_ATLAS"
fi
