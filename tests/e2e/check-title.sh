#!/usr/bin/env bash
# Check for run-game.sh: the level title is on screen in the first seconds,
# as white text centred on the window. Reads the live window ($WINDOW on
# $DISPLAY) and looks at a 640 x 240 box around the centre (640, 480). The
# window opens before the first level is loaded and drawn (slowly in a
# sanitizer build), so the picture is read again until the title shows or
# three seconds have passed.
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/screen.sh"

for _ in $(seq 1 15); do
  shot "$work/title.png"
  if report=$(title_on_screen "$work/title.png"); then
    echo "$report"
    exit 0
  fi
  sleep 0.2
done
echo "$report"
exit 1
