#!/usr/bin/env bash
# Runs bench/playback.py with the system Python (standard library only); arguments pass through.
# The build folder is $QUORIN_BUILD_DIR, else build/local; --build DIR picks another.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/playback.py" "$@"
