# Picture helpers for the checks of run-game.sh, sourced by them. They read
# the live window ($WINDOW on $DISPLAY) with ImageMagick and compare it with
# the game's own drawing: the gun and HUD sheets in Assets/, at the game's
# 320 x 240 overlay resolution (the window shows it four times enlarged).
# The sourcing script sets $work to a scratch folder.
pistol=Assets/pistol.png
ui=Assets/ui.png

shot() { import -window "$WINDOW" "png:$1"; }

# Nanoseconds on the clock, for deadlines.
now_ns() { date +%s%N; }

# The window region (x, y, w, h in overlay pixels) of a screenshot, at 1:1.
overlay_crop() { # in x y w h out
  convert "$1" -crop "$(($4 * 4))x$(($5 * 4))+$(($2 * 4))+$(($3 * 4))" +repage -sample 25% "png:$6"
}

# Pixels of a crop that differ from a sheet cell drawn over it.
cell_difference() { # crop sheet sx sy w h
  convert "$1" \( "$2" -crop "${5}x${6}+${3}+${4}" +repage \) -composite "png:$work/expected.png"
  local n
  n=$(compare -metric AE "$1" "$work/expected.png" null: 2>&1 || true)
  echo "${n%%.*}"
}

# Which of `count` cells (sheet x = first + step * i) best explains the crop.
best_cell() { # crop sheet first step y w h count
  local best=-1 best_diff=999999 i diff
  for ((i = 0; i < $8; i++)); do
    diff=$(cell_difference "$1" "$2" $(($3 + $4 * i)) "$5" "$6" "$7")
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

# Pixels of the HUD (the two 32 x 32 panels at (0, 208) and (288, 208), the
# health digits given drawn at (6, 221) and the wide glyph at (294, 221))
# that differ from those pictures on the HUD sheet.
hud_difference() { # screenshot d0 d1 d2
  overlay_crop "$1" 0 208 32 32 "$work/hud-left.png"
  overlay_crop "$1" 288 208 32 32 "$work/hud-right.png"
  convert "$work/hud-left.png" \
    \( "$ui" -crop "32x32+0+0" +repage \) -geometry +0+0 -composite \
    \( "$ui" -crop "6x11+$((7 * $2 + 1))+34" +repage \) -geometry +6+13 -composite \
    \( "$ui" -crop "6x11+$((7 * $3 + 1))+34" +repage \) -geometry +13+13 -composite \
    \( "$ui" -crop "6x11+$((7 * $4 + 1))+34" +repage \) -geometry +20+13 -composite "png:$work/expected-left.png"
  convert "$work/hud-right.png" \
    \( "$ui" -crop "32x32+64+0" +repage \) -geometry +0+0 -composite \
    \( "$ui" -crop "20x11+1+46" +repage \) -geometry +6+13 -composite "png:$work/expected-right.png"
  local left right
  left=$(compare -metric AE "$work/hud-left.png" "$work/expected-left.png" null: 2>&1 || true)
  right=$(compare -metric AE "$work/hud-right.png" "$work/expected-right.png" null: 2>&1 || true)
  echo $((${left%%.*} + ${right%%.*}))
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

# Muzzle-flash texels above gun 0: the colours of the flash on the firing
# picture that no other gun, casing or HUD picture uses, counted in the
# 96 x 40 box over the gun's muzzle.
flash_pixels() {
  overlay_crop "$1" 200 140 96 40 "$work/muzzle.png"
  local colour args=()
  for colour in "#FFE246" "#FFC742" "#FFAB3E" "#FFFAE0" "#FFFFDF" "#D68F39"; do
    args+=(-fill white -opaque "$colour")
  done
  convert "$work/muzzle.png" -alpha off "${args[@]}" -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

# The largest channel value (0..255) in an overlay box of a screenshot.
brightest() { # screenshot x y w h
  convert "$1" -crop "$(($4 * 4))x$(($5 * 4))+$(($2 * 4))+$(($3 * 4))" +repage -alpha off \
    -format '%[fx:round(255*maxima)]' info:
}

# Share (0..1000) of the view above the gun that differs between two shots.
view_change() {
  local a=$work/view-a.png b=$work/view-b.png n
  overlay_crop "$1" 0 20 320 110 "$a"
  overlay_crop "$2" 0 20 320 110 "$b"
  n=$(compare -metric AE -fuzz 4% "$a" "$b" null: 2>&1 || true)
  echo $((${n%%.*} * 1000 / (320 * 110)))
}

# Mean brightness (0..1000) of the view above the gun.
view_brightness() {
  overlay_crop "$1" 0 20 320 110 "$work/view-lit.png"
  convert "$work/view-lit.png" -colorspace Gray -format '%[fx:round(mean*1000)]' info:
}

# The level title: at least 400 white pixels (every channel at 230 or more)
# in a 640 x 240 box around the window's centre (640, 480), centred on it.
# Prints what it saw; false when there is no title.
title_on_screen() { # screenshot
  local box_w=640 box_h=240 box_x=320 box_y=360 white bounds
  read -r white bounds < <(convert "$1" -crop "${box_w}x${box_h}+${box_x}+${box_y}" +repage -alpha off \
    -separate -threshold 89.9% -evaluate-sequence min -format '%[fx:round(mean*w*h)] %@' info: 2>/dev/null)
  if [ "$white" -lt 400 ]; then
    echo "only $white white pixels near the centre: no title"
    return 1
  fi
  # bounds is WxH+X+Y of the white pixels within the box
  local w=${bounds%%x*} x=${bounds#*+}
  x=${x%%+*}
  local left=$((box_x + x)) right=$((box_x + x + w - 1))
  local centre=$(((left + right) / 2))
  if [ "$centre" -lt 600 ] || [ "$centre" -gt 680 ]; then
    echo "white text spans x $left..$right, not centred on 640"
    return 1
  fi
  echo "title: $white white pixels, x $left..$right"
}
