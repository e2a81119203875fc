#!/usr/bin/env bash
# The presentation tests of the test program (PresentWindow.*) on a private
# Xvfb server with SDL's X11 driver, so the window is real and what it shows
# is read back from the server. The screen is large enough for a 2560 x 1440
# window wherever the window was centred at 1280 x 960. Fullscreen is left
# out: without a window manager the server never makes the window as large
# as SDL then believes it is. The tests run twice: on a server with the
# shared-memory extension, where the picture goes through the game's own
# image, and on one without it, where the window surface is the fallback.
#
# usage: present-x11.sh TOLVE_TESTS_BINARY [GTEST_FILTER]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: present-x11.sh TOLVE_TESTS_BINARY [GTEST_FILTER]" >&2; exit 2; }
tests=$(realpath "$1")
filter=${2:-PresentWindow.*:-PresentWindow.FullscreenFillsTheScreenAtAWholeScale}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# run_on_xvfb [XVFB_OPTION...]: the tests on a fresh server.
run_on_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 4096x2560x24 -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "present-x11.sh: Xvfb did not start" >&2; cat "$work/xvfb.err" >&2; exit 1; }
  DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$tests" --gtest_filter="$filter"
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

run_on_xvfb
# A server without the shared-memory extension: the window surface shows
# the picture instead, and the same tests hold.
echo "--- without MIT-SHM"
run_on_xvfb -extension MIT-SHM
