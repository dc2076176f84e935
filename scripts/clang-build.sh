#!/bin/sh
# The sanitizer build: configures (once) and builds with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# into build-clang/ (or $ZEVO_CLANG_BUILD_DIR), without precompiled headers so that every source shows it includes
# what it uses: every library and executable of the tree, and the engine, runtime and sample-bank tests and the fuzz
# replays, which it then runs under the sanitizers; any sanitizer report fails its test and the script. The tool's own
# tests are built and run in the gcc build only: Debian's Qt is not instrumented, and building them here too would
# take a cold CI run past its hour on two cores. For the same reason the code that no test of this build links (the
# tool's windows and its executables) compiles here without optimisation, debug information or instrumentation: it is
# built only to show that its sources include what they use. Each test executable runs whole in one process, its
# tests shuffled. $ZEVO_SANITIZED_TESTS, a ctest name pattern, narrows the tests run; $ZEVO_CLANG_TARGETS (targets
# separated by spaces) narrows the build to them and what they link, and the tests run to theirs, e.g. a tool test executable chosen with
# ZEVO_CMAKE_ARGS=-DZEVO_TEST_GROUPS=... on a build folder of its own.
# $ZEVO_CLANG_JOBS sets the parallel jobs (default 3). Prints the time of each step.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_CLANG_BUILD_DIR:-$ROOT/build-clang}
JOBS=${ZEVO_CLANG_JOBS:-3}
. "$ROOT/scripts/timing.sh"
. "$ROOT/scripts/seed.sh"
. "$ROOT/scripts/scratch.sh"
ZEVO_TIMES=""

# The test executables built and run under the sanitizers.
SANITIZED='^(zevo_engine_tests|zevo_public_headers_tests|zevo_runtime_tests|zevo_vqzbank(_[a-z]+)?_tests|zevo_fuzz_replay_[a-z0-9_]+)$'
"$ROOT/scripts/setup.sh"
start=$(zevo_step_begin "sanitizer configure")
if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${ZEVO_BUILD_TYPE:-RelWithDebInfo} \
        "-DZEVO_SANITIZE=address;undefined" -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON -DZEVO_BUILD_BENCH=OFF \
        "-DZEVO_TEST_GROUPS=$SANITIZED" -DZEVO_CHECK_ONLY_UNTESTED=ON ${ZEVO_CMAKE_ARGS:-}
fi
zevo_time_step "sanitizer configure" "$start"

start=$(zevo_step_begin "sanitizer build")
if [ -n "${ZEVO_CLANG_TARGETS:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build "$BUILD" -j "$JOBS" --target $ZEVO_CLANG_TARGETS
else
    cmake --build "$BUILD" -j "$JOBS"
fi
zevo_time_step "sanitizer build" "$start"

# Each executable runs whole, in one process with its tests shuffled (the start of a sanitized process is slow,
# and a whole run also shows what one test leaves for the next); the seed is the test command's.
# A build narrowed to some targets runs only the tests of the test executables among them: the others are
# configured but not built.
if [ -n "${ZEVO_CLANG_TARGETS:-}" ] && [ -z "${ZEVO_SANITIZED_TESTS:-}" ]; then
    ZEVO_SANITIZED_TESTS="^($(echo $ZEVO_CLANG_TARGETS | tr ' ' '|'))(\.whole)?\$"
    if ! (cd "$BUILD" && ctest -N -LE one -R "$ZEVO_SANITIZED_TESTS" | grep -q "Test *#"); then
        echo "No test executable among the targets: no sanitized tests run"
        zevo_print_times
        exit 0
    fi
fi
# The tests run with a temporary folder, a home and a runtime folder of their own, empty at the start
# (scripts/scratch.sh): what they hold after the run fails it, named.
seed=$(zevo_test_seed)
echo "Sanitized test executables whole, shuffled with seed $seed (ZEVO_TEST_SEED=$seed repeats the order)"
zevo_scratch_begin
trap 'rm -rf "$ZEVO_SCRATCH"' EXIT
start=$(zevo_step_begin "sanitized tests")
status=0
(cd "$BUILD" && zevo_in_scratch env GTEST_RANDOM_SEED="$seed" ctest --output-on-failure --no-tests=error -j "$JOBS" \
    --timeout 1800 -LE one ${ZEVO_SANITIZED_TESTS:+-R "$ZEVO_SANITIZED_TESTS"}) || status=$?
zevo_time_step "sanitized tests" "$start"
zevo_scratch_end || status=1
zevo_print_times
exit $status
