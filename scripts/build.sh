#!/bin/sh
# Installs what is missing, configures (once) and builds into build/ (or $ZEVO_BUILD_DIR).
# Arguments name the targets to build (default: everything); $ZEVO_BUILD_JOBS sets the parallel jobs (default: one
# per core). Prints the time of each step.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
. "$ROOT/scripts/timing.sh"

start=$(zevo_now)
"$ROOT/scripts/setup.sh"
zevo_time_step setup "$start"

start=$(zevo_now)
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZEVO_BUILD_TYPE:-RelWithDebInfo} ${ZEVO_CMAKE_ARGS:-}
fi
zevo_time_step configure "$start"

start=$(zevo_now)
if [ $# -gt 0 ]; then
    cmake --build "$BUILD" -j "${ZEVO_BUILD_JOBS:-$(nproc)}" --target "$@"
else
    cmake --build "$BUILD" -j "${ZEVO_BUILD_JOBS:-$(nproc)}"
fi
zevo_time_step build "$start"

# The test script prints the times once its tests ran.
if [ -n "${ZEVO_TIMES_FILE:-}" ]; then
    printf '%s' "$ZEVO_TIMES" > "$ZEVO_TIMES_FILE"
else
    zevo_print_times
fi
