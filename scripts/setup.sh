#!/usr/bin/env bash
# Installs what the portal needs to build, run and be tested (Debian 12 or 13), from nothing: a
# minimal Debian root is enough. Every name in the table is valid on both releases. Quick when all is there. What only the benchmarks use is installed by
# bench/setup.sh.
#
# One table: a package, then the commands this project runs from it (checked after installing,
# so a package that stops providing one is caught here). A comment above each group says which
# tool or step needs it. To add a package, add a line to its group.
#
#   scripts/setup.sh [MORE]    MORE: more lines of the same table (bench/setup.sh passes its own)
set -euo pipefail

table='
# Building (scripts/build.sh): CMake with Ninja, the C++ compiler, pkg-config (finds cpp-httplib)
cmake                   cmake ctest cpack
ninja-build             ninja
g++                     g++
pkg-config              pkg-config
# The program: Qt 6 Widgets and WebEngine, libcurl; Chinese texts in Qt message boxes
qt6-base-dev
qt6-webengine-dev
libcurl4-openssl-dev
# Media in any frame of a page reach the program over a web channel (QWebChannel)
qt6-webchannel-dev
qt6-translations-l10n
# The web engine: its texts in Chinese (locale files); the X11 client library, for the startup
# notification a second start hands over to the first
libqt6webengine6-data
libxcb1-dev
# A stream handed to the desktop player: its file associations, through GIO
libglib2.0-dev
# A font with Chinese glyphs: all the program shows is Chinese
fonts-wqy-microhei
# The tests: GoogleTest/GoogleMock, cpp-httplib (site stand-in), zlib (gzip answers in http_tests)
libgtest-dev
libgmock-dev
libcpp-httplib-dev
zlib1g-dev
# The live channel of the site stand-in, made at build time: ffmpeg
ffmpeg                  ffmpeg
# Desktop-session tests: a private session bus (dbus-daemon), dbus-send and dbus-monitor to talk
# on it, stand-in services in Python (dbus, GLib loop)
dbus-daemon             dbus-daemon
dbus-bin                dbus-send dbus-monitor
python3-dbus
python3-gi
# The scripts the program puts into pages: node checks their syntax (tests web.script.*)
nodejs                  node
# The skin pictures: tools/assets/make_assets.py checks them with Pillow
python3-pil
# Wayland tests: the real program under the headless compositor of weston
weston                  weston
qt6-wayland
# A virtual display for the GUI tests and the run command: xvfb-run needs xauth; software GL
xvfb                    Xvfb xvfb-run
xauth                   xauth
libgl1-mesa-dri
# A test that hangs prints the stacks of its threads with gdb (tests/support/test_main.cpp)
gdb                     gdb
# End-to-end tests and screenshots: xdotool clicks, ps finds the web-engine helpers, import shoots
xdotool                 xdotool
procps                  ps
imagemagick             import
# The second-start test opens a window of another program to take the focus from the portal
x11-utils               xmessage
# Packaging test (cpack -G DEB): cpack reads the program with file and dpkg-shlibdeps and strips it
# (binutils, also readelf); dpkg-checkbuilddeps, desktop-file-validate, appstreamcli, lintian and
# python3 check the package; the web-engine helper package must be installed to satisfy its Depends
file                    file
dpkg-dev                dpkg-shlibdeps dpkg-checkbuilddeps
binutils                strip readelf
desktop-file-utils      desktop-file-validate
appstream               appstreamcli
lintian                 lintian
python3                 python3
libqt6webenginecore6-bin
# Sanitizer and fuzzing lanes: clang with libFuzzer and the sanitizer runtimes (those of the
# release clang, whatever its version); llvm-symbolizer turns their stack traces into function names
# and lines
clang                   clang++
libclang-rt-dev
llvm                    llvm-symbolizer
# Format check (scripts/check-format.sh): one pinned clang-format, 19, which both releases carry,
# since each version formats some lines its own way
clang-format-19         clang-format-19
git                     git
'
table+=$'\n'"${1:-}"

packages=() commands=()
while read -r package provides; do
    [[ -z $package || $package == \#* ]] && continue
    packages+=("$package")
    for command in $provides; do commands+=("$command:$package"); done
done <<<"$table"

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
        echo "setup: apt-get could not install: ${missing[*]}" >&2
        exit 1
    fi
fi

for entry in "${commands[@]}"; do
    command -v "${entry%%:*}" >/dev/null ||
        { echo "setup: ${entry%%:*} is missing although package ${entry#*:} is installed" >&2; exit 1; }
done
