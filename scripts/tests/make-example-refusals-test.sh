#!/bin/sh
# The example generator refuses, with a line saying why, the usage and exit code 2, what it cannot parse: nothing
# asked, an unknown option, too many arguments, an empty folder name; and with the reason and exit code 1 what it
# cannot do. scripts/tests/make-example-refusals-test.sh
# MAKE_EXAMPLE_PROJECT.
set -u
TOOL=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
refused() { # EXPECTED-TEXT ARGUMENTS...
    expected=$1
    shift
    (cd "$work" && LOCALAPPDATA="$work/user" XDG_RUNTIME_DIR="$work" "$TOOL" "$@") > "$work/out.txt" 2>&1
    status=$?
    if [ $status -ne 2 ] || ! grep -qF -- "$expected" "$work/out.txt" || ! grep -q '^Usage: ' "$work/out.txt"; then
        echo "$*: exit $status (not 2), or no \"$expected\" or no usage in:"
        cat "$work/out.txt"
        failed=1
    fi
}
refused "Nothing to do: give the folder to write."
refused "Nothing to do: give the folder to write." --place-plugins
refused 'Unknown option "--bogus".' --bogus "$work/new"
refused "Too many arguments." "$work/a" "$work/b" "$work/c"
refused "An empty folder name." ""
refused "An empty folder name." --place-plugins ""
[ "$(ls -A "$work" | grep -v '^out.txt$' | grep -v '^user$')" = "" ] || { echo "a refused run wrote:"; ls -A "$work"; failed=1; }

# What it was asked for but cannot do fails with exit code 1 and the reason, within a time, never waiting on a box
# nobody sees: plug-ins placed into a folder that does not exist or holds no project (and no "Plugins" folder made
# there), a file where the folder should be, a folder that cannot be made (its parent a file: the save fails).
failed_with() { # EXPECTED-TEXT ARGUMENTS...
    expected=$1
    shift
    (cd "$work" && LOCALAPPDATA="$work/user" XDG_RUNTIME_DIR="$work" timeout 120 "$TOOL" "$@") > "$work/out.txt" 2>&1
    status=$?
    if [ $status -ne 1 ] || ! grep -qF -- "$expected" "$work/out.txt"; then
        echo "$*: exit $status (not 1; 124 is a run that waited), or no \"$expected\" in:"
        cat "$work/out.txt"
        failed=1
    fi
}
mkdir "$work/not-a-project"
touch "$work/a-file"
failed_with "The folder \"$work/missing\" does not exist." --place-plugins "$work/missing"
failed_with "The folder \"$work/not-a-project\" holds no project (no .kavro file)." --place-plugins "$work/not-a-project"
[ ! -e "$work/missing" ] && [ -z "$(ls -A "$work/not-a-project")" ] ||
    { echo "plug-ins placed where no project is:"; ls -AR "$work/missing" "$work/not-a-project"; failed=1; }
failed_with "\"$work/a-file\" is a file, not a folder." "$work/a-file"
failed_with "$work/a-file/example" "$work/a-file/example"
exit $failed
