#!/usr/bin/env bash
# Configures and builds the local build: the portal pointed at the site stand-in on this
# machine, the stand-in itself, and the tests. Usage: scripts/build.sh [target...]
# QUORIN_BUILD_DIR picks another build folder, QUORIN_TEST_SITE_PORT the tests' loopback port.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${QUORIN_BUILD_DIR:-$root/build/local}"
port="${QUORIN_LOCAL_SITE_PORT:-18080}"
test_port="${QUORIN_TEST_SITE_PORT:-18797}"
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORIN_WERROR="$werror" \
    -DQUORIN_TEST_SITE_PORT="$test_port" \
    -DQUORIN_MAIN_SITE_HOST="127.0.0.1:$port" \
    -DQUORIN_TV_SITE_HOST="localhost:$port" \
    -DQUORIN_HOME_SITE_HOST="127.0.0.1:$port" \
    -DQUORIN_FORUM_HOST="127.0.0.1:$port/bbs" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
