#!/usr/bin/env bash
# Configures and builds the local build: the portal pointed at the site stand-in on this
# machine, the stand-in itself, and the tests. Usage: scripts/build.sh [target...]
# QUORIN_BUILD_DIR picks another build folder, QUORIN_TEST_SITE_PORT the tests' loopback port.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUORIN_BUILD_DIR:-$root/build/local}"
port="${QUORIN_LOCAL_SITE_PORT:-18080}"
# Without QUORIN_TEST_SITE_PORT the port is CMakeLists.txt's default (a port given before is
# dropped from the cache).
test_port=-UQUORIN_TEST_SITE_PORT
[[ -n ${QUORIN_TEST_SITE_PORT:-} ]] && test_port="-DQUORIN_TEST_SITE_PORT=$QUORIN_TEST_SITE_PORT"
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORIN_WERROR="$werror" \
    "$test_port" \
    -DQUORIN_MAIN_SITE_HOST="127.0.0.1:$port" \
    -DQUORIN_TV_SITE_HOST="localhost:$port" \
    -DQUORIN_HOME_SITE_HOST="127.0.0.1:$port" \
    -DQUORIN_FORUM_HOST="127.0.0.1:$port/bbs" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
