#!/bin/sh
# Installs what the map generator reads and runs with: Python 3 with its
# Debian packages, the Debian geographic data, and the npm package of land
# and country outlines (into tools/content/.inputs, which git ignores). The
# game and its tests need none of this. Idempotent.
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
WORLD_ATLAS="world-atlas@2.0.2"

# npm may come with a Node.js of its own; Debian's is taken only when there is none.
NPM=""
command -v npm >/dev/null 2>&1 || NPM="npm"
"$HERE/../install-deps.sh" python3-numpy python3-pil python3-shapely python3-pyproj python3-netcdf4 \
    python3-scipy gmt-gshhg-low marble-qt-data python-cartopy-data $NPM

if [ ! -f "$HERE/.inputs/node_modules/world-atlas/countries-50m.json" ]; then
    mkdir -p "$HERE/.inputs"
    npm install --prefix "$HERE/.inputs" --no-audit --no-fund --ignore-scripts "$WORLD_ATLAS"
fi
