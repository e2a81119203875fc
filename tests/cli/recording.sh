#!/usr/bin/env bash
# A recording survives however the game ends, and what reached the disk
# replays. Each ending of a few seconds of `--record`, with --headless
# unless an X server is needed:
#   SIGTERM, SIGINT, SIGHUP  end as Escape does: status 0, the file finished
#   SIGKILL                  status 137; the file ends between records and
#                            replays, saying it ended early
#   X server killed          the game exits 1; the file is finished on exit
#   disk full                a file size limit, and a small tmpfs where one
#                            can be mounted: one line at once, play goes on,
#                            status 1, the file replays as far as it goes
# and the refusals before the window opens: an unwritable path (status 1),
# --record with --timedemo (status 2), a second game recording to the same
# file (status 1, the first game's file intact), a replay on another map.
# Each ending waits for the game to have written records (polling, bounded
# by time only as a safety net), so a slow machine only makes it slower.
#   usage: recording.sh TOLVE_BINARY DEMO_HASH_BINARY [CASE...]
#   cases: signals sigkill disk_full x_server refusals two_games another_map
#          (all when none is given)
set -uo pipefail
binary=$(realpath "$1")
demohash=$(realpath "$2")
shift 2
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=(signals sigkill disk_full x_server refusals two_games another_map)
source "$(dirname "$0")/common.sh"
mounted=""
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# start FILE [ARGS...]: the game recording to FILE in the background.
start() {
  local file=$1
  shift
  "$binary" --headless --record "$file" "$@" >"$work/out" 2>"$work/err" &
  game=$!
}

# until SECONDS COMMAND...: polls COMMAND every 0.1 s until it succeeds;
# false when SECONDS pass first.
until_true() {
  local tries=$(($1 * 10))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# has_records FILE: the header and at least one second of records are on disk.
has_records() {
  [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt 156 ]
}

# finish STATUS: waits for the game and checks its status.
finish() {
  wait "$game"
  local status=$?
  [ "$status" -eq "$1" ] || fail "$label: status $status, expected $1"
}

# replays FILE EARLY: demo-hash plays the file; EARLY 1 when it must say the
# file ended early, 0 when it must not.
replays() {
  "$demohash" "$1" >/dev/null 2>"$work/replay" || { fail "$label: the file does not replay: $(cat "$work/replay")"; return; }
  local said=0
  grep -q 'ended early' "$work/replay" && said=1
  [ "$said" -eq "$2" ] || fail "$label: replay said 'ended early' $said times, expected $2"
}

# Status 0 and a finished file for the three quit signals.
case_signals() {
  for sig in TERM INT HUP; do
    label="SIG$sig"
    start "$work/$sig.tdem"
    until_true 60 has_records "$work/$sig.tdem" || fail "$label: no records reached the disk"
    kill -"$sig" "$game"
    finish 0
    tail -c 2 "$work/$sig.tdem" | od -An -tx1 | grep -q 'ff ff' || fail "$label: no end marker"
    replays "$work/$sig.tdem" 0
  done
}

# SIGKILL: nothing runs, but every second's records are already on disk.
case_sigkill() {
  label=SIGKILL
  start "$work/kill.tdem"
  until_true 60 has_records "$work/kill.tdem" || fail "$label: no records reached the disk"
  sleep 0.5
  kill -KILL "$game"
  finish 137
  replays "$work/kill.tdem" 1
}

# Disk full: under a file size limit writes fail as on a full disk. The
# failure is said at once, in one line, while the game plays on.
disk_full() {
  label=$1
  local file=$2
  shift 2
  (trap '' XFSZ; "$@"; exec "$binary" --headless --record "$file" >"$work/out" 2>"$work/err") &
  game=$!
  until_true 90 grep -q 'the demo .* failed' "$work/err" || fail "$label: the failed write was not said"
  sleep 0.5
  kill -0 "$game" 2>/dev/null || fail "$label: the game stopped when the disk filled up"
  [ "$(grep -c 'the demo .* failed' "$work/err")" -eq 1 ] || fail "$label: the failure was not one line"
  kill -TERM "$game"
  finish 1
  replays "$file" 1
  # The line says how much of the game the file kept; the replay plays that.
  local kept played
  kept=$(grep -o 'keeps its first [0-9]* ticks' "$work/err" | grep -o '[0-9]*')
  played=$(grep -o 'playing its [0-9]* ticks' "$work/replay" | grep -o '[0-9]*')
  [ -n "$kept" ] && [ "$kept" = "$played" ] || fail "$label: the line says $kept ticks kept, the replay plays $played"
}

case_disk_full() {
  disk_full "disk full (file size limit)" "$work/limit.tdem" ulimit -f 1
  # A real full disk where a small tmpfs can be mounted (root).
  if [ "$(id -u)" -eq 0 ] && mkdir "$work/small" && mount -t tmpfs -o size=8k tmpfs "$work/small" 2>/dev/null; then
    mounted="$work/small"
    # One page of the two is taken: the demo fills the other in about 6 s.
    head -c 4096 /dev/zero >"$mounted/filler"
    disk_full "disk full (tmpfs)" "$mounted/full.tdem" true
  fi
}

# The X server killed under the game: Xlib ends the process with status 1,
# and the recording is finished on the way out.
case_x_server() {
  command -v Xvfb >/dev/null || { echo "recording.sh: no Xvfb, the X server case is skipped"; return; }
  label="X server killed"
  Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  until_true 20 test -s "$work/display" || fail "$label: Xvfb did not start"
  (unset SDL_VIDEODRIVER; export DISPLAY=":$(head -n1 "$work/display")"; exec "$binary" --record "$work/x.tdem" >"$work/out" 2>"$work/err") &
  game=$!
  until_true 60 has_records "$work/x.tdem" || fail "$label: no records reached the disk"
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  finish 1
  tail -c 2 "$work/x.tdem" | od -An -tx1 | grep -q 'ff ff' || fail "$label: no end marker"
  replays "$work/x.tdem" 0
}

# Refused before the window opens: nothing played, one line, status 1 or 2.
refused() {
  label=$1
  local want=$2
  shift 2
  timeout 20 "$binary" --headless "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$want" ] || fail "$label: status $status, expected $want"
  [ -s "$work/out" ] && fail "$label: the game started"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$label: not one line on standard error"
}

case_refusals() {
  refused "unwritable path" 1 --record "$work/no/such/folder/x.tdem"
  grep -q "$work/no/such/folder/x.tdem" "$work/err" || fail "unwritable path: the line does not name it"
  refused "a folder" 1 --record "$work"
  refused "--record with --timedemo" 2 --record "$work/t.tdem" --timedemo 1
  cp tests/demos/prison-start.tdem "$work/p.tdem"
  refused "--record with --playdemo" 2 --record "$work/t.tdem" --playdemo "$work/p.tdem"
}

# Two games recording to one file: the second refuses, the first goes on
# and its file replays whole.
case_two_games() {
  label="two games"
  start "$work/shared.tdem"
  until_true 60 has_records "$work/shared.tdem" || fail "$label: no records reached the disk"
  timeout 20 "$binary" --headless --record "$work/shared.tdem" >/dev/null 2>"$work/second"
  [ $? -eq 1 ] || fail "$label: the second game did not refuse"
  grep -q 'another game is recording to it' "$work/second" || fail "$label: the refusal does not say why"
  kill -0 "$game" 2>/dev/null || fail "$label: the first game stopped"
  kill -TERM "$game"
  finish 0
  replays "$work/shared.tdem" 0
}

# A demo made on one map is refused on another, in one line naming both,
# and replays on its own map given with --map.
case_another_map() {
  label="another map"
  cp Assets/SHIP.MAP "$work/other.MAP"
  start "$work/map.tdem" --map "$work/other.MAP"
  until_true 60 has_records "$work/map.tdem" || fail "$label: no records reached the disk"
  kill -TERM "$game"
  finish 0
  "$demohash" "$work/map.tdem" >/dev/null 2>"$work/err" && fail "$label: replayed on the shipped map"
  grep -q "other.MAP.*Assets/PRISON.MAP" "$work/err" || fail "$label: the line does not name both maps"
  [ "$(grep -c . "$work/err")" -eq 1 ] || fail "$label: not one line"
  timeout 20 "$binary" --headless --playdemo "$work/map.tdem" >/dev/null 2>"$work/err" && fail "$label: the game replayed it on the shipped map"
  "$demohash" "$work/map.tdem" --map "$work/other.MAP" >/dev/null 2>"$work/err" || fail "$label: refused on its own map"
}

for c in "${cases[@]}"; do
  "case_$c"
done
exit $((failures > 0))
