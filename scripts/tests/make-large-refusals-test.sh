#!/bin/sh
# The large-project generator refuses, with a line saying why, the usage and exit code 2, what it cannot parse:
# nothing asked, an unknown option, too many arguments, an empty folder name, a count that is no number of events;
# with the reason and exit code 1, within a time and never waiting on a box nobody sees, what it cannot do: a file
# where the folder should be, a folder that is not empty, a folder that cannot be made. A project it makes it makes
# quietly. --help prints the usage on standard output. scripts/tests/make-large-refusals-test.sh MAKE_LARGE_PROJECT.
set -u
TOOL=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
run() { # EXPECTED-STATUS EXPECTED-TEXT ARGUMENTS...
    status_wanted=$1
    expected=$2
    shift 2
    (cd "$work" && LOCALAPPDATA="$work/user" XDG_RUNTIME_DIR="$work" timeout 120 "$TOOL" "$@") > "$work/out.txt" 2> "$work/err.txt"
    status=$?
    if [ $status -ne "$status_wanted" ] || { [ -n "$expected" ] && ! grep -qF -- "$expected" "$work/err.txt"; }; then
        echo "$*: exit $status (not $status_wanted; 124 is a run that waited), or no \"$expected\" in:"
        cat "$work/out.txt" "$work/err.txt"
        failed=1
    elif [ "$status_wanted" -eq 2 ] && ! grep -q '^Usage: ' "$work/err.txt"; then
        echo "$*: refused without the usage:"
        cat "$work/err.txt"
        failed=1
    fi
}
run 2 "Nothing to do: give the folder to write and the number of events."
run 2 "Nothing to do: give the folder to write and the number of events." "$work/p"
run 2 'Unknown option "--bogus".' --bogus "$work/p" 4
run 2 "Too many arguments." "$work/p" 4 5
run 2 "An empty folder name." "" 4
for count in 0 -3 abc 4x 100001 99999999999; do
    run 2 "\"$count\" is no number of events from 1 to 100000." "$work/p" "$count"
done
[ "$(ls -A "$work" | grep -v -E '^(out|err).txt$' | grep -v '^user$')" = "" ] ||
    { echo "a refused run wrote:"; ls -A "$work"; failed=1; }
touch "$work/a-file"
mkdir -p "$work/full/x"
run 1 "\"$work/a-file\" is a file, not a folder." "$work/a-file" 4
run 1 "The folder \"$work/full\" is not empty." "$work/full" 4
run 1 "$work/a-file/p" "$work/a-file/p" 4
# Made quietly, and asked for its usage.
run 0 "" "$work/made" 4
[ -f "$work/made/Large.kavro" ] || { echo "no project made: $(ls -A "$work/made" 2>&1)"; failed=1; }
[ ! -s "$work/out.txt" ] && [ ! -s "$work/err.txt" ] ||
    { echo "a run that made its project printed:"; head -n 20 "$work/out.txt" "$work/err.txt"; failed=1; }
"$TOOL" --help > "$work/out.txt" 2> "$work/err.txt"
status=$?
if [ $status -ne 0 ] || ! grep -q '^Usage: ' "$work/out.txt" || [ -s "$work/err.txt" ]; then
    echo "--help: exit $status, or no usage on standard output:"
    cat "$work/out.txt" "$work/err.txt"
    failed=1
fi
exit $failed
