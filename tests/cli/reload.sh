#!/usr/bin/env bash
# A level maker's loop with the real binary, headless: the game started on a
# copy of the example level source, saved three times while it runs. A new
# floor reloads it (one line); a save that does not compile leaves it
# running and names the file and line on standard error; the next good save
# reloads again. Then a demo recorded on the source: it replays on it, is
# refused on a changed one, and a save during its replay reloads nothing. Each wait is for a line, bounded generously; nothing here
# times the game.
#   usage: reload.sh TOLVE_BINARY
set -uo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"
game=
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; rm -rf "$work"' EXIT
export XDG_DATA_DIRS="$work/no-data"

# wait_for FILE COUNT PATTERN: until FILE holds COUNT lines matching PATTERN.
wait_for() {
  for _ in $(seq 300); do
    [ "$(grep -c -- "$3" "$1")" -ge "$2" ] && return 0
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# save TEXT: written beside and renamed over, as editors and mapc do.
save() {
  printf '%s\n' "$1" >"$work/level.lvl.new" && mv "$work/level.lvl.new" "$work/level.lvl"
}

level=$(cat docs/example.lvl)
save "$level"
"$binary" --headless --map "$work/level.lvl" >"$work/out" 2>"$work/err" &
game=$!
wait_for "$work/out" 1 '^Found 1 pickups' || fail "the level source did not load"

save "${level/cell flags 0/cell flags 2}"
wait_for "$work/out" 1 "^TOLVE: reloaded $work/level.lvl\$" || fail "a new floor did not reload the level"
[ "$(grep -c '^Found 1 pickups' "$work/out")" -eq 2 ] || fail "the reload did not load the level once"

save "${level/cell flags 0/cell flags 999}"
wait_for "$work/err" 1 "the last good level plays on" || fail "a broken save was not reported"
grep -q "^$work/level.lvl:7:12: cell 999 is outside the atlas" "$work/err" || fail "the error names no file and line"
kill -0 "$game" 2>/dev/null || fail "the game stopped on a broken save"

save "${level/cell flags 0/cell flags 3}"
wait_for "$work/out" 2 "^TOLVE: reloaded " || fail "the save after a broken one did not reload"

kill -TERM "$game" 2>/dev/null
wait "$game"
status=$?
game=
[ "$status" -eq 0 ] || fail "the game ended with status $status"

# A demo recorded on the source replays on it and is refused on another;
# while a replay runs nothing is watched, so a save changes nothing.
save "$level"
"$binary" --headless --map "$work/level.lvl" --record "$work/level.tdem" >"$work/out" 2>"$work/err" &
game=$!
wait_for "$work/out" 1 '^Found 1 pickups' || fail "the recording did not start"
sleep 1
kill -TERM "$game" 2>/dev/null
wait "$game"
status=$?
game=
[ "$status" -eq 0 ] || fail "the recording ended with status $status"
timeout 60 "$binary" --headless --map "$work/level.lvl" --timedemo "$work/level.tdem" >"$work/out" 2>"$work/err"
status=$?
{ [ "$status" -eq 0 ] && grep -q '^timedemo: ' "$work/out"; } || fail "the demo made on the source did not replay on it"
save "${level/.S..L./..S.L.}"
timeout 60 "$binary" --headless --map "$work/level.lvl" --timedemo "$work/level.tdem" >"$work/out" 2>"$work/err"
status=$?
{ [ "$status" -eq 1 ] && grep -q 'refused: it was made on the map' "$work/err"; } ||
  fail "the demo made on the source was not refused on another level (status $status)"
save "$level"
"$binary" --headless --map "$work/level.lvl" --playdemo "$work/level.tdem" >"$work/out" 2>"$work/err" &
game=$!
wait_for "$work/out" 1 '^Found 1 pickups' || fail "the replay did not start"
save "${level/cell flags 0/cell flags 2}"
sleep 2.5
grep -q 'reloaded' "$work/out" && fail "a save reloaded the level during a replay"
kill -TERM "$game" 2>/dev/null
wait "$game"
game=
[ "$failures" -eq 0 ] || exit 1
echo "reload.sh: the level reloads on save and survives a broken one"
