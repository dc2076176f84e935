#!/bin/sh
# Builds everything and runs every test. Prints the time of each step, the cores used and what
# the compiler cache did during the run.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
. "$ROOT/scripts/timing.sh"

ZEVO_TIMES_FILE=$(mktemp)
CCACHE_BEFORE=$(mktemp)
trap 'rm -f "$ZEVO_TIMES_FILE" "$CCACHE_BEFORE"' EXIT
ccache --print-stats > "$CCACHE_BEFORE" 2>/dev/null || true
export ZEVO_TIMES_FILE
"$ROOT/scripts/build.sh"
ZEVO_TIMES=$(cat "$ZEVO_TIMES_FILE")

export QT_QPA_PLATFORM=offscreen
start=$(zevo_now)
status=0
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@") || status=$?
zevo_time_step test "$start"

zevo_print_times
if [ -s "$CCACHE_BEFORE" ]; then
    ccache --print-stats 2>/dev/null | awk -F '\t' '
        NR == FNR { was[$1] = $2; next }
        { now[$1] = $2 - was[$1] }
        END {
            hits = now["direct_cache_hit"] + now["preprocessed_cache_hit"]
            misses = now["cache_miss"]
            total = hits + misses
            printf "ccache: %d hits, %d misses (%.0f%% hits) in this run; cache %.2f GiB\n", hits, misses,
                total ? 100 * hits / total : 0, (now["cache_size_kibibyte"] + was["cache_size_kibibyte"]) / 1048576
        }' "$CCACHE_BEFORE" -
fi
exit $status
