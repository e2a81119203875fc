#!/usr/bin/env bash
# End-to-end run of the real game in a real X window: start a private Xvfb
# server, start `tolve` from the repository root, find its "TOLVE" window,
# check F4 does not end it, press and release Escape with real X key events
# and expect exit status 0.
#
# usage: run-game.sh [options] TOLVE_BINARY
#   --timeout SECONDS   how long the game may take to start and to quit (20)
#   --play SECONDS      let the game run this long before anything else (1)
#   --shot FILE         save the window's picture (PNG) after --play seconds;
#                       needs ImageMagick's `import`
#   --check COMMAND     run COMMAND (with $WINDOW, $DISPLAY and $SHOT set, and
#                       $WINDOW_SHOWN_NS, the clock in nanoseconds when the
#                       window was found) after the shot; a failing command
#                       fails the run, and so does the game ending while it
#                       runs
#   --check-limit SECONDS  how long COMMAND may run (90)
#   --wm                run a small window manager (evilwm) on the display,
#                       for checks that need one (fullscreen)
#   --screen WxH        size of the Xvfb screen (1280x1024)
#   --one-window        fail if the game showed more than one top-level
#                       window (a window replaced after it appeared sends
#                       the player's and the scripts' input nowhere); needs
#                       xev, and no window manager
set -euo pipefail

timeout_s=20
play_s=1
shot=""
check=""
check_limit=90
wm=0
screen=1280x1024
one_window=0
while [ $# -gt 1 ]; do
  case "$1" in
    --timeout) timeout_s=$2; shift 2 ;;
    --play) play_s=$2; shift 2 ;;
    --shot) shot=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    --check-limit) check_limit=$2; shift 2 ;;
    --wm) wm=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    --one-window) one_window=1; shift ;;
    *) echo "run-game.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: run-game.sh [options] TOLVE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
# The game reads the user's own settings when the repository has no
# config.cc; a test run reads none, and F12 pictures stay in the run.
export XDG_CONFIG_HOME="$work/config" XDG_PICTURES_DIR="$work/pictures"
xvfb_pid=""
game_pid=""
wm_pid=""
check_pid=""
xev_pid=""
# Everything this run started ends with it, the X server last and waited
# for, so that the next run never meets a server still shutting down.
cleanup() {
  [ -n "$check_pid" ] && kill -- "-$check_pid" 2>/dev/null || true
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() {
  echo "run-game.sh: $*" >&2
  [ -s "$work/game.err" ] && sed 's/^/  game: /' "$work/game.err" >&2
  exit 1
}

# Xvfb picks a free display itself and writes its number to the pipe.
# -noreset: the server would otherwise reset when its last client leaves
# (the readiness probe below), and a game connecting then is refused.
Xvfb -displayfd 3 -noreset -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.err")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(head -n1 "$work/display")"
# The number can come before the server takes connections on a busy
# machine; a game started then finds no X server at all.
for _ in $(seq 1 100); do
  xprop -root >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.err")"
  sleep 0.1
done
xprop -root >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no connections"

if [ "$wm" -eq 1 ]; then
  command -v evilwm >/dev/null || fail "--wm needs evilwm (run scripts/setup.sh)"
  # Xvfb has no text fonts; the cursor font is always there.
  evilwm -fn cursor >"$work/wm.out" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || fail "evilwm did not start: $(cat "$work/wm.out")"
    sleep 0.1
  done
fi

if [ "$one_window" -eq 1 ]; then
  [ "$wm" -eq 0 ] || fail "--one-window counts the windows mapped on the root: it cannot run with --wm"
  command -v xev >/dev/null || fail "--one-window needs xev (run scripts/setup.sh)"
  xev -root -event substructure -event property >"$work/maps.log" 2>/dev/null &
  xev_pid=$!
  # xev listens once it reports a property set on the root after its start.
  for _ in $(seq 1 50); do
    xprop -root -f TOLVE_E2E_PROBE 8s -set TOLVE_E2E_PROBE listening 2>/dev/null
    grep -q '^PropertyNotify' "$work/maps.log" && break
    kill -0 "$xev_pid" 2>/dev/null || fail "xev did not start"
    sleep 0.1
  done
  grep -q '^PropertyNotify' "$work/maps.log" || fail "xev reports no events"
fi

# Top-level windows the game has mapped so far, from xev's log.
count_maps() {
  grep -c '^MapNotify' "$work/maps.log" || true
}

start_game() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$binary" >"$work/game.out" 2>"$work/game.err" &
  game_pid=$!
}

# Waits for the game's window; false when the game ended first.
await_window() {
  window=""
  for _ in $(seq 1 $((timeout_s * 10))); do
    window=$(xdotool search --onlyvisible --name '^TOLVE$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  fail "no window named TOLVE within ${timeout_s}s"
}

start_game
if ! await_window; then
  # A loaded machine has once refused the game's first connection to a
  # server that had just answered the probe. Say so and try once more; a
  # game that cannot open its window at all fails again here.
  grep -q "cannot open the window" "$work/game.err" || fail "the game ended before its window appeared"
  echo "run-game.sh: the game could not open its window ($(tr '\n' ' ' <"$work/game.err")); the server" \
    "$(xprop -root >/dev/null 2>&1 && echo answers || echo does not answer) now; starting it again" >&2
  start_game
  await_window || fail "the game ended before its window appeared"
fi
window_shown_ns=$(date +%s%N)

sleep "$play_s"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended by itself"
if [ "$one_window" -eq 1 ]; then
  maps=$(count_maps)
  [ "$maps" -eq 1 ] || fail "the game mapped $maps top-level windows before settling on one"
fi

if [ -n "$shot" ]; then
  command -v import >/dev/null || fail "--shot needs ImageMagick's import"
  import -window "$window" "png:$shot" || fail "could not save the window picture"
fi
if [ -n "$check" ]; then
  # In its own process group, so that it and the picture tools it runs can
  # be stopped together; watched, so that a game that dies or a check that
  # hangs fails the run with the game's own output instead of a time-out.
  WINDOW=$window SHOT=$shot WINDOW_SHOWN_NS=$window_shown_ns GAME_PID=$game_pid \
    setsid bash -c "$check" &
  check_pid=$!
  check_deadline=$((SECONDS + check_limit))
  while kill -0 "$check_pid" 2>/dev/null; do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      kill -- "-$check_pid" 2>/dev/null || true
      fail "the game ended during the check: $check"
    fi
    if [ "$SECONDS" -ge "$check_deadline" ]; then
      kill -- "-$check_pid" 2>/dev/null || true
      fail "the check did not finish within ${check_limit}s: $check"
    fi
    sleep 0.2
  done
  check_status=0
  wait "$check_pid" || check_status=$?
  check_pid=""
  [ "$check_status" -eq 0 ] || fail "check failed: $check"
fi

# Real key events through the XTEST extension, to the focused game window.
# Look the window up again: it is the one on screen now.
window=$(xdotool search --onlyvisible --name '^TOLVE$' 2>/dev/null | head -n1 || true)
[ -n "$window" ] || fail "the TOLVE window disappeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null ||
  fail "could not focus the TOLVE window"
xdotool key F4
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "F4 ended the game"
xdotool keydown Escape
sleep 0.2
kill -0 "$game_pid" 2>/dev/null || fail "the game ended on pressing Escape; it must wait for the release"
xdotool keyup Escape

status=""
for _ in $(seq 1 $((timeout_s * 10))); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    status=0
    wait "$game_pid" || status=$?
    break
  fi
  sleep 0.1
done
game_pid_done=$game_pid
game_pid=""
[ -n "$status" ] || { kill "$game_pid_done" 2>/dev/null || true; fail "the game did not quit within ${timeout_s}s of Escape"; }
[ "$status" -eq 0 ] || fail "the game exited with status $status"
echo "run-game.sh: TOLVE quit on Escape with status 0"
