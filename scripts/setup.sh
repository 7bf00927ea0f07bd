#!/usr/bin/env bash
# Installs what the portal needs to build, run and be tested (Debian 12). Quick when all is there.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev qt6-translations-l10n libqt6webengine6-data libxcb1-dev
    libcurl4-openssl-dev
    libgtest-dev libgmock-dev libcpp-httplib-dev
    xvfb xauth libgl1-mesa-dri xdotool imagemagick x11-utils procps
    ffmpeg dbus-bin python3-dbus python3-gi
    fonts-wqy-microhei
    file dpkg-dev desktop-file-utils appstream python3 python3-pil
    weston qt6-wayland
    clang libclang-rt-14-dev clang-format
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
