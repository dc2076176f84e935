#!/bin/sh
# A test executable that crashes names, on its standard error, the signal, the test it was in and its stack, and
# still ends by that signal (ctest names the crash). Each executable given runs its quick tests over and over and is
# sent each crash signal from outside. scripts/tests/test-main-crash-test.sh EXECUTABLE:FILTER...
# The signal may come inside the allocator, so the report allocates nothing: with $ZEVO_SIGNAL_ALLOC_SHIM (the
# build's zevo_signal_alloc_shim) preloaded, an allocation in a signal handler ends the executable with 99. The runs
# have a locale whose messages the C library looks up (C.UTF-8), as a name lookup there allocates.
set -u
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for given in "$@"; do
    executable=${given%%:*}
    filter=${given#*:}
    # The signals' numbers on Linux.
    for entry in SEGV:11 BUS:7 FPE:8 ILL:4 ABRT:6; do
        signal=${entry%%:*}
        number=${entry#*:}
        # A killed executable leaves the folders it made for its run: they go with this script's.
        mkdir -p "$work/tmp"
        # Emptied here, not by the child's redirection: until the child has opened them they would still hold the
        # last run's lines, and the signal would come before this run has started a test.
        : > "$work/out"
        : > "$work/err"
        TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 LD_PRELOAD="${ZEVO_SIGNAL_ALLOC_SHIM:-}" \
            "$executable" --gtest_filter="$filter" --gtest_repeat=-1 >> "$work/out" 2>> "$work/err" &
        pid=$!
        # Until a test has started, within 120 s of wall time.
        deadline=$(($(date +%s) + 120))
        while kill -0 $pid 2> /dev/null && ! grep -q '^\[ RUN' "$work/out" && [ "$(date +%s)" -lt $deadline ]; do
            sleep 0.1
        done
        if ! grep -q '^\[ RUN' "$work/out"; then
            echo "$executable, SIG$signal: no test started within 120 s:"
            tail -5 "$work/err"
            kill -s KILL $pid 2> /dev/null
            wait $pid
            failed=1
            continue
        fi
        kill -s "$signal" $pid
        wait $pid
        status=$?
        # The test it names ran (its last start, or the one before, when the signal came between two).
        name=$(sed -n 's/^\*\*\* The test executable got signal .* in \((after \)\{0,1\}\([^ )]*\)[);].*/\2/p' "$work/err")
        if [ $status -ne $((128 + number)) ]; then
            echo "$executable, SIG$signal: exit $status, not $((128 + number)) (the signal's own end)"
            grep -F "an allocation in a signal handler" "$work/err"
            failed=1
        fi
        if [ -z "$name" ] || ! grep -qxF "[ RUN      ] $name" "$work/out" || [ "$(grep -c '(+0x\|\[0x' "$work/err")" -lt 3 ]; then
            echo "$executable, SIG$signal: the crash names no test that ran (\"$name\") or no stack:"
            tail -5 "$work/err"
            failed=1
        fi
    done
done
exit $failed
