#!/bin/sh
# The warning gate (scripts/check-warnings.sh) on build outputs of known content: each case a line and whether
# the gate must stop on it.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() { # EXPECTED-STATUS LINE
    printf '[1/2] Building CXX object a.o\n%s\n[2/2] Linking CXX executable b\n' "$2" > "$work/output.txt"
    "$ROOT/scripts/check-warnings.sh" "$work/output.txt" > "$work/said.txt" 2>&1
    status=$?
    if [ "$status" -ne "$1" ]; then
        echo "exit $status, not $1, for: $2"
        cat "$work/said.txt"
        failed=1
    elif [ "$1" -eq 1 ] && ! grep -qF -- "$2" "$work/said.txt"; then
        echo "the gate stopped without naming the warning: $2"
        failed=1
    fi
}
check 1 'sarnel/src/Analytics.cpp:12:5: warning: unused variable x [-Wunused-variable]'
check 1 'cc1plus: warning: command-line option -Wfoo is valid for C only'
check 1 'AutoMoc: sarnel/src/Foo.h:3: Warning: no Q_OBJECT'
check 1 'mold: warning: symbol type mismatch: zevo_thing'
check 1 '/usr/bin/ld: warning: libfoo.so.1, needed by libbar.so, not found'
check 1 'ld: warning: creating DT_TEXTREL in a PIE'
check 1 '/usr/bin/ld.gold: warning: hidden symbol in shared library'
check 1 'collect2: warning: something'
check 0 '/usr/include/c++/12/bits/stl_algo.h:10:3: warning: in a system header'
check 0 'AutoMoc: /usr/include/x86_64-linux-gnu/qt5/QtCore/qobject.h:3: Warning: in a system header'
check 0 'sarnel/src/Analytics.cpp:12:5: note: declared here'
check 0 'a message that mentions warning: in passing'
# Every build adds to the file: a warning of an earlier build is still seen after a later one without any.
printf 'sarnel/src/A.cpp:1:1: warning: early\n' > "$work/output.txt"
printf '[1/1] Linking CXX executable b\n' >> "$work/output.txt"
if "$ROOT/scripts/check-warnings.sh" "$work/output.txt" > /dev/null 2>&1; then
    echo "a warning followed by a later build's clean steps passed"
    failed=1
fi
if "$ROOT/scripts/check-warnings.sh" "$work/missing.txt" > /dev/null 2>&1; then
    echo "a missing build output passed"
    failed=1
fi
[ $failed -eq 0 ] && echo "warning gate: all cases hold"
exit $failed
