#!/bin/sh
# The example game refuses folders and banks it cannot use, saying which and why, and ends with code 1 before it
# plays: scripts/tests/example-game-refusals-test.sh GAME.
set -u
GAME=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/banks"
: > "$work/file"
printf 'not a bank at all' > "$work/banks/Broken.bank"
failed=0
check() { # EXPECTED-TEXT ARGUMENTS...
    expected=$1
    shift
    "$GAME" --seconds 1 "$@" < /dev/null > "$work/out.txt" 2>&1
    status=$?
    if [ $status -ne 1 ] || ! grep -qF -- "$expected" "$work/out.txt"; then
        echo "$*: exit $status (not 1) or no \"$expected\" in:"
        cat "$work/out.txt"
        failed=1
    fi
}
check "the banks folder $work/missing does not exist" --banks "$work/missing"
check "the banks folder $work/file is not a folder" --banks "$work/file"
check "no bank (.bank) in the banks folder $work/empty" --banks "$work/empty"
check "the plug-ins folder $work/missing does not exist" --banks "$work/banks" --plugins "$work/missing"
check "bank not loaded: $work/banks/Broken.bank: " --banks "$work/banks"
check "did not load: the game does not start" --banks "$work/banks" --plugins "$work/empty"
[ $failed -eq 0 ] && echo "example game refusals: all cases hold"
exit $failed
