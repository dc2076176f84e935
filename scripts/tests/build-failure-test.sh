#!/bin/sh
# A build that fails ends scripts/build.sh with the build's own status and says so: a build of a target that does
# not exist, in a build folder of its own (configured, nothing built).
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp)
folder=$(mktemp -d)
trap 'rm -rf "$out" "$folder"' EXIT
ZEVO_BUILD_DIR=$folder "$ROOT/scripts/build.sh" zevo_no_such_target > "$out" 2>&1
status=$?
failed=0
if [ "$status" -eq 0 ]; then
    echo "a build of a target that does not exist ended with status 0"
    failed=1
fi
if grep -q "Illegal number" "$out" || ! grep -q "The build failed (status $status)." "$out"; then
    echo "a failed build did not say so with its status:"
    cat "$out"
    failed=1
fi
exit $failed
