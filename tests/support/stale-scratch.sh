#!/usr/bin/env bash
# A test process never works among an earlier one's files. A process that
# was killed leaves its scratch folder behind, and a later one may get the
# same process id: here that folder is made first, holding the sky picture
# the Sky test expects to be missing from its scratch folder, and the test
# program is started under that id. It must pass and leave the old folder
# as it was (it is not its own to remove).
#   usage: stale-scratch.sh TOLVE_TESTS   (from the repository root)
set -uo pipefail
tests=$(realpath "$1")
(
  old=/tmp/tolve-tests-$BASHPID
  mkdir -p "$old/skyroot/Assets" && cp Assets/sky.png "$old/skyroot/Assets/sky.png" || exit 3
  exec "$tests" --gtest_filter='Sky.*'
) &
pid=$!
wait $pid
status=$?
old=/tmp/tolve-tests-$pid
kept=0
cmp -s Assets/sky.png "$old/skyroot/Assets/sky.png" && kept=1
rm -rf "$old"
[ "$status" -eq 0 ] || { echo "the tests failed (status $status) beside an old scratch folder of their id" >&2; exit 1; }
[ "$kept" -eq 1 ] || { echo "the old scratch folder $old was changed" >&2; exit 1; }
exit 0
