#!/bin/sh
# Build options that would build nothing to test or fail at the first compile are refused at configure, saying
# why: a ZEVO_TEST_GROUPS that names no test executable, sanitizers the compiler cannot build with, a debug
# information level that is none. A ZEVO_TEST_GROUPS that names one configures, and so does a level that is one. Each in a build folder of its own (configured only).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
configure() { # EXPECTED-STATUS EXPECTED-TEXT CMAKE-ARGUMENTS...
    status_wanted=$1
    expected=$2
    shift 2
    folder=$(mktemp -d "$work/build-XXXXXX")
    cmake -S "$ROOT" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > "$work/out.txt" 2>&1
    status=$?
    if { [ "$status_wanted" -eq 0 ] && [ $status -ne 0 ]; } || { [ "$status_wanted" -ne 0 ] && [ $status -eq 0 ]; } \
        || ! tr '\n' ' ' < "$work/out.txt" | tr -s ' ' | grep -qF -- "$expected"; then
        echo "$*: configure exit $status (wanted $status_wanted) or no \"$expected\" in:"
        tail -20 "$work/out.txt"
        failed=1
    fi
}
configure 0 "Configuring done" -DZEVO_TEST_GROUPS=zevo_engine_tests
configure 1 "ZEVO_TEST_GROUPS=no_such_tests names no test executable; they are:" -DZEVO_TEST_GROUPS=no_such_tests
for level in abc 1x -1 4; do
    configure 1 "ZEVO_DEBUG_LEVEL=$level: the debug information level is 0, 1, 2 or 3" -DZEVO_TEST_GROUPS=zevo_engine_tests \
        -DZEVO_DEBUG_LEVEL=$level
done
configure 0 "Configuring done" -DZEVO_TEST_GROUPS=zevo_engine_tests -DZEVO_DEBUG_LEVEL=2
# gcc has no memory sanitizer.
if grep -q "The CXX compiler identification is GNU" "$work/out.txt"; then
    configure 1 "ZEVO_SANITIZE=memory: GNU" -DZEVO_SANITIZE=memory
else
    echo "the compiler is not gcc: no memory sanitizer case"
fi
exit $failed
