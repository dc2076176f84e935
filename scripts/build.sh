#!/bin/sh
# Installs what is missing, configures (once) and builds into build/ (or $ZEVO_BUILD_DIR).
# Arguments name the targets to build (default: everything); $ZEVO_BUILD_JOBS sets the parallel jobs (default: one
# per core). Prints the time of each step.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
. "$ROOT/scripts/timing.sh"

start=$(zevo_step_begin setup)
"$ROOT/scripts/setup.sh"
zevo_time_step setup "$start"

start=$(zevo_step_begin configure)
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZEVO_BUILD_TYPE:-RelWithDebInfo} ${ZEVO_CMAKE_ARGS:-}
    # A new build folder: the output kept below starts with its first build.
    : > "$BUILD/build-output.txt"
fi
zevo_time_step configure "$start"

start=$(zevo_step_begin build)
# The compiler's and linker's output is also added to $BUILD/build-output.txt, where .ci/run counts the warnings:
# each build of the folder adds its steps (an object compiled by an earlier build is not compiled again, so its
# warnings are only there); .ci/run empties the file when it starts.
status_file=$(mktemp)
{
    # A failed build must reach the status file: under set -e a failing command would end this group first.
    built=0
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD" -j "${ZEVO_BUILD_JOBS:-$(nproc)}" --target "$@" 2>&1 || built=$?
    else
        cmake --build "$BUILD" -j "${ZEVO_BUILD_JOBS:-$(nproc)}" 2>&1 || built=$?
    fi
    echo "$built" > "$status_file"
} | tee -a "$BUILD/build-output.txt"
status=$(cat "$status_file")
rm -f "$status_file"
if [ "$status" != 0 ]; then
    echo "The build failed (status $status)." >&2
    exit "$status"
fi
zevo_time_step build "$start"

# The test script prints the times once its tests ran.
if [ -n "${ZEVO_TIMES_FILE:-}" ]; then
    printf '%s' "$ZEVO_TIMES" > "$ZEVO_TIMES_FILE"
else
    zevo_print_times
fi
