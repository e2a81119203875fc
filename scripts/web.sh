#!/usr/bin/env bash
# Builds TOLVE for the browser into build-web/ (page, script, WebAssembly and
# the packed Assets/) and serves it on a local port, printing the address.
#   bash scripts/web.sh               build, then serve on port 8080
#   bash scripts/web.sh --port 9000   another port
#   bash scripts/web.sh --build-only  build without serving
#   bash scripts/web.sh --jobs N      compile at most N units at once (the
#                                     default and the most: one per processor)
#   bash scripts/web.sh --view 640x480  a build with another view size, into
#                                     build-web-640x480/
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: bash scripts/web.sh [--port N] [--build-only] [--jobs N] [--view WIDTHxHEIGHT]"
port=8080
serve=1
jobs=$(nproc)
view=320x240
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?--port needs a number}; shift 2 ;;
    --build-only) serve=0; shift ;;
    --jobs)
      if ! [[ ${2:-} =~ ^[1-9][0-9]*$ ]]; then
        echo "--jobs needs a whole number of at least 1 (not \"${2:-}\")" >&2
        exit 2
      fi
      # More jobs than processors only makes the compilers wait for each other.
      if [ "$2" -lt "$jobs" ]; then jobs=$2; fi
      shift 2 ;;
    --view)
      if ! [[ ${2:-} =~ ^[0-9]+x[0-9]+$ ]]; then
        echo "--view needs a size such as 640x480 (not \"${2:-}\")" >&2
        exit 2
      fi
      view=$2
      shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh
# Debian's emcc runs its JavaScript tools with whatever node is on the PATH;
# one that is not Debian's own does not find Debian's modules (acorn) by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# The game as shipped goes to build-web/, any other view size beside it;
# CMake checks the size itself.
folder=build-web
if [ "$view" != 320x240 ]; then folder=build-web-$view; fi
emcmake cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVE_VIEW_SIZE="$view" >/dev/null
cmake --build "$folder" --target tolve -j "$jobs"

if [ "$serve" -eq 1 ]; then
  echo "TOLVE for the browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port"
fi
