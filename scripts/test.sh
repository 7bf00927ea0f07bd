#!/usr/bin/env bash
# Sets everything up, builds, and runs every test (GUI tests on a virtual display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
source "$root/scripts/require.sh"
require xvfb-run xvfb xauth xauth
source "$root/scripts/virtual-display.sh"
cd "${QUORIN_BUILD_DIR:-$root/build/local}"
on_virtual_display 1280x1024 ctest --output-on-failure --timeout 300 -j2 "$@"
