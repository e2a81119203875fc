#!/usr/bin/env bash
# Installs every Debian package that building, testing and running TOLVE
# needs. Safe to run again: quiet and quick when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential clang clang-format cmake ninja-build pkg-config git
  libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libfreetype-dev libpng-dev libx11-dev libxext-dev
  libstb-dev libvorbis-dev libogg-dev
  libgtest-dev libbenchmark-dev
  fonts-ebgaramond
  xvfb xauth xdotool x11-utils imagemagick evilwm
  emscripten chromium python3
  dpkg-dev man-db groff-base desktop-file-utils appstream lintian
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
