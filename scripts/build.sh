#!/bin/sh
# Configures (once) and builds into build/ (or $ZEVO_BUILD_DIR).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZEVO_BUILD_TYPE:-RelWithDebInfo} ${ZEVO_CMAKE_ARGS:-}
fi
cmake --build "$BUILD" -j "$(nproc)"
