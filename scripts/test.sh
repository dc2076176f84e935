#!/bin/sh
# Builds everything and runs every test: each test in a process of its own, then every test executable whole
# in one process with its tests shuffled (the seed, derived from the commit, is printed). Arguments go to ctest:
# they choose the tests of the first step (e.g. -R PATTERN; none chosen is an error), and the second step runs
# whole the executables that hold a chosen test.
# Prints the time of each step, the cores used and what the compiler cache did during the run.
# The tests run with a temporary folder, a home and a runtime folder of their own, empty at the start
# (scripts/scratch.sh): what they hold after the run fails it, named.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
# $ZEVO_TEST_JOBS: the tests run at once (default: one more than the cores). Many tests wait on the clock a
# part of their time (real-time mixers, update periods, the tool's child processes): on two cores, one test per
# core left the cores idle for about two fifths of the test steps.
JOBS=${ZEVO_TEST_JOBS:-$(( $(nproc) + 1 ))}
. "$ROOT/scripts/timing.sh"
. "$ROOT/scripts/seed.sh"
. "$ROOT/scripts/scratch.sh"

ZEVO_TIMES_FILE=$(mktemp)
# What the compiler cache did for this run's compiles alone (its statistics count every build that shares the
# cache meanwhile): each compile of this run adds its outcome to this log.
ZEVO_CCACHE_LOG=$(mktemp)
ZEVO_SCRATCH=""
trap 'rm -f "$ZEVO_TIMES_FILE" "$ZEVO_CCACHE_LOG"; [ -z "$ZEVO_SCRATCH" ] || rm -rf "$ZEVO_SCRATCH"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
export ZEVO_TIMES_FILE
CCACHE_STATSLOG=$ZEVO_CCACHE_LOG "$ROOT/scripts/build.sh"
ZEVO_TIMES=$(cat "$ZEVO_TIMES_FILE")

export QT_QPA_PLATFORM=offscreen
zevo_scratch_begin
start=$(zevo_step_begin test)
status=0
# Among them the benchmark executables' exit runs (label bench), each in its minimal mode: every benchmark
# once, small, and the process must end cleanly.
(cd "$BUILD" && zevo_in_scratch ctest --output-on-failure --no-tests=error -j "$JOBS" --timeout 600 -LE whole "$@") ||
    status=$?
zevo_time_step test "$start"

# With arguments, the whole step runs the executables that hold a test they chose: a pattern for test names
# matches no executable's whole run.
whole_pattern=""
if [ $# -gt 0 ]; then
    whole_pattern=$(cd "$BUILD" && zevo_in_scratch ctest --show-only=json-v1 -LE whole "$@" | python3 -c '
import json, os, re, sys
tests = os.path.realpath(sys.argv[1]) + "/tests/"
names = sorted({os.path.basename(t["command"][0]) for t in json.load(sys.stdin)["tests"]
                if t.get("command") and os.path.realpath(t["command"][0]).startswith(tests)})
print("^(%s)\\.whole$" % "|".join(re.escape(n) for n in names) if names else "")' "$BUILD")
    if [ -z "$whole_pattern" ]; then
        echo "No test executable holds a test the arguments choose: no whole run"
        zevo_scratch_end || status=1
        zevo_print_times
        exit $status
    fi
fi

# Then every test executable whole, in one process, its tests shuffled: a test that leaves state behind fails
# another (scripts/seed.sh: the seed).
seed=$(zevo_test_seed)
echo "Whole test executables, shuffled with seed $seed (ZEVO_TEST_SEED=$seed repeats the order)"
start=$(zevo_step_begin "whole shuffled")
whole=0
(cd "$BUILD" && zevo_in_scratch env GTEST_RANDOM_SEED="$seed" ctest --output-on-failure --no-tests=error \
    -j "$JOBS" -L whole ${whole_pattern:+-R "$whole_pattern"}) || whole=$?
zevo_time_step "whole shuffled" "$start"
# How long one seed of every executable took, for a caller that foresees more seeds ($ZEVO_WHOLE_SECONDS_FILE).
if [ -n "${ZEVO_WHOLE_SECONDS_FILE:-}" ]; then
    awk -v a="$start" -v b="$(zevo_now)" 'BEGIN { printf "%.0f\n", b - a }' > "$ZEVO_WHOLE_SECONDS_FILE"
fi
if [ $whole -ne 0 ]; then
    python3 "$ROOT/scripts/failures.py" "$BUILD" || true
    echo "A test executable failed run whole with seed $seed; to repeat: cd $BUILD && GTEST_RANDOM_SEED=$seed" \
        "QT_QPA_PLATFORM=offscreen tests/<executable> --gtest_shuffle"
    status=$whole
fi
zevo_scratch_end || status=1
ZEVO_SCRATCH=""

zevo_print_times
if command -v ccache > /dev/null 2>&1; then
    size=$(env -u XDG_RUNTIME_DIR ccache --print-stats 2>/dev/null | awk -F '\t' '$1 == "cache_size_kibibyte" { printf "%.2f", $2 / 1048576 }')
    awk -v size="${size:-0}" '
        $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits++ }
        $1 == "cache_miss" { misses++ }
        END {
            total = hits + misses
            printf "ccache: %d hits, %d misses (%.0f%% hits) in this run; cache %s GiB\n", hits, misses,
                total ? 100 * hits / total : 0, size
        }' "$ZEVO_CCACHE_LOG"
fi
exit $status
