#!/usr/bin/env bash
# A --map that is not a map is refused at start, before the window opens:
# status 1 and one line naming the file, whatever it is (empty, a byte short,
# a 2 GB sparse file, a folder, a FIFO, a device, unreadable).
#   usage: bad-maps.sh TOLVE_BINARY
set -uo pipefail
binary=$(realpath "$1")
source "$(dirname "$0")/common.sh"

: >"$work/empty.MAP"
head -c 359283 Assets/PRISON.MAP >"$work/short.MAP"
truncate -s 2G "$work/huge.MAP"
mkdir "$work/folder.MAP"
mkfifo "$work/fifo.MAP"
cp Assets/PRISON.MAP "$work/locked.MAP"
chmod 000 "$work/locked.MAP"
maps=("$work/empty.MAP" "$work/short.MAP" "$work/huge.MAP" "$work/folder.MAP" "$work/fifo.MAP" /dev/zero)
# Root reads any file whatever its mode.
[ "$(id -u)" -ne 0 ] && maps+=("$work/locked.MAP")

for map in "${maps[@]}"; do
  timeout 20 "$binary" --headless --map "$map" --timedemo 0.2 >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "--map $map: status $status, expected 1"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--map $map: not one line on standard error"
  grep -qF "\"$map\"" "$work/err" || fail "--map $map: the line does not name the file"
  [ -s "$work/out" ] && fail "--map $map: played (wrote to standard output)"
done

# The size is said where there is one.
timeout 20 "$binary" --headless --map "$work/huge.MAP" >"$work/out" 2>"$work/err"
grep -q '2147483648 bytes' "$work/err" || fail "the 2 GB map's size is not given"

# A real map still plays.
cp Assets/PRISON.MAP "$work/good.MAP"
timeout 60 "$binary" --headless --map "$work/good.MAP" --timedemo 0.2 >"$work/out" 2>"$work/err" ||
  fail "a copy of a shipped map is refused"

exit $((failures > 0))
