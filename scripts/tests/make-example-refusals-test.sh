#!/bin/sh
# The example generator refuses, with a line saying why, the usage and exit code 2, what it cannot do: nothing
# asked, an unknown option, too many arguments, an empty folder name. scripts/tests/make-example-refusals-test.sh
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
exit $failed
