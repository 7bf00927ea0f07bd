#!/usr/bin/env bash
# Installs a Debian package of the portal with apt (every dependency must be satisfied by what is
# installed, or by the release's archive) and starts the installed program the way the README's
# run command starts the built one: against the local site stand-in, with a screenshot in
# out/installed.png when there is no display. CI runs it in a Debian 13 root with the package
# made on Debian 12.
#
#   .ci/installed-package.sh PACKAGE.deb
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:?usage: .ci/installed-package.sh PACKAGE.deb}")
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -W -f='installed: ${Package} ${Version} (${Status})\n' quorin-tv
QUORIN_PORTAL_BIN=/usr/bin/quorin-tv QUORIN_SHOT=out/installed.png scripts/run-portal.sh
