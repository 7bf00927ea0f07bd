#!/usr/bin/env bash
# Installs what the benchmarks use on top of what the build and tests need (scripts/setup.sh):
# the newcomer's two commands never need these. Same table as scripts/setup.sh.
set -euo pipefail
exec "$(dirname "$0")/../scripts/setup.sh" '
# The benchmarks see a window appear by watching the root window with xev
x11-utils               xev
# compare.py opens the same five pages in Chromium for its baseline column, playback.py plays
# the live channel in its app mode
chromium                chromium
# playback.py --programs path-quick: the Qt Quick web view (bench/view_paths.cpp) and the QML
# modules it loads
qml6-module-qtwebengine
qml6-module-qtquick
qml6-module-qtqml-workerscript
# playback.py --perf records where the CPU goes
linux-perf              perf
# docs/benchmarks.md runs the hour-long soak in a network namespace of its own (ip link set lo up)
iproute2                ip
'
