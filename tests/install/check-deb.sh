#!/usr/bin/env bash
# The Debian package: made with cpack from a build, installed with apt-get,
# the installed game started from / in an Xvfb window and the rest of
# check-installed.sh run on /usr, then the package removed again (purged),
# leaving the machine as it was. Needs root; skipped, with a note, without.
# A lock keeps two runs on one machine from installing at once.
#   usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb.sh: not root, so the package is not installed and tested (run as root to test it)"
  exit 0
fi
rm -f "$build"/tolve_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tolve_*.deb)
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
[ ! -e /usr/bin/tolve ] && [ ! -e /usr/share/tolve ] || { echo "check-deb.sh: files left behind after purging" >&2; exit 1; }
[ "$status" -eq 0 ] || exit "$status"
echo "check-deb.sh: $(basename "$deb") installed, ran from /, and removed again"
