#!/usr/bin/env bash
# Check for run-game.sh: the window opened at the size given as WxH (on a
# screen too short for 1280 x 960 the game picks a whole scale that fits).
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"
want=${1:?usage: check-window-size.sh WxH}
size=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')
[ "$size" = "$want" ] || { echo "window is $size, expected $want"; exit 1; }
echo "window opened at $size"
