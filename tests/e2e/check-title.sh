#!/usr/bin/env bash
# Check for run-game.sh: the level title is on screen in the first seconds,
# as white text centred on the window. Reads the live window ($WINDOW on
# $DISPLAY) and looks at a 640 x 240 box around the centre (640, 480). The
# window opens before the first level is loaded and drawn (slowly in a
# sanitizer build), so the picture is read again until the title shows or
# three seconds have passed.
set -euo pipefail
: "${WINDOW:?run me from run-game.sh --check}"

box_w=640 box_h=240 box_x=320 box_y=360

title_on_screen() {
import -window "$WINDOW" -crop "${box_w}x${box_h}+${box_x}+${box_y}" +repage -depth 8 txt:- |
  awk -v box_x="$box_x" -v box_w="$box_w" '
    # lines look like "12,34: (255,255,255)  #FFFFFF  white"
    /^[0-9]+,[0-9]+:/ {
      split($1, at, /[,:]/)
      rgb = $2; gsub(/[()]/, "", rgb); split(rgb, c, ",")
      if (c[1] >= 230 && c[2] >= 230 && c[3] >= 230) {
        white++
        x = at[1] + box_x
        if (white == 1 || x < left) left = x
        if (white == 1 || x > right) right = x
      }
    }
    END {
      if (white < 400) { printf "only %d white pixels near the centre: no title\n", white; exit 1 }
      centre = (left + right) / 2
      if (centre < 600 || centre > 680) { printf "white text spans x %d..%d, not centred on 640\n", left, right; exit 1 }
      printf "title: %d white pixels, x %d..%d\n", white, left, right
    }'
}

for _ in $(seq 1 15); do
  if report=$(title_on_screen); then
    echo "$report"
    exit 0
  fi
  sleep 0.2
done
echo "$report"
exit 1
