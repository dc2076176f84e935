#!/bin/sh
# The README's one-test command: a filter in its form ('*Suite.Test*') finds a parameterised suite's tests (their
# names start with the instance's prefix, "Loaders/ManagerBanks..."), and a filter that selects no test fails
# with a line saying so instead of passing 0 tests; so does a benchmark executable's filter.
# scripts/tests/gtest-filter-test.sh RUNTIME-TESTS OTHER-TESTS... [--benchmarks BENCHMARKS...]
set -u
failed=0
listed=$("$1" --gtest_filter='*ManagerBanks.Damaged*' --gtest_list_tests | grep -c '^  ')
if [ "$listed" -eq 0 ]; then
    echo "the README's form '*ManagerBanks.Damaged*' lists no test of $1"
    failed=1
fi
tests=""
benchmarks=""
kind=tests
for given in "$@"; do
    if [ "$given" = --benchmarks ]; then
        kind=benchmarks
    elif [ $kind = tests ]; then
        tests="$tests $given"
    else
        benchmarks="$benchmarks $given"
    fi
done
for executable in $tests; do
    for filter in 'ManagerBanks.Damaged*' 'NoSuchSuite.NoSuchTest' 'NoSuch*:AlsoNot*'; do
        out=$(QT_QPA_PLATFORM=offscreen "$executable" --gtest_filter="$filter" 2>&1)
        status=$?
        if [ $status -ne 1 ] || ! echo "$out" | grep -qF "The filter '$filter' selects no test of this executable"; then
            echo "$executable --gtest_filter='$filter': exit $status (not 1) or no line saying it selects nothing:"
            echo "$out" | tail -5
            failed=1
        fi
    done
done
for executable in $benchmarks; do
    for filter in 'NoSuchBenchmark' '^BM_NoSuch$'; do
        out=$(QT_QPA_PLATFORM=offscreen "$executable" --benchmark_filter="$filter" 2>&1)
        status=$?
        if [ $status -ne 1 ] || ! echo "$out" | grep -qF "The filter '$filter' selects no benchmark of this executable"; then
            echo "$executable --benchmark_filter='$filter': exit $status (not 1) or no line saying it selects nothing:"
            echo "$out" | tail -5
            failed=1
        fi
    done
done
exit $failed
