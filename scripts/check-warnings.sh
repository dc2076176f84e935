#!/bin/sh
# Prints the compiler and linker warnings of our code that a build's output holds (scripts/build.sh keeps it in
# build/build-output.txt) and exits 1 when there is one: scripts/check-warnings.sh [FILE].
# A compiler warning counts when it is in a source or header of the tree, not in a system header (/usr/...); a
# linker warning (mold, ld and its kin, collect2) counts wherever it points, since it is given while linking our
# libraries and programs.
set -eu
FILE=${1:-build/build-output.txt}
if [ ! -r "$FILE" ]; then
    echo "$0: no build output to check: $FILE" >&2
    exit 2
fi
warnings=$( (grep -E '^[^ :]+:[0-9]+:[0-9]+: warning:|^cc1plus: warning:|^AutoMoc: [^ ]+:[0-9]+: Warning:' "$FILE" |
    grep -v '^/usr/\|^AutoMoc: /usr/'
    grep -E '(^|[ /])(mold|ld|ld\.gold|ld\.bfd|ld\.lld|collect2): warning:' "$FILE") || true)
if [ -n "$warnings" ]; then
    echo "Compiler and linker warnings in our code: $(printf '%s\n' "$warnings" | wc -l)"
    printf '%s\n' "$warnings"
    exit 1
fi
echo "Compiler and linker warnings in our code: 0"
