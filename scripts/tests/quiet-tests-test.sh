#!/bin/sh
# Passing tests of the tool print no diagnostics of a working run: neither the timings of each project load and
# save (the tool's log keeps them) nor the offscreen platform's notes of what it does not do for a window.
# scripts/tests/quiet-tests-test.sh EXECUTABLE FILTER (tests that save, load and show windows).
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QT_QPA_PLATFORM=offscreen "$1" --gtest_filter="$2" > "$work/out" 2> "$work/err"
status=$?
if [ $status -ne 0 ]; then
    echo "$1 --gtest_filter='$2': exit $status"
    tail -20 "$work/out"
    exit 1
fi
if grep -E 'Time started$|Time taken is [0-9.]+ms$|Total time is [0-9.]+ms$|^Objects loaded: |This plugin does not support' \
    "$work/err" > "$work/noise"; then
    echo "$1 --gtest_filter='$2' passed printing $(wc -l < "$work/noise") lines of noise, among them:"
    sort "$work/noise" | uniq -c | sort -rn | head -5
    exit 1
fi
