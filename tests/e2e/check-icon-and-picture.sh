#!/usr/bin/env bash
# Check for run-game.sh: the window carries the game's 64 x 64 icon, and
# F12 saves the picture on screen, 1280 x 960, as a new PNG under
# $XDG_PICTURES_DIR/tolve (run-game.sh points it into its scratch folder).
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"
: "${XDG_PICTURES_DIR:?run me from run-game.sh --check}"
# Read all of xprop's answer: cutting it short with head would end xprop by
# SIGPIPE, which pipefail and set -e turn into a silent failure.
icon=$(xprop -id "$WINDOW" _NET_WM_ICON)
icon=${icon:0:200}
case $icon in
  *"Icon (64 x 64)"* | *"= 64, 64,"*) echo "window icon: 64 x 64" ;;
  *) echo "the window has no 64 x 64 icon: ${icon:0:80}"; exit 1 ;;
esac
folder=$XDG_PICTURES_DIR/tolve
# Keys go to the window under the pointer (there is no window manager).
xdotool mousemove --window "$WINDOW" 640 480
xdotool key F12
for _ in $(seq 1 50); do
  picture=$(ls "$folder"/tolve-*.png 2>/dev/null | head -1 || true)
  [ -n "$picture" ] && break
  sleep 0.1
done
[ -n "$picture" ] || { echo "F12 saved no picture in $folder"; exit 1; }
sleep 0.2
size=$(identify -format '%wx%h' "$picture")
[ "$size" = 1280x960 ] || { echo "$picture is $size, expected 1280x960"; exit 1; }
leftover=$(ls -A "$folder" | grep -v '^tolve-.*\.png$' || true)
[ -z "$leftover" ] || { echo "F12 left other files: $leftover"; exit 1; }
echo "F12 saved $picture ($size)"
