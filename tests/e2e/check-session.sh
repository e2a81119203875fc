#!/usr/bin/env bash
# Check for run-game.sh (started with --play 0): a short session of play, as
# a player sees it in the live window ($WINDOW on $DISPLAY), with real X
# input. Every picture is judged by what the game itself draws there.
#   1. The level title shows in the first second of play.
#   2. Once the black bars have opened: both HUD panels, the health reading
#      100, and the gun at rest.
#   3. A click captures the pointer; holding the button fires: the muzzle
#      flash over the gun and a casing in flight.
#   4. Holding W walks, and moving the captured pointer turns: the view
#      changes with each.
# run-game.sh then releases Escape and expects exit status 0.
# KEEP_SHOTS=DIR saves the title, firing and walking pictures there as
# 640 x 480 PNG files (the README shows them from docs/).
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"
: "${WINDOW_SHOWN_NS:?run me from run-game.sh --check}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/screen.sh"

fail() {
  echo "check-session.sh: $*" >&2
  exit 1
}

# keep NAME SHOT: a half-size copy for the README.
keep() {
  [ -n "${KEEP_SHOTS:-}" ] || return 0
  convert "$2" -sample 50% -strip "png:$KEEP_SHOTS/$1.png"
}

# 1. The title, in the game's first second. After a level load the black
# bars open from the middle, each 120 * (59/60)^n rows high after n frames:
# still 44 rows after 60 frames. So a picture with the title and with the
# top and bottom 40 rows black was shown within the first second of play,
# however slowly this machine runs the game.
title=""
for _ in $(seq 1 100); do
  shot "$work/title.png"
  taken_ms=$((($(now_ns) - WINDOW_SHOWN_NS) / 1000000))
  if report=$(title_on_screen "$work/title.png"); then
    title=yes
    break
  fi
  sleep 0.05
done
[ -n "$title" ] || fail "no title in the window ($report)"
top=$(brightest "$work/title.png" 0 0 320 40)
bottom=$(brightest "$work/title.png" 0 200 320 40)
[ "$top" -eq 0 ] && [ "$bottom" -eq 0 ] ||
  fail "the title was first seen with the bars already open past the first second (top $top, bottom $bottom)"
echo "1. $report, within the first second of play (${taken_ms} ms after the window opened)"
keep play-title "$work/title.png"

# 2. The HUD and the gun, once the bars have opened.
xdotool mousemove --window "$WINDOW" 640 480
ready=""
for _ in $(seq 1 60); do
  shot "$work/rest.png"
  health=$(health_difference "$work/rest.png" 1 0 0)
  panels=$(hud_difference "$work/rest.png" 1 0 0)
  read -r cell diff < <(gun_cell "$work/rest.png")
  if [ "$health" -le 3 ] && [ "$panels" -le 8 ] && [ "$cell" = 0 ] && [ "$diff" -le 20 ]; then
    ready=yes
    break
  fi
  sleep 0.25
done
[ -n "$ready" ] || fail "no HUD and resting gun: health $health, HUD $panels pixels off, gun cell $cell ($diff off)"
[ "$(hud_difference "$work/rest.png" 0 0 0)" -gt 10 ] || fail "the HUD matches a health of 000 as well as 100"
[ "$(flash_pixels "$work/rest.png")" -eq 0 ] || fail "muzzle-flash colours over the gun before any shot"
[ "$(casing_pixels "$work/rest.png")" -eq 0 ] || fail "casing colours on screen before any shot"
echo "2. HUD panels drawn, health reads 100, gun at rest"

# 3. Capture and fire. The flash shows for the five frames after a shot.
xdotool mousedown 1
flash="" casing="" most=0
for _ in $(seq 1 60); do
  shot "$work/firing.png"
  n=$(flash_pixels "$work/firing.png")
  c=$(casing_pixels "$work/firing.png")
  [ "$c" -gt 0 ] && casing=yes
  if [ "$n" -gt 20 ]; then
    flash=yes
    # Keep the picture with the most flash, one with a casing in it first.
    score=$((n + (c > 0 ? 100000 : 0)))
    if [ "$score" -gt "$most" ]; then
      most=$score
      cp "$work/firing.png" "$work/kept-firing.png"
    fi
  fi
  [ "$most" -gt 100060 ] && break
done
xdotool mouseup 1
[ -n "$flash" ] || fail "no muzzle flash over the gun while firing"
[ -n "$casing" ] || fail "no casing seen while firing"
echo "3. firing: muzzle flash ($((most % 100000)) pixels) and a casing seen"
keep play-firing "$work/kept-firing.png"

# 4. Walk, then turn. Let the muzzle light fade first.
sleep 1.5
shot "$work/still.png"
xdotool keydown w
sleep 0.5
shot "$work/walking.png"
xdotool keyup w
walked=$(view_change "$work/still.png" "$work/walking.png")
[ "$walked" -ge 100 ] || fail "holding W left the view as it was ($walked/1000 changed)"
keep play-walking "$work/walking.png"
sleep 0.3
shot "$work/still.png"
xdotool mousemove_relative -- 200 0
turned=0
for _ in $(seq 1 20); do
  sleep 0.2
  shot "$work/turned.png"
  turned=$(view_change "$work/still.png" "$work/turned.png")
  [ "$turned" -ge 300 ] && break
done
[ "$turned" -ge 300 ] || fail "the captured pointer did not turn the view ($turned/1000 changed)"
echo "4. walking changed $walked/1000 of the view, turning $turned/1000"
