#!/bin/sh
# Installs the Debian packages the build and the tests need. Idempotent:
# runs apt-get only when a package is missing.
set -eu

PACKAGES="qtbase5-dev qtbase5-private-dev qtscript5-dev qtwebengine5-dev libqt5webchannel5-dev
libqt5websockets5-dev libqt5svg5-dev libpugixml-dev libvorbis-dev libogg-dev libflac-dev
zlib1g-dev libssl-dev libasound2-dev xvfb ninja-build ccache cmake g++ libgtest-dev
libgmock-dev libbenchmark-dev pkg-config mold clang libclang-rt-14-dev libopenal-dev
sox flac openssl lame twolame libmpg123-dev vorbis-tools xdotool x11-utils x11-apps openbox python3
fonts-dejavu-core fonts-dejavu-extra libjemalloc-dev locales circuslinux-data lbreakout2-data"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    echo "Installing:$missing"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
fi
