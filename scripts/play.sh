#!/usr/bin/env bash
# Builds TOLVE and starts it from the repository root, where it finds
# Assets/ and config.cc.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tolve
exec ./build/tolve
