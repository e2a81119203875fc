#!/bin/sh
# Recompiles the three level sources into Assets/*.MAP and redraws their
# previews in docs/. Run from the repository root after building the tools:
#   tools/mapc/rebuild-levels.sh [BUILD_DIR]     (default: build)
set -e
build=${1:-build}
for level in prison:PRISON dock:DOCK ship:SHIP; do
    name=${level%%:*}
    map=Assets/${level##*:}.MAP
    "$build/tools/mapc/mapc" "levels/$name.lvl" "$map"
    "$build/tools/mapview/mapview" "$map" "docs/map-$name.png" "Assets/$name.png" 14
    echo "$map and docs/map-$name.png"
done
