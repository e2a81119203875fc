#!/usr/bin/env bash
# Check for run-game.sh: the player moves and turns in a real window.
# Compares pictures of a band of the view above the title (window rows
# 160..319, over the first level's start) before and after real X input:
#   - nothing pressed: the picture stays (the baseline for the rest);
#   - the pointer moved before any click: the view does not turn;
#   - a left click captures the pointer; moving the mouse then turns the view;
#   - holding W walks forward and changes the view.
# KEEP_SHOTS=DIR keeps the pictures there.
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP_SHOTS:-}" ] && trap 'cp "$work"/*.png "$KEEP_SHOTS"/; rm -rf "$work"' EXIT
band="1280x160+0+160"

# Saves the band as $work/NAME.png and prints that path.
shot() {
  import -window "$WINDOW" -crop "$band" +repage "png:$work/$1.png"
  echo "$work/$1.png"
}

# Pixels that differ by more than a little between two pictures of the band
# (compare may print large counts as 1.2e+06).
changed() {
  { compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d\n", $1 }'
}

expect_still() {
  local what=$1 n
  n=$(changed "$2" "$3")
  echo "$what: $n pixels changed"
  [ "$n" -lt 2000 ] || { echo "check-movement.sh: $what changed the view ($n pixels)" >&2; exit 1; }
}

expect_moved() {
  local what=$1 n
  n=$(changed "$2" "$3")
  echo "$what: $n pixels changed"
  [ "$n" -gt 20000 ] || { echo "check-movement.sh: $what left the view as it was ($n pixels)" >&2; exit 1; }
}

# The level is drawn and the black bars of the level start have left the
# band once two pictures a moment apart agree.
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
xdotool mousemove --window "$WINDOW" 640 480
before=$(shot start)
for i in $(seq 1 40); do
  sleep 0.25
  now=$(shot "settle$i")
  n=$(changed "$before" "$now")
  [ "$n" -lt 2000 ] && [ "$(convert "$now" -format '%[fx:mean>0.02]' info:)" = 1 ] && break
  before=$now
done

sleep 0.4
still=$(shot still)
expect_still "nothing pressed" "$now" "$still"

xdotool mousemove_relative -- 60 0
sleep 0.4
free=$(shot free)
expect_still "pointer moved while free" "$still" "$free"

# The capturing click also fires a shot: let its flash fade.
xdotool click 1
sleep 1.2
captured=$(shot captured)
xdotool mousemove_relative -- 40 0
sleep 0.5
turned=$(shot turned)
expect_moved "mouse moved while captured" "$captured" "$turned"

xdotool keydown w
sleep 0.3
xdotool keyup w
sleep 0.4
walked=$(shot walked)
expect_moved "W held" "$turned" "$walked"
