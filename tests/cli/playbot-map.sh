#!/usr/bin/env bash
# playbot and demo-hash take --map: the bot plays the first level on a copy
# of its map that differs only in the light area (which loading ignores), so
# the game is the same but the demo names another map. demo-hash refuses the
# demo on the shipped map and replays it, to the bot's own hashes, with --map.
#   usage: playbot-map.sh PLAYBOT_BINARY DEMO_HASH_BINARY
set -uo pipefail
playbot=$(realpath "$1")
demohash=$(realpath "$2")
source "$(dirname "$0")/common.sh"

cp Assets/PRISON.MAP "$work/lit.MAP"
# One byte of the light map (offset 0x38000), recomputed at every load.
printf '\x07' | dd of="$work/lit.MAP" bs=1 seek=$((0x38000)) conv=notrunc status=none
: >"$work/empty.MAP"
"$playbot" --map "$work/empty.MAP" --levels 1 >/dev/null 2>"$work/err"
[ $? -eq 1 ] && grep -q 'empty.MAP' "$work/err" || fail "playbot took an empty --map"

"$playbot" --map "$work/lit.MAP" --levels 1 --budget 8000 --record "$work/run.tdem" >/dev/null 2>"$work/err" ||
  fail "playbot did not finish the level on the copy"
"$demohash" "$work/run.tdem" >/dev/null 2>"$work/err" && fail "demo-hash replayed the demo on the shipped map"
grep -q 'lit.MAP.*Assets/PRISON.MAP' "$work/err" || fail "the refusal does not name both maps"
"$demohash" --check --map "$work/lit.MAP" "$work/run.tdem" >/dev/null 2>"$work/err" ||
  fail "demo-hash --map does not replay the bot's run to its hashes"
exit $((failures > 0))
