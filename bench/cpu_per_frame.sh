#!/usr/bin/env bash
# CPU per presented frame of TOLVE and, beside it on the same Xvfb display,
# of Chocolate Doom (a classic software-rendered port, used only as a
# measuring stick: `apt-get install chocolate-doom freedoom`; it is not part
# of the game). Each program runs in a 1280 x 960 window; after WARM seconds
# its user + system time is read from /proc/PID/stat, again MEASURE seconds
# later, and the difference is divided by the frames it presents in that
# time at its own fixed rate (TOLVE 60, Chocolate Doom 35 per second). The
# programs take turns, RUNS times each; the medians of each and of the
# ratios of the pairs are reported. Also prints the line of
# `tolve --timedemo 10` on the same display.
#
# usage: bench/cpu_per_frame.sh [--runs N] [--warm S] [--measure S]
#                               [--present auto|software|accelerated] [--idle]
#                               [--silent] [--no-doom] [TOLVE_BINARY]
# Run from anywhere; TOLVE starts from the repository root and replays the
# committed demo so it moves and shoots as in play (--idle: it stands at the
# start of the first level instead). TOLVE mixes its music and effects on
# SDL's dummy audio device, which costs processor time the port (run with
# -nosound -nomusic) does not spend; --silent starts TOLVE without an audio
# device too, for a like-for-like figure.
set -euo pipefail

runs=3
warm=4
measure=8
present=""
idle=0
doom=1
audio=dummy
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warm) warm=$2; shift 2 ;;
    --measure) measure=$2; shift 2 ;;
    --present) present=$2; shift 2 ;;
    --idle) idle=1; shift ;;
    --no-doom) doom=0; shift ;;
    --silent) audio=none; shift ;;  # no such driver: the game plays on silently
    -*) echo "cpu_per_frame.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/tolve}")
[ -x "$binary" ] || { echo "cpu_per_frame.sh: no TOLVE binary at $binary" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "cpu_per_frame.sh: needs Xvfb" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# -noreset: the programs take turns, and a server that resets as one leaves
# can refuse the next.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "cpu_per_frame.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
tick=$(getconf CLK_TCK)

# cpu_ticks PID: user + system time of the process so far, in clock ticks.
cpu_ticks() {
  # Fields 14 and 15 of /proc/PID/stat, counted after the ")" that ends the
  # command name (which may hold spaces).
  sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# measure FPS COMMAND...: one run; prints milliseconds of CPU per frame.
measure_once() {
  local fps=$1
  shift
  "$@" >"$work/out" 2>&1 &
  prog_pid=$!
  sleep "$warm"
  kill -0 "$prog_pid" 2>/dev/null || { echo "cpu_per_frame.sh: $1 ended early:" >&2; cat "$work/out" >&2; exit 1; }
  local a b
  a=$(cpu_ticks "$prog_pid")
  sleep "$measure"
  b=$(cpu_ticks "$prog_pid")
  kill "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=""
  awk -v d=$((b - a)) -v t="$tick" -v f="$fps" -v s="$measure" 'BEGIN {printf "%.3f\n", d * 1000 / t / (f * s)}'
}

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# summary NAME VALUES: the median of the values, printed with them.
summary() {
  printf '%-16s CPU ms per presented frame: median %s (runs:%s)\n' "$1" \
    "$(echo "$2" | tr ' ' '\n' | grep . | median)" "$2" >&2
}

tolve_args=()
[ "$idle" -eq 1 ] || tolve_args+=(--playdemo "$root/tests/demos/prison-start.tdem")
[ -n "$present" ] && tolve_args+=(--present "$present")
cd "$root"
measure_tolve() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=$audio measure_once 60 "$binary" "${tolve_args[@]}"
}

wad=/usr/share/games/doom/freedoom2.wad
export PATH="$PATH:/usr/games"  # where Debian puts chocolate-doom
if [ "$doom" -eq 1 ] && ! { command -v chocolate-doom >/dev/null && [ -f "$wad" ]; }; then
  echo "Chocolate Doom not installed (apt-get install chocolate-doom freedoom): no comparison" >&2
  doom=0
fi
measure_doom() {
  (cd "$work" && SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=dummy \
    measure_once 35 chocolate-doom -iwad "$wad" -playdemo demo1 -nosound -nomusic -nogui -window \
    -nograbmouse -geometry 1280x960)
}

# The two programs take turns, so that a machine that gets busier or
# quieter during the runs weighs on both alike; each pair gives a ratio.
tolve_all="" doom_all="" ratio_all=""
for _ in $(seq 1 "$runs"); do
  t=$(measure_tolve)
  tolve_all="$tolve_all $t"
  if [ "$doom" -eq 1 ]; then
    d=$(measure_doom)
    doom_all="$doom_all $d"
    ratio_all="$ratio_all $(awk -v a="$t" -v b="$d" 'BEGIN {printf "%.2f", a / b}')"
  fi
done
summary TOLVE "$tolve_all"
if [ "$doom" -eq 1 ]; then
  summary "Chocolate Doom" "$doom_all"
  echo "TOLVE / Chocolate Doom: median $(echo "$ratio_all" | tr ' ' '\n' | grep . | median) (pairs:$ratio_all)"
fi

timedemo=(--timedemo 10)
[ -n "$present" ] && timedemo+=(--present "$present")
echo "tolve ${timedemo[*]}: $(SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$binary" "${timedemo[@]}" 2>&1 | tail -n1)"
