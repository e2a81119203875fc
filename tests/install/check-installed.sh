#!/usr/bin/env bash
# Checks an installed TOLVE: the files where they belong (the programs in
# games/, as Debian places a game), the game started from / finds its data
# beside itself (first frame shown, level loaded, no line about a missing
# file), the compressed manual pages render without a warning, the
# changelog is Debian's, the desktop entry (which starts the game by its
# full path) and the software centre's description validate, the icon the
# entry names is in the icon theme, and tolve-settings writes the user's
# own settings file.
#   usage: check-installed.sh PREFIX [--x11]
# With --x11 the game runs in a private Xvfb display (xvfb-run), else
# with --headless. Pages are read with `man -l` from PREFIX.
set -uo pipefail
prefix=$1
x11=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "check-installed.sh: $*" >&2
  failures=$((failures + 1))
}

for file in games/tolve games/tolve-settings games/mapc games/mapview \
  share/tolve/Assets/PRISON.MAP share/tolve/Assets/prison.png share/tolve/Assets/sfx/bang_01.wav \
  share/tolve/Assets/prison_break.ogg share/tolve/Assets/YoungSerif-Regular.otf \
  share/tolve/Assets/icons/tolve-64.png \
  share/man/man6/tolve.6.gz share/man/man6/tolve-settings.6.gz share/man/man1/mapc.1.gz \
  share/man/man1/mapview.1.gz share/applications/tolve.desktop share/metainfo/org.tolve.Tolve.metainfo.xml \
  share/doc/tolve/README.md share/doc/tolve/changelog.gz share/doc/tolve/copyright share/doc/tolve/docs/levels.md; do
  [ -f "$prefix/$file" ] || fail "$prefix/$file is not installed"
done
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tolve.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
done

# The game from /, with no other data anywhere to find and a settings
# folder of its own.
export SDL_AUDIODRIVER=dummy XDG_DATA_DIRS="$work/no-data" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$HOME"
run_game() {
  if [ "$x11" = "--x11" ]; then
    (cd / && timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$prefix/games/tolve" --first-frame)
  else
    (cd / && timeout 60 "$prefix/games/tolve" --headless --first-frame)
  fi
}
run_game >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] || fail "the installed game ended with status $status"
grep -Eq '^Found [1-9][0-9]* pickups' "$work/out" || fail "the installed game did not load its first level"
grep -q '^first frame: shown' "$work/err" || fail "the installed game showed no first frame"
if grep -v '^first frame: shown' "$work/err" | grep -q .; then
  fail "the installed game complained: $(grep -v '^first frame: shown' "$work/err" | head -3)"
fi

for page in man6/tolve.6.gz man6/tolve-settings.6.gz man1/mapc.1.gz man1/mapview.1.gz; do
  said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/$page" 2>&1 >"$work/page")
  [ -z "$said" ] || fail "man -l $page warns: $said"
  grep -q 'NAME' "$work/page" || fail "man -l $page shows no NAME section"
  said=$({ gzip -dc "$prefix/share/man/$page" | groff -ww -z -man; } 2>&1)
  [ -z "$said" ] || fail "groff warns about $page: $said"
  grep -q '@[A-Z_]*@' "$work/page" && fail "man -l $page shows an unfilled placeholder"
done
# The changelog is Debian's, for this version.
gzip -dc "$prefix/share/doc/tolve/changelog.gz" 2>/dev/null | head -1 | grep -Eq '^tolve \([0-9]+\.[0-9]+\.[0-9]+\) ' ||
  fail "share/doc/tolve/changelog.gz does not start with a tolve (VERSION) entry"
[ -e "$prefix/share/tolve/Assets/YoungSerif-Regular.LICENSE.txt" ] &&
  fail "the font's licence is installed among the data (it belongs in share/doc/tolve/copyright)"

desktop="$prefix/share/applications/tolve.desktop"
if command -v desktop-file-validate >/dev/null; then
  said=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $said"
  [ -z "$said" ] || fail "desktop-file-validate: $said"
else
  fail "desktop-file-validate is missing (scripts/setup.sh installs desktop-file-utils)"
fi
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$prefix/share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "the entry's icon \"$icon_name\" is not installed"
exec_path=$(sed -n 's/^Exec=//p' "$desktop")
[[ $exec_path == /* && -x $exec_path && $exec_path -ef $prefix/games/tolve ]] ||
  fail "the entry starts \"$exec_path\", not the installed $prefix/games/tolve"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.tolve.Tolve.metainfo.xml" >"$work/as" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/as")"
fi

# With no config.cc where it is started, tolve-settings writes the user's own.
(cd "$work" && "$prefix/games/tolve-settings" set forward=UP >"$work/out" 2>&1) || fail "tolve-settings set failed: $(cat "$work/out")"
[ "$(stat -c %s "$XDG_CONFIG_HOME/tolve/config.cc" 2>/dev/null)" = 64 ] || fail "tolve-settings did not write $XDG_CONFIG_HOME/tolve/config.cc"
grep -q "wrote $XDG_CONFIG_HOME/tolve/config.cc" "$work/out" || fail "tolve-settings does not say which file it wrote"

# The installed mapc compiles a level anywhere, measuring its message with
# the installed font, and mapview draws it.
cat >"$work/room.lvl" <<'LEVEL'
cell stone 1
tile # wall=stone
tile . floor=0 ceiling=24
trigger 1 once event "PLAYERSPAWN"
trigger 2 once event "NEXTMAP"
trigger 3 once message "HELLO"
mark S trigger 1
mark X trigger 2
mark M trigger 3
grid tiles
#####
#...#
#####
end
grid marks
.....
.SMX.
end
LEVEL
(cd "$work" && "$prefix/games/mapc" room.lvl room.MAP >"$work/out" 2>&1) || fail "the installed mapc failed: $(cat "$work/out")"
[ -s "$work/out" ] && fail "the installed mapc warned: $(cat "$work/out")"
(cd "$work" && "$prefix/games/mapview" room.MAP room.png "$prefix/share/tolve/Assets/prison.png" 8 >"$work/out" 2>&1) ||
  fail "the installed mapview failed: $(cat "$work/out")"
[ -s "$work/room.png" ] || fail "the installed mapview drew nothing"

[ "$failures" -eq 0 ] || exit 1
echo "check-installed.sh: $prefix is complete and the game runs from /"
