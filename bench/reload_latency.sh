#!/usr/bin/env bash
# How long a saved level takes to show: the game plays a copy of the
# example level source (headless, SDL's dummy drivers), and the source is
# saved RUNS times (written beside and renamed over, as editors and mapc
# do), each after a pause of 1.2 to 2.7 s so the saves land anywhere in the
# game's once-a-second look at the file. For each save the time from the
# rename to the game's "TOLVE: reloaded" line (stamped as it arrives
# through a pipe) is printed, then the median, fastest and slowest. The
# file is looked at every 60 ticks, so the wait is up to a second plus the
# compile and load; only measured, never checked.
#
# usage: bench/reload_latency.sh [--runs N] [--source FILE] TOLVE_BINARY
set -euo pipefail
runs=15
source=docs/example.lvl
while [ $# -gt 1 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --source) source=$2; shift 2 ;;
    *) echo "usage: bench/reload_latency.sh [--runs N] [--source FILE] TOLVE_BINARY" >&2; exit 2 ;;
  esac
done
[ $# -eq 1 ] || { echo "usage: bench/reload_latency.sh [--runs N] [--source FILE] TOLVE_BINARY" >&2; exit 2; }
binary=$(realpath "$1")
source=$(realpath "$source")
cd "$(dirname "$0")/.."
work=$(mktemp -d)
pids=
trap 'kill $pids 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cp "$source" "$work/level.lvl"
mkfifo "$work/pipe"
# Each line of the game's standard output, with the moment it arrived.
(while IFS= read -r line; do echo "$(date +%s%N) $line"; done <"$work/pipe" >"$work/lines") &
pids="$!"
"$binary" --map "$work/level.lvl" >"$work/pipe" 2>"$work/err" &
pids="$pids $!"
for _ in $(seq 100); do grep -q 'Found' "$work/lines" 2>/dev/null && break; sleep 0.1; done

delays=()
for run in $(seq "$runs"); do
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 1.2 + 1.5 * r / 32767 }')"
  # A comment that changes with each save keeps its size changing too.
  { cat "$source"; printf '# save %d\n' "$run"; } >"$work/level.lvl.new"
  saved=$(date +%s%N)
  mv "$work/level.lvl.new" "$work/level.lvl"
  for _ in $(seq 500); do
    [ "$(grep -c 'TOLVE: reloaded' "$work/lines")" -ge "$run" ] && break
    sleep 0.01
  done
  shown=$(grep 'TOLVE: reloaded' "$work/lines" | sed -n "${run}p" | cut -d' ' -f1)
  [ -n "$shown" ] || { echo "save $run: no reloaded line" >&2; exit 1; }
  delays+=("$(( (shown - saved) / 1000000 ))")
  echo "save $run: shown after ${delays[-1]} ms"
done
printf '%s\n' "${delays[@]}" | sort -n | awk '{ d[NR] = $1 } END {
  m = NR % 2 ? d[(NR + 1) / 2] : (d[NR / 2] + d[NR / 2 + 1]) / 2
  printf "save to reloaded line, %d saves: median %d ms, fastest %d ms, slowest %d ms\n", NR, m, d[1], d[NR] }'
