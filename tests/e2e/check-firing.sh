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
pistol=Assets/pistol.png
ui=Assets/ui.png

shot() { import -window "$WINDOW" "png:$1"; }

# The window region (x, y, w, h in overlay pixels) of a screenshot, at 1:1.
overlay_crop() { # in x y w h out
  convert "$1" -crop "$(($4 * 4))x$(($5 * 4))+$(($2 * 4))+$(($3 * 4))" +repage -sample 25% "png:$6"
}

# Pixels of a crop that differ from a sheet cell drawn over it.
cell_difference() { # crop sheet sx sy w h
  convert "$1" \( "$2" -crop "${5}x${6}+${3}+${4}" +repage \) -composite "png:$work/expected.png"
  compare -metric AE "$1" "$work/expected.png" null: 2>&1 || true
}

# Which of `count` cells (sheet x = first + step * i) best explains the crop.
best_cell() { # crop sheet first step y w h count
  local best=-1 best_diff=999999 i diff
  for ((i = 0; i < $8; i++)); do
    diff=$(cell_difference "$1" "$2" $(($3 + $4 * i)) "$5" "$6" "$7")
    diff=${diff%%.*}
    if [ "$diff" -lt "$best_diff" ]; then best=$i best_diff=$diff; fi
  done
  echo "$best $best_diff"
}

# Pixels of the health read-out (three digits from (6, 221)) that differ
# from the digits given.
health_difference() { # screenshot d0 d1 d2
  overlay_crop "$1" 6 221 20 11 "$work/health.png"
  convert "$work/health.png" \
    \( "$ui" -crop "6x11+$((7 * $2 + 1))+34" +repage \) -geometry +0+0 -composite \
    \( "$ui" -crop "6x11+$((7 * $3 + 1))+34" +repage \) -geometry +7+0 -composite \
    \( "$ui" -crop "6x11+$((7 * $4 + 1))+34" +repage \) -geometry +14+0 -composite "png:$work/expected.png"
  local n
  n=$(compare -metric AE "$work/health.png" "$work/expected.png" null: 2>&1 || true)
  echo "${n%%.*}"
}

gun_cell() { # screenshot -> cell of gun 0 (standing at (200, 140)) and its difference
  overlay_crop "$1" 200 140 96 100 "$work/gun.png"
  best_cell "$work/gun.png" "$pistol" 0 96 0 96 100 3
}

# Bright casing texels: used nowhere else on the gun and HUD sheets.
casing_pixels() {
  convert "$1" -alpha off -fill black +opaque "#FFDD57" -fill white -opaque "#FFDD57" \
    -format '%[fx:round(mean*w*h)]' info:
}

# Share (0..1000) of the view above the gun that differs between two shots.
view_change() {
  local a=$work/view-a.png b=$work/view-b.png n
  overlay_crop "$1" 0 20 320 110 "$a"
  overlay_crop "$2" 0 20 320 110 "$b"
  n=$(compare -metric AE -fuzz 4% "$a" "$b" null: 2>&1 || true)
  echo $((${n%%.*} * 1000 / (320 * 110)))
}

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
