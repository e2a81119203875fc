#!/usr/bin/env bash
# assetgen under a file size limit: the pictures, sounds and font fit, the
# music does not. The failed write is said (status 1, the file named), no
# temporary file is left behind, and the music already in the folder from
# an earlier run is left whole.
#   usage: assetgen-writes.sh ASSETGEN_BINARY
set -uo pipefail
assetgen=$(realpath "$1")
source "$(dirname "$0")/common.sh"

mkdir "$work/Assets"
cp Assets/ship.ogg "$work/Assets/ship.ogg"
# 600 KiB: above every picture, sound and the font, below each piece of music.
(trap '' XFSZ; ulimit -f 600; exec "$assetgen" "$work/Assets") >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "status $status, expected 1"
grep -Eq '^assetgen: cannot write .*\.ogg$' "$work/err" || fail "the failed write is not named"
leftovers=$(find "$work/Assets" -name '*.tmp' | head -1)
[ -z "$leftovers" ] || fail "a temporary file is left: $leftovers"
cmp -s Assets/ship.ogg "$work/Assets/ship.ogg" || fail "the earlier music file was not left whole"
exit $((failures > 0))
