#!/bin/sh
# Builds the tool (its two host executables) and runs the command-line tool with the given
# arguments. With none it builds the banks of the bundled example project for all its
# platforms, in a copy under the build folder so that the checked-in example stays as it is,
# and lists the banks it wrote; it also builds the example game (build/bin/zevo_example_game), which plays those
# banks. The windowed tool is build/bin/zevosarnel-gui.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
if [ "$#" -eq 0 ]; then
    # The example's plug-in effect and sound come from the test plug-in library, which its
    # generator places into the copy's plug-in folder.
    "$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui make_example_project zevo_example_game >&2
    rm -rf "$BUILD/example"
    cp -R "$ROOT/examples/Example" "$BUILD/example"
    "$BUILD/bin/make_example_project" --place-plugins "$BUILD/example"
    "$BUILD/bin/zevosarnel" -build "$BUILD/example/Example.kavro"
    cd "$BUILD/example/Build"
    echo "Banks written:"
    find . -name '*.bank' -type f | sort | while read -r bank; do
        printf '  %s (%s bytes)\n' "${bank#./}" "$(wc -c < "$bank" | tr -d ' ')"
    done
    exit 0
fi
"$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui >&2
exec "$BUILD/bin/zevosarnel" "$@"
