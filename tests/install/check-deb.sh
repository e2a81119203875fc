#!/usr/bin/env bash
# The Debian package: made with cpack from a build and checked by lintian
# (an error or a warning fails; information is shown, not failed on), then
# installed with apt-get, the installed game started from / in an Xvfb
# window and the rest of check-installed.sh run on /usr, then the package
# removed again (purged), leaving the machine as it was. Installing needs
# root; without it only lintian runs, with a note. A lock keeps two runs on
# one machine from installing at once.
#   usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
rm -f "$build"/tolve_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tolve_*.deb)

# lintian warns when run as root; that line is not about the package.
if ! command -v lintian >/dev/null; then
  echo "check-deb.sh: lintian is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
lintian_status=0
said=$(lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$deb" 2>&1) ||
  lintian_status=$?
said=$(grep -v '^running with root privileges is not recommended!$' <<<"$said" || true)
if [ "$lintian_status" -ne 0 ]; then
  echo "check-deb.sh: lintian finds errors or warnings in $(basename "$deb") (status $lintian_status):" >&2
  echo "$said" >&2
  exit 1
fi
[ -z "$said" ] || echo "$said"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb.sh: not root, so the package is not installed and tested (run as root to test it)"
  exit 0
fi
exec 9>/tmp/tolve-package-test.lock
flock 9
if dpkg-query -W -f='${Status}' tolve 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-deb.sh: a tolve package is already installed here; it is left alone and the test skipped"
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
remove() {
  apt-get purge -y -qq -o DPkg::Lock::Timeout=120 tolve >/dev/null 2>&1 || true
}
trap remove EXIT
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >/dev/null
status=0
bash "$here/check-installed.sh" /usr --x11 || status=$?
remove
trap - EXIT
if dpkg-query -W tolve >/dev/null 2>&1 && dpkg-query -W -f='${Status}' tolve | grep -q installed; then
  echo "check-deb.sh: the package is still installed after purging it" >&2
  exit 1
fi
[ ! -e /usr/games/tolve ] && [ ! -e /usr/share/tolve ] || { echo "check-deb.sh: files left behind after purging" >&2; exit 1; }
[ "$status" -eq 0 ] || exit "$status"
echo "check-deb.sh: $(basename "$deb") passed lintian, installed, ran from /, and was removed again"
