#!/usr/bin/env bash
# Check for run-game.sh: the picture keeps its 4:3 shape at a whole-number
# scale between black bars when the window is resized, and F11 and
# Alt+Enter toggle desktop fullscreen and back (needs a window manager).
# Reads the live window ($WINDOW on $DISPLAY).
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# brightest INPUT X Y W H: the largest channel value (0..255) in a box.
brightest() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -format '%[fx:int(255*maxima)]' info:
}

# The game's view: 320 x 240 unless the build chose another size.
vw=${TOLVE_VIEW_WIDTH:-320}
vh=${TOLVE_VIEW_HEIGHT:-240}

# expect_picture SHOT W H: the window is W x H, the picture sits where the
# largest whole scale of the view puts it, and everything around is black.
expect_picture() {
  local shot=$1 w=$2 h=$3
  local size
  size=$(identify -format '%wx%h' "$shot")
  [ "$size" = "${w}x${h}" ] || { echo "window is $size, expected ${w}x${h}"; return 1; }
  local sx=$((w / vw)) sy=$((h / vh))
  local s=$((sx < sy ? sx : sy))
  s=$((s > 0 ? s : 1))
  local pw=$((vw * s)) ph=$((vh * s))
  local x=$(((w - pw) / 2)) y=$(((h - ph) / 2))
  if [ "$x" -gt 0 ]; then
    [ "$(brightest "$shot" 0 0 "$x" "$h")" -eq 0 ] || { echo "left bar is not black"; return 1; }
    [ "$(brightest "$shot" $((x + pw)) 0 $((w - x - pw)) "$h")" -eq 0 ] || { echo "right bar is not black"; return 1; }
  fi
  if [ "$y" -gt 0 ]; then
    [ "$(brightest "$shot" 0 0 "$w" "$y")" -eq 0 ] || { echo "top bar is not black"; return 1; }
    [ "$(brightest "$shot" 0 $((y + ph)) "$w" $((h - y - ph)))" -eq 0 ] || { echo "bottom bar is not black"; return 1; }
  fi
  # The picture itself: the view, lit, fills it edge to edge (the game is
  # started with --play long enough for the level-start black bars to open).
  [ "$(brightest "$shot" "$x" "$y" "$pw" $((ph / 8)))" -gt 0 ] || { echo "no picture at the top of ($x, $y) ${pw}x${ph}"; return 1; }
  [ "$(brightest "$shot" "$x" $((y + ph - ph / 8)) "$pw" $((ph / 8)))" -gt 0 ] || { echo "no picture at the bottom"; return 1; }
  echo "${w}x${h}: picture ${pw}x${ph} at ($x, $y), scale $s, black bars around"
}

# shoot W H NAME: waits until the window has the size, then saves it.
shoot() {
  local w=$1 h=$2 out="$work/$3.png"
  for _ in $(seq 1 15); do
    import -window "$WINDOW" "png:$out"
    [ "$(identify -format '%wx%h' "$out")" = "${w}x${h}" ] && break
    sleep 0.2
  done
  sleep 0.3 # a frame or two at the new size
  import -window "$WINDOW" "png:$out"
  echo "$out"
}

# expect_picture_soon W H NAME: shoots until the picture is as expected, for
# a few seconds (on a loaded machine the first shot can come before the
# level-start bars have opened), then judges the last shot.
expect_picture_soon() {
  local w=$1 h=$2 shot
  for _ in $(seq 1 10); do
    shot=$(shoot "$w" "$h" "$3")
    expect_picture "$shot" "$w" "$h" >/dev/null && break
    sleep 0.3
  done
  expect_picture "$shot" "$w" "$h"
}

expect_picture_soon 1280 960 start

xdotool windowsize "$WINDOW" 1000 700
expect_picture_soon 1000 700 resized

xdotool windowsize "$WINDOW" 1270 800 # wider than 4:3: bars left and right too
expect_picture_soon 1270 800 wide

read -r screen_w screen_h < <(xdotool getdisplaygeometry)
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
xdotool key F11
expect_picture_soon "$screen_w" "$screen_h" fullscreen
xdotool key F11
sleep 0.5
size=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')
[ "$size" != "${screen_w}x${screen_h}" ] || { echo "F11 did not leave fullscreen"; exit 1; }
echo "F11 left fullscreen: $size"
xdotool key alt+Return
expect_picture_soon "$screen_w" "$screen_h" alt-enter
xdotool key alt+Return
sleep 0.5
size=$(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ {print $2}')
[ "$size" != "${screen_w}x${screen_h}" ] || { echo "Alt+Enter did not leave fullscreen"; exit 1; }
echo "Alt+Enter toggled fullscreen on and off"
