# shellcheck shell=bash
# Sourced by the screenshot scripts, with their arguments BUILD_DIR PORT [OUT_DIR]: sets
# `build`, `port` and `out`, reads the build's product.env (the product's title, the places of
# the buttons), runs the script again on a virtual display when it is not on one, and gives it
# a home and runtime folder of its own (`scratch`): no portal of the user's is handed over to,
# nothing of theirs is touched.
build=$1 port=$2 out=${3:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/out}
# shellcheck source=/dev/null
source "$build/product.env"
mkdir -p "$out"
if [[ -z "${QUORIN_SHOTS_ON_DISPLAY:-}" ]]; then
    source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual-display.sh"
    on_virtual_display 1280x1024 env QUORIN_SHOTS_ON_DISPLAY=1 "$0" "$@"
    exit
fi
scratch=$(mktemp -d)
export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/run
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_CONFIG_HOME
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
