#!/usr/bin/env bash
# Checks the formatting of every C++ source, then builds everything twice
# (optimised, then with AddressSanitizer and UndefinedBehaviorSanitizer,
# which also builds the libFuzzer targets and runs each for a bounded number
# of inputs) and runs every test in both builds; between them makes the
# Debian package of the optimised build, checks it with lintian, installs
# it, runs the installed game from / and removes it again; checks a
# sanitizer build with a 640 x 480 view; then builds the web version and
# tests it in headless Chromium, and checks a web build with a 640 x 480
# view there briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# Every C++ source keeps the style of .clang-format; checked before the
# builds so a stray indent fails in seconds. A clean clone lists its files
# through git; an unpacked copy without .git is searched instead.
echo "== formatting"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
fi
present=()
for source in "${sources[@]}"; do
  [[ -f $source ]] && present+=("$source")
done
if ! clang-format --dry-run --Werror "${present[@]}"; then
  echo "clang-format: the files above differ from .clang-format; run clang-format -i on them" >&2
  exit 1
fi

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== optimised build"
run_suite build-test -DCMAKE_BUILD_TYPE=Release
echo "== Debian package"
bash tests/install/check-deb.sh build-test
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTOLVE_SANITIZE=ON -DTOLVE_FUZZ=ON -DTOLVE_BUILD_BENCH=OFF
echo "== sanitizer build with a 640 x 480 view"
# The view's size is a build setting. A larger view must still be drawn whole
# (every level played a while), match the plain per-pixel form of the
# renderer, place the overlay, the aim and the window as at 320 x 240 and
# stay clean under the sanitizers. Only the game's test program is built, and
# only the tests of the view, the overlay and the presentation run; the rest
# of the game does not depend on the view's size.
cmake -S . -B build-view640 -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DCMAKE_BUILD_TYPE=Debug -DTOLVE_SANITIZE=ON -DTOLVE_BUILD_BENCH=OFF -DTOLVE_BUILD_TOOLS=OFF \
  -DTOLVE_VIEW_SIZE=640x480 >/dev/null
cmake --build build-view640 -j "$jobs" --target tolve_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-view640 --output-on-failure -j "$jobs" --timeout 300 \
  -R '^(ViewSize|RenderScenes|RenderSky|ShippedLevels/RenderLevels|PixelBuffer|Frame|Weapons|Overlay|MessagePopup|PresentWindow)\.'
echo "== web build"
if command -v emcc >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then
  bash scripts/web.sh --build-only --jobs "$jobs"
  python3 tests/web/browser_test.py build-web --native build-test
  echo "== web build with a 640 x 480 view"
  # Briefly: the page starts, shows its frame at 640 x 480 and replays the
  # committed demo to its native state hashes.
  bash scripts/web.sh --build-only --jobs "$jobs" --view 640x480
  python3 tests/web/browser_test.py build-web-640x480 --view 640x480
else
  echo "emcc or chromium missing: the web build and its browser test are skipped"
fi
