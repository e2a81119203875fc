#!/usr/bin/env bash
# Check for run-game.sh: the player's first shots, as seen in the live window
# ($WINDOW on $DISPLAY). Pictures are read back at the game's own 320 x 240
# resolution and compared with the gun and HUD sheets in Assets/.
#   1. Once the view has opened, the health reads 100 and the gun rests.
#   2. Moving the pointer does not turn the view while it is free.
#   3. Holding the left button captures the pointer and fires: the gun shows
#      its firing or recoil picture and a casing flies.
#   4. Captured, the pointer turns the view.
# Frame timers run slower in a sanitizer build, so every wait polls.
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/screen.sh"

xdotool mousemove --window "$WINDOW" 640 480

# 1. Wait for the bars to open and the gun to rise.
ready=""
for _ in $(seq 1 60); do
  shot "$work/rest.png"
  health=$(health_difference "$work/rest.png" 1 0 0)
  read -r cell diff < <(gun_cell "$work/rest.png")
  if [ "$health" -le 3 ] && [ "$cell" = 0 ] && [ "$diff" -le 20 ]; then
    ready=yes
    break
  fi
  sleep 0.25
done
[ -n "$ready" ] || { echo "no resting gun and health 100: read-out $health pixels off, gun cell $cell ($diff pixels off)"; exit 1; }
other=$(health_difference "$work/rest.png" 0 0 0)
[ "$other" -gt 10 ] || { echo "the read-out matches 000 as well as 100: digits not drawn?"; exit 1; }
echo "health reads 100; gun at rest"
[ "$(casing_pixels "$work/rest.png")" -eq 0 ] || { echo "casing colours on screen before any shot"; exit 1; }

# 2. A free pointer does not turn the view.
xdotool mousemove_relative -- 200 0
sleep 0.5
shot "$work/free.png"
change=$(view_change "$work/rest.png" "$work/free.png")
[ "$change" -lt 100 ] || { echo "the view turned ($change/1000 changed) while the pointer was free"; exit 1; }
xdotool mousemove --window "$WINDOW" 640 480

# 3. Hold the button: capture, fire, recoil, casings.
xdotool mousedown 1
recoil="" casing=""
for _ in $(seq 1 40); do
  shot "$work/firing.png"
  read -r cell _ < <(gun_cell "$work/firing.png")
  [ "$cell" -ge 1 ] && recoil=$cell
  [ "$(casing_pixels "$work/firing.png")" -gt 0 ] && casing=yes
  [ -n "$recoil" ] && [ -n "$casing" ] && break
done
xdotool mouseup 1
[ -n "$recoil" ] || { echo "the gun never left its resting picture while firing"; exit 1; }
[ -n "$casing" ] || { echo "no casing seen while firing"; exit 1; }
echo "firing: gun picture $recoil seen, casing seen"

# 4. Captured, the pointer turns the view. Let the muzzle light fade first.
sleep 1.5
shot "$work/still.png"
xdotool mousemove_relative -- 200 0
turned=""
for _ in $(seq 1 20); do
  sleep 0.2
  shot "$work/turned.png"
  change=$(view_change "$work/still.png" "$work/turned.png")
  if [ "$change" -ge 300 ]; then
    turned=yes
    break
  fi
done
[ -n "$turned" ] || { echo "the captured pointer did not turn the view ($change/1000 changed)"; exit 1; }
echo "captured pointer turns the view ($change/1000 changed)"
