# Sourced by the scripts and test scripts that run other programs:
#   require COMMAND PACKAGE [COMMAND PACKAGE...]
# ends the script with a message naming the Debian package when a command is missing, instead of
# an error from deep inside the tool that needed it. scripts/setup.sh installs every package named.
require() {
    while (($# >= 2)); do
        if ! command -v "$1" >/dev/null; then
            echo "FAIL: $1 is not installed; it comes in the Debian package $2 (scripts/setup.sh installs it)" >&2
            exit 1
        fi
        shift 2
    done
}
