#!/usr/bin/env bash
# Every program's command line against one table: the exit status, which
# stream speaks (the other must stay silent) and what it says. Each row runs
# in an empty folder that must still be empty afterwards: help, version and
# refusals write nothing. Rows marked --root run from the repository root
# (they need Assets/) and check that a tool prints only its own results.
#   usage: programs.sh VERSION VIEW-WIDTH VIEW-HEIGHT PROGRAM...
set -uo pipefail
version=$1 view_width=$2 view_height=$3
shift 3
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/cwd" "$work/out"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The user's own settings folder is never read or written by a row.
export XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"

declare -A path
for program in "$@"; do
  path[$(basename "$program")]=$(realpath "$program")
done

failures=0
rows=0
fail() {
  echo "programs.sh: $*" >&2
  sed 's/^/  stdout: /' "$work/stdout" | head -20 >&2
  sed 's/^/  stderr: /' "$work/stderr" | head -20 >&2
  failures=$((failures + 1))
}

# row [--root] STATUS STREAM PATTERN PROGRAM ARGS...
#   STREAM out:  standard output matches PATTERN, standard error is empty
#          err:  standard error matches PATTERN, standard output is empty
#          only: every line of standard output matches PATTERN (at least
#                one), standard error is empty
#          quiet: neither says anything
row() {
  local dir=$work/cwd
  if [ "$1" = --root ]; then
    dir=$root
    shift
  fi
  local want=$1 stream=$2 pattern=$3 program=$4
  shift 4
  local binary=${path[$program]:-}
  [ -n "$binary" ] || return 0
  rows=$((rows + 1))
  local what="$program $*"
  (cd "$dir" && timeout 120 "$binary" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null)
  local status=$?
  [ "$status" -eq "$want" ] || fail "$what: status $status, expected $want"
  case $stream in
  out | only)
    [ -s "$work/stderr" ] && fail "$what: wrote to standard error"
    if [ "$stream" = out ]; then
      grep -Eq -- "$pattern" "$work/stdout" || fail "$what: standard output lacks /$pattern/"
    else
      [ -s "$work/stdout" ] || fail "$what: printed nothing"
      grep -Evq -- "$pattern" "$work/stdout" && fail "$what: a line not its own: $(grep -Ev -- "$pattern" "$work/stdout" | head -1)"
    fi
    ;;
  quiet)
    [ -s "$work/stdout" ] && fail "$what: wrote to standard output"
    [ -s "$work/stderr" ] && fail "$what: wrote to standard error"
    ;;
  err)
    [ -s "$work/stdout" ] && fail "$what: wrote to standard output"
    grep -Eq -- "$pattern" "$work/stderr" || fail "$what: standard error lacks /$pattern/"
    ;;
  esac
  if [ -n "$(ls -A "$work/cwd")" ]; then
    fail "$what: left files behind: $(ls -A "$work/cwd" | head -3 | tr '\n' ' ')"
    rm -rf "${work:?}/cwd/"* "$work/cwd/".[!.]* 2>/dev/null
  fi
}

# What every program does alike. A usage text stays within 80 columns.
for program in "${!path[@]}"; do
  row 0 out "^Usage: $program( |\$)" "$program" --help
  long=$(awk 'length($0) > 80' "$work/stdout")
  [ -z "$long" ] || fail "$program --help: lines over 80 columns: $long"
  [ "$(grep -c '^Usage: ' "$work/stdout")" -eq 1 ] || fail "$program --help: not one usage line"
  row 0 out "^Usage: $program( |\$)" "$program" -h
  row 0 out "^$program \\(TOLVE\\) ${version//./\\.}\$" "$program" --version
  [ "$(wc -l <"$work/stdout")" -eq 1 ] || fail "$program --version: more than one line"
  row 2 err "^$program: unknown option \"--no-such-option\"\$" "$program" --no-such-option
  grep -q "^Usage: $program" "$work/stderr" || fail "$program --no-such-option: no usage on standard error"
done

# Help after arguments that would do work still only prints the usage.
declare -A work_args=(
  [tolve]="--level 1 --timedemo 1"
  [tolve-settings]="reset"
  [mapc]="$root/levels/prison.lvl x.MAP"
  [mapview]="$root/Assets/PRISON.MAP x.png"
  [render-view]="--scale 2 --out x.png"
  [frame-dump]="--ticks 1 --seed 1 --view x.png"
  [demo-hash]="--write $root/tests/demos/prison-start.tdem"
  [playbot]="--levels 1 --record x.tdem"
  [assetgen]="Assets docs"
)
for program in "${!path[@]}"; do
  # shellcheck disable=SC2086 # the arguments are words
  row 0 out "^Usage: $program" "$program" ${work_args[$program]:-} --help
done

missing=$work/missing
# Bad values: one line, status 2.
row 2 err '^tolve: --level takes 0, 1 or 2, not "7"$' tolve --level 7
row 2 err '^tolve: --timedemo takes a number of seconds' tolve --timedemo -1
row 2 err '^tolve: --present takes auto, software or accelerated' tolve --present gpu
row 2 err '^tolve: --level needs a value: --level N$' tolve --level
row 2 err '^tolve: unexpected argument "PRISON.MAP"$' tolve PRISON.MAP
row 2 err '^tolve-settings: sensitivity must be a number from 0.1 to 3, not "9"$' tolve-settings set sensitivity=9
row 2 err '^tolve-settings: --file needs a value' tolve-settings --file
row 2 err '^tolve-settings: expected show, set' tolve-settings sideways
row 2 err '^mapc: needs SOURCE.lvl and OUTPUT.MAP$' mapc only-one.lvl
row 2 err '^mapc: unexpected argument "c"$' mapc a b c
row 2 err '^mapview: SCALE takes a whole number from 4 to 64, not "99"$' mapview "$root/Assets/PRISON.MAP" "$work/out/m.png" "$root/Assets/prison.png" 99
row 2 err '^mapview: SCALE takes a whole number from 4 to 64, not "8x"$' mapview "$root/Assets/PRISON.MAP" "$work/out/m.png" "$root/Assets/prison.png" 8x
row 2 err '^mapview: needs MAP and OUTPUT.png$' mapview "$root/Assets/PRISON.MAP"
row 2 err '^mapview: needs OUTPUT.png$' mapview --map "$root/Assets/PRISON.MAP"
row 2 err '^mapview: unexpected argument "4"$' mapview --map "$root/Assets/PRISON.MAP" a.png b.png 8 4
row 2 err '^render-view: --muzzle takes a number from 0 to 255, not "300"$' render-view --muzzle 300
row 2 err '^render-view: --at takes a position in tiles from 0 up to 128, not "500"$' render-view --at 500 500
row 2 err '^render-view: --at takes a position in tiles from 0 up to 128, not "-0.5"$' render-view --at 3 -0.5
row 2 err '^render-view: --at needs values: --at X Y$' render-view --at 5
row 2 err '^render-view: --scale takes a whole number from 1 to 8, not "9"$' render-view --scale 9
row 2 err '^render-view: --rot takes a number from 0 to 6.28' render-view --rot 7
row 2 err '^frame-dump: --view takes a file name ending in .png or .rgba, not "x.bin"$' frame-dump --ticks 1 --seed 1 --view x.bin
row 2 err '^frame-dump: --ticks takes a whole number from 1 to 1000000, not "1e3"$' frame-dump --ticks 1e3 --seed 1 --view x.png
row 2 err '^frame-dump: --ticks and --view are needed$' frame-dump --seed 1
row 2 err '^frame-dump: one of --seed and --demo is needed$' frame-dump --ticks 1 --view x.png
row 2 err '^demo-hash: no DEMO given$' demo-hash
row 2 err '^demo-hash: --check and --write do not go together$' demo-hash --check --write x.tdem
row 2 err '^demo-hash: unexpected argument "b.tdem"$' demo-hash a.tdem b.tdem
row 2 err '^playbot: --seed takes a whole number from 0 to 4294967295, not "x"$' playbot --seed x
row 2 err '^playbot: --seed takes a whole number from 0 to 4294967295, not "-1"$' playbot --seed -1
row 2 err '^playbot: --budget takes a whole number from 1 to' playbot --budget 0
row 2 err '^playbot: --levels takes a whole number from 1 to 12, not "13"$' playbot --levels 13
row 2 err '^playbot: --level takes a whole number from 0 to 2, not " 1"$' playbot --level " 1"
row 2 err '^assetgen: no ASSETS-FOLDER given$' assetgen
row 2 err '^assetgen: unexpected argument "c"$' assetgen a b c

# Missing or unreadable files: one line, status 1.
row 1 err "^tolve: --map: cannot read the map file \"$missing.MAP\"\$" tolve --map "$missing.MAP"
row 1 err '^tolve: --playdemo: cannot read the demo file' tolve --playdemo "$work"
row 1 err "^mapc: cannot read the level source \"$missing.lvl\"\$" mapc "$missing.lvl" "$work/out/x.MAP"
row 1 err "^mapview: cannot read \"$missing.MAP\"\$" mapview "$missing.MAP" "$work/out/m.png"
row 1 err "^mapview: $root/README.md is not a [0-9]+-byte map file\$" mapview "$root/README.md" "$work/out/m.png"
row 1 err "^mapview: cannot read \"$missing.png\"\$" mapview "$root/Assets/PRISON.MAP" "$work/out/m.png" "$missing.png"
row 1 err "^mapview: $root/README.md is not a picture this tool can read\$" mapview "$root/Assets/PRISON.MAP" "$work/out/m.png" "$root/README.md"
row 1 err "^render-view: --map: cannot read the map file \"$missing.MAP\"\$" render-view --root "$root" --map "$missing.MAP" --out "$work/out/v.png"
# A level source given to a tool's --map is judged as the game judges it:
# the compiler's lines, then one line naming it, status 1.
printf 'trigger 1 once event "PLAYERSPAWN"\nwall\n' >"$work/out/bad.lvl"
bad="the level source \"$work/out/bad.lvl\" does not compile \\([0-9]+ errors?\\)\$"
row 1 err "^render-view: --map: cannot read the level source \"$missing.lvl\"\$" render-view --root "$root" --map "$missing.lvl"
row 1 err "^render-view: --map: $bad" render-view --root "$root" --map "$work/out/bad.lvl" --out "$work/out/v.png"
row 1 err "^playbot: --map: $bad" playbot --map "$work/out/bad.lvl"
row 1 err "^mapview: --map: $bad" mapview --map "$work/out/bad.lvl" "$work/out/m.png"
row 1 err "^mapview: --map: cannot read the level source \"$missing.lvl\"\$" mapview --map "$missing.lvl" "$work/out/m.png"
row 1 err "^mapview: --map: \"$root/README.md\" is not a map file: " mapview --map "$root/README.md" "$work/out/m.png"
row 1 err "^demo-hash: --map: $bad" demo-hash --map "$work/out/bad.lvl" "$root/tests/demos/prison-start.tdem"
grep -q "^$work/out/bad.lvl:2:1: " "$work/stderr" || fail "demo-hash --map: the compiler's line is missing"
row 1 err "^frame-dump: cannot read the demo \"$missing.tdem\"\$" frame-dump --ticks 1 --demo "$missing.tdem" --view x.png
row 1 err "^demo-hash: cannot read the demo \"$missing.tdem\"\$" demo-hash "$missing.tdem"
row 1 err "^demo-hash: cannot read the demo \"$work\"\$" demo-hash "$work"
row 1 err '^assetgen: ' assetgen /proc/no-such-folder/Assets
# An output that cannot be written: one line, status 1.
row 1 err "^TOLVE: cannot [a-z]+ the demo $missing/x.tdem" tolve --record "$missing/x.tdem"
row 1 err "^tolve-settings: cannot write $missing/x.cc" tolve-settings --file "$missing/x.cc" reset
row 1 err "^mapc: cannot write $missing/x.MAP\$" mapc "$root/levels/prison.lvl" "$missing/x.MAP"
row 1 err "^render-view: cannot write $missing/v.png\$" render-view --root "$root" --out "$missing/v.png"

# Tools print only their own results, not the game's console lines.
row --root 0 only '^[0-9]+ [0-9a-f]{16}$' demo-hash tests/demos/prison-start.tdem
row --root 0 only '^render-view: Assets/PRISON.MAP at \(' render-view --out "$work/out/v.png"
row --root 0 only '^playbot: ' playbot --levels 1
# A source plays in every tool: the bot records on it, and the demo replays
# on it to the same hashes.
row --root 0 only '^render-view: docs/example.lvl at \(' render-view --map docs/example.lvl --out "$work/out/v.png"
row --root 0 only '^playbot: ' playbot --map docs/example.lvl --levels 1 --record "$work/out/example.tdem"
row --root 0 only '^demo-hash: .* matches at [0-9]+ checkpoints$' demo-hash --check --map docs/example.lvl "$work/out/example.tdem"
[ -z "${path[render-view]:-}" ] || [ -s "$work/out/v.png" ] || fail "render-view wrote no picture"
row --root 0 quiet '' mapview Assets/PRISON.MAP "$work/out/m.png" Assets/prison.png 4
row --root 0 quiet '' mapview --map docs/example.lvl "$work/out/m.png" Assets/prison.png 4
# A shipped level's source draws as its map file does.
if [ -n "${path[mapview]:-}" ]; then
  (cd "$root" && "${path[mapview]}" Assets/SHIP.MAP "$work/out/map.png" Assets/ship.png 4 &&
    "${path[mapview]}" --map levels/ship.lvl "$work/out/source.png" Assets/ship.png 4) >/dev/null 2>&1 &&
    cmp -s "$work/out/map.png" "$work/out/source.png" || fail "mapview: levels/ship.lvl drawn unlike Assets/SHIP.MAP"
fi
row --root 0 quiet '' frame-dump --ticks 2 --seed 1 --view "$work/out/f.png" --overlay "$work/out/f.rgba"
if [ -n "${path[frame-dump]:-}" ]; then
  [ "$(head -c 8 "$work/out/f.png" | od -An -c | tr -d ' ')" = '211PNG\r\n032\n' ] || fail "frame-dump: f.png is not a PNG"
  [ "$(stat -c %s "$work/out/f.rgba")" -eq $((view_width * view_height * 4)) ] ||
    fail "frame-dump: f.rgba is not $view_width x $view_height RGBA"
fi

[ "$rows" -gt 0 ] || { echo "programs.sh: no program given" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "programs.sh: $rows rows passed for ${#path[@]} programs"
