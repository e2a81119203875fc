#!/usr/bin/env bash
# `cmake --install` of a build into a scratch prefix, then the checks of an
# installed game on it: no root needed, nothing outside the scratch folder
# touched.
#   usage: install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
bash "$(dirname "$0")/check-installed.sh" "$prefix/usr"
