#!/usr/bin/env bash
# The real binary's command line, with --headless: --help,
# --version, an unknown option, a bad value, a missing --map file, a short
# --timedemo with --level and --map, --first-frame, and the one line about a missing
# Assets/ folder.
#   usage: options.sh TOLVE_BINARY
set -uo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"
# An installed copy of the game's data is never looked at.
export XDG_DATA_DIRS="$work/no-data"

# run STATUS ARGS...: runs the game and checks its exit status.
run() {
  local want=$1
  shift
  timeout 60 "$binary" --headless "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$want" ] || fail "tolve $*: status $status, expected $want"
}

run 0 --help
grep -q '^Usage: tolve' "$work/out" || fail "--help prints no usage"
grep -q -- '--timedemo SECONDS' "$work/out" || fail "--help does not list --timedemo"

run 0 --version
grep -Eq '^tolve \(TOLVE\) [0-9]+\.[0-9]+' "$work/out" || fail "--version prints no version"

run 2 --no-such-option
grep -q 'unknown option "--no-such-option"' "$work/err" || fail "unknown option not named"
grep -q '^Usage: tolve' "$work/err" || fail "unknown option gives no usage"
[ -s "$work/out" ] && fail "unknown option wrote to standard output"

run 2 --level 7
grep -q -- '--level takes 0, 1 or 2' "$work/err" || fail "bad --level not explained"

run 1 --map "$work/missing.MAP"
grep -q 'cannot read the map file' "$work/err" || fail "missing --map file not explained"

# A level source plays directly; one that does not compile is refused before
# the window opens: the compiler's line, then one saying so.
run 0 --map docs/example.lvl --first-frame
[ "$(grep -c '^Found 1 pickups' "$work/out")" -eq 1 ] || fail "the example level source did not load"
sed 's/cell vault 24/cell vault 924/' docs/example.lvl >"$work/bad.lvl"
run 1 --map "$work/bad.lvl"
[ "$(head -1 "$work/err")" = "$work/bad.lvl:8:12: cell 924 is outside the atlas (0..255)" ] ||
  fail "a level source that does not compile: its error is not the first line"
grep -q "^tolve: --map: the level source \"$work/bad.lvl\" does not compile (1 error)\$" "$work/err" ||
  fail "a level source that does not compile is not refused in one line"
[ -s "$work/out" ] && fail "a refused level source wrote to standard output"

# A short timed run of level 1 with a copy of the third level's map.
cp Assets/SHIP.MAP "$work/test.MAP"
run 0 --level 1 --map "$work/test.MAP" --timedemo 0.5
grep -Eq '^timedemo: [1-9][0-9]* frames in [0-9.]+ s: [0-9.]+ frames per second, [0-9.]+ ms per frame \([0-9.]+ ms of processor time\)$' "$work/out" ||
  fail "--timedemo printed no result line"
ship=$(grep -c 'Found' "$work/out")
[ "$ship" -eq 1 ] || fail "--timedemo loaded $ship maps, expected 1"

# --first-frame: the first frame's start-up time on one line, then out.
run 0 --first-frame
grep -Eq '^first frame: shown [0-9.]+ ms after start-up began \(monotonic clock [0-9.]+ s\)$' "$work/err" ||
  fail "--first-frame printed no start-up line"
[ "$(grep -c 'Found' "$work/out")" -eq 1 ] || fail "--first-frame did not load exactly the first level"

# Started where there is no Assets/: one line lists where it looked, and the game runs on.
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && timeout 60 "$binary" --headless --timedemo 0.3 >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 0 ] || fail "without Assets/: status $status"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "without Assets/: $(wc -l <"$work/err") lines on standard error, expected 1"
grep -q "no Assets/ folder in $work/elsewhere, .*/share/tolve, $work/no-data/tolve; start the game from the folder that holds Assets/ or give --data DIR" "$work/err" ||
  fail "without Assets/: the line does not say where it looked"
grep -q '^timedemo: ' "$work/out" || fail "without Assets/: the game did not run"

# --data names the folder holding Assets/: the level loads from there, silently.
repo=$(pwd)
(cd "$work/elsewhere" && timeout 60 "$binary" --headless --data "$repo" --timedemo 0.3 >"$work/out" 2>"$work/err")
status=$?
[ "$status" -eq 0 ] || fail "--data: status $status"
[ -s "$work/err" ] && fail "--data: the game complained"
grep -q '^Found [1-9][0-9]* pickups' "$work/out" || fail "--data: the level did not load"
run 1 --data "$work/elsewhere"
grep -q -- "--data: no Assets/ folder in \"$work/elsewhere\"" "$work/err" || fail "--data without data not explained"

[ "$failures" -eq 0 ] || exit 1
echo "options.sh: all command-line checks passed"
