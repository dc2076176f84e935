#!/bin/sh
# Builds the tool (its two host executables) and runs the command-line tool with the given
# arguments. With none it builds the banks of the bundled example project for Desktop, in a
# copy under the build folder so that the checked-in example stays as it is. The windowed
# tool is build/bin/zevosarnel-gui.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui >&2
if [ "$#" -eq 0 ]; then
    rm -rf "$BUILD/example"
    cp -R "$ROOT/examples/Example" "$BUILD/example"
    exec "$BUILD/bin/zevosarnel" -build -platforms Desktop "$BUILD/example/Example.kavro"
fi
exec "$BUILD/bin/zevosarnel" "$@"
