#!/usr/bin/env bash
# Without a display the game must not run on invisibly: one line on standard
# error, nothing on standard output, exit status 1.
#   usage: no-window.sh TOLVE_BINARY
set -uo pipefail
binary=$(realpath "$1")
cd "$(dirname "$0")/../.."
err=$(mktemp)
out=$(mktemp)
trap 'rm -f "$err" "$out"' EXIT

check() { # description, then the environment to run with
  local what=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" SDL_AUDIODRIVER=dummy \
    timeout 20 "$binary" >"$out" 2>"$err"
  local status=$?
  local lines
  lines=$(wc -l <"$err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$out" ]; then
    echo "no-window.sh: $what: status $status, $lines error lines, stdout $(wc -c <"$out") bytes" >&2
    sed 's/^/  stderr: /' "$err" >&2
    exit 1
  fi
  echo "no-window.sh: $what: $(cat "$err")"
}

check "X display that does not exist" DISPLAY=:64999 SDL_VIDEODRIVER=x11
check "DISPLAY names no server" DISPLAY=:64999
check "no display at all"
