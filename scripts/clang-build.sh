#!/bin/sh
# Configures (once) and builds the engine and tool libraries with clang into build-clang/ (or
# $ZEVO_CLANG_BUILD_DIR), tests and benchmarks left out, and without precompiled headers so that
# every source shows it includes what it uses. $ZEVO_CLANG_JOBS sets the parallel jobs (default 3).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_CLANG_BUILD_DIR:-$ROOT/build-clang}
"$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZEVO_BUILD_TYPE:-RelWithDebInfo} \
        -DZEVO_BUILD_TESTS=OFF -DZEVO_BUILD_BENCH=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON ${ZEVO_CMAKE_ARGS:-}
fi
cmake --build "$BUILD" -j "${ZEVO_CLANG_JOBS:-3}"
