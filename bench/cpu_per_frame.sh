#!/usr/bin/env bash
# CPU per presented frame of TOLVE and, beside it on the same Xvfb display,
# of Chocolate Doom (a classic software-rendered port, used only as a
# measuring stick: `apt-get install chocolate-doom freedoom xdotool`; it is
# not part of the game), counting the X server's processor time as well as
# the program's: a program can move its cost into the server (a blit the
# server composites, rows it is sent), so the figure that matters is the
# two together.
#
# For each window size (default 1280x960, 1920x1080 and 2560x1440) a new
# Xvfb screen a little larger than the window is started, so the window is
# not shrunk to fit; each program's window is set to that size once it is
# mapped, at the screen's top-left corner so all of it is on screen (both
# keep their 4:3 picture between black bars). After WARM
# seconds the user + system time of the program and of the X server is read
# from /proc/PID/stat, again MEASURE seconds later, and each difference is
# divided by the frames the program presents at its own fixed rate (TOLVE
# 60, Chocolate Doom 35 per second). The programs take turns, RUNS times
# each at every size; the medians of each and of the ratios of the pairs
# are reported, with the peak resident memory (VmHWM) of each program.
#
# Both play with sound on SDL's dummy audio device (mixed, never heard);
# --silent runs both without sound instead.
#
# usage: bench/cpu_per_frame.sh [--runs N] [--warm S] [--measure S]
#                               [--sizes "WxH WxH ..."]
#                               [--present auto|software|accelerated] [--idle]
#                               [--silent] [--no-doom] [TOLVE_BINARY]
# Run from anywhere; TOLVE starts from the repository root and replays the
# committed demo so it moves and shoots as in play (--idle: it stands at the
# start of the first level instead).
set -euo pipefail

runs=3
warm=4
measure=8
present=""
idle=0
doom=1
silent=0
sizes="1280x960 1920x1080 2560x1440"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warm) warm=$2; shift 2 ;;
    --measure) measure=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --present) present=$2; shift 2 ;;
    --idle) idle=1; shift ;;
    --no-doom) doom=0; shift ;;
    --silent) silent=1; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "cpu_per_frame.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/tolve}")
[ -x "$binary" ] || { echo "cpu_per_frame.sh: no TOLVE binary at $binary" >&2; exit 2; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "cpu_per_frame.sh: needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
prog_pid=""
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
tick=$(getconf CLK_TCK)

# start_server W H: a fresh Xvfb whose screen is larger than a W x H window.
# -noreset: the programs take turns, and a server that resets as one leaves
# can refuse the next.
start_server() {
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -f "$work/display"
  Xvfb -displayfd 3 -noreset -screen 0 "$(($1 + 64))x$(($2 + 64))x24" -nolisten tcp \
    3>"$work/display" 2>"$work/xvfb.err" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "cpu_per_frame.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

# cpu_ticks PID: user + system time of the process so far, in clock ticks.
cpu_ticks() {
  # Fields 14 and 15 of /proc/PID/stat, counted after the ")" that ends the
  # command name (which may hold spaces).
  sed 's/^.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'
}

# size_window PID W H: once the program's window is mapped, make it W x H
# and move it to the screen's top-left corner. A window opened centred at a
# smaller size and then enlarged reaches past the screen's edge, and the
# server copies only the part on screen: the programs would be charged for
# different parts of their pictures.
size_window() {
  local id=""
  for _ in $(seq 1 50); do
    id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "cpu_per_frame.sh: no window for process $1" >&2; exit 1; }
  xdotool windowsize "$id" "$2" "$3"
  xdotool windowmove "$id" 0 0
}

# measure_once FPS W H COMMAND...: one run; prints "program server peak":
# milliseconds of CPU per frame of the program and of the X server, and the
# program's peak resident memory in MB.
measure_once() {
  local fps=$1 w=$2 h=$3
  shift 3
  "$@" >"$work/out" 2>&1 &
  prog_pid=$!
  size_window "$prog_pid" "$w" "$h"
  sleep "$warm"
  kill -0 "$prog_pid" 2>/dev/null || { echo "cpu_per_frame.sh: $1 ended early:" >&2; cat "$work/out" >&2; exit 1; }
  local a b sa sb peak
  a=$(cpu_ticks "$prog_pid")
  sa=$(cpu_ticks "$xvfb_pid")
  sleep "$measure"
  b=$(cpu_ticks "$prog_pid")
  sb=$(cpu_ticks "$xvfb_pid")
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$prog_pid/status")
  kill "$prog_pid" 2>/dev/null || true
  wait "$prog_pid" 2>/dev/null || true
  prog_pid=""
  awk -v d=$((b - a)) -v s=$((sb - sa)) -v t="$tick" -v f="$fps" -v m="$measure" -v p="$peak" \
    'BEGIN {n = f * m; printf "%.3f %.3f %.1f\n", d * 1000 / t / n, s * 1000 / t / n, p / 1024}'
}

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
med() { echo "$1" | tr ' ' '\n' | grep . | median; }

tolve_args=()
[ "$idle" -eq 1 ] || tolve_args+=(--playdemo "$root/tests/demos/prison-start.tdem")
[ -n "$present" ] && tolve_args+=(--present "$present")
audio=dummy
doom_sound=()
if [ "$silent" -eq 1 ]; then
  audio=none  # no such driver: the game plays on silently
  doom_sound=(-nosound -nomusic)
fi
cd "$root"
measure_tolve() {
  SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=$audio measure_once 60 "$1" "$2" "$binary" "${tolve_args[@]}"
}

wad=/usr/share/games/doom/freedoom2.wad
export PATH="$PATH:/usr/games"  # where Debian puts chocolate-doom
if [ "$doom" -eq 1 ] && ! { command -v chocolate-doom >/dev/null && [ -f "$wad" ]; }; then
  echo "Chocolate Doom not installed (apt-get install chocolate-doom freedoom): no comparison" >&2
  doom=0
fi
measure_doom() {
  (cd "$work" && SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 SDL_AUDIODRIVER=$audio \
    measure_once 35 "$1" "$2" chocolate-doom -iwad "$wad" -playdemo demo1 "${doom_sound[@]}" -nogui \
    -window -nograbmouse -geometry "$1x$2")
}

echo "size       | TOLVE ms (game + server) | port ms (port + server) | ratio median (pairs) | peak MB TOLVE / port"
for size in $sizes; do
  w=${size%x*} h=${size#*x}
  start_server "$w" "$h"
  t_all="" d_all="" r_all="" tm_all="" dm_all="" tg="" ts="" dg="" ds=""
  # The two programs take turns, so that a machine that gets busier or
  # quieter during the runs weighs on both alike; each pair gives a ratio.
  for _ in $(seq 1 "$runs"); do
    read -r g s m <<<"$(measure_tolve "$w" "$h")"
    t=$(awk -v a="$g" -v b="$s" 'BEGIN {printf "%.3f", a + b}')
    t_all="$t_all $t" tg="$tg $g" ts="$ts $s" tm_all="$tm_all $m"
    if [ "$doom" -eq 1 ]; then
      read -r g s m <<<"$(measure_doom "$w" "$h")"
      d=$(awk -v a="$g" -v b="$s" 'BEGIN {printf "%.3f", a + b}')
      d_all="$d_all $d" dg="$dg $g" ds="$ds $s" dm_all="$dm_all $m"
      r_all="$r_all $(awk -v a="$t" -v b="$d" 'BEGIN {printf "%.2f", a / b}')"
    fi
  done
  line="$(printf '%-10s | %s (%s + %s)' "$size" "$(med "$t_all")" "$(med "$tg")" "$(med "$ts")")"
  if [ "$doom" -eq 1 ]; then
    line="$line | $(med "$d_all") ($(med "$dg") + $(med "$ds")) | $(med "$r_all") ($r_all ) | $(med "$tm_all") / $(med "$dm_all")"
  else
    line="$line | - | - | $(med "$tm_all") / -"
  fi
  echo "$line"
done
