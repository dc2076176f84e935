#!/bin/sh
# Builds the tool (its two host executables) and runs the command-line tool with the given
# arguments. With none it builds the banks of the bundled example project for all its
# platforms, in a copy under the build folder so that the checked-in example stays as it is,
# and lists the banks it wrote; it also builds the example game (build/bin/zevo_example_game), which plays those
# banks. A project of the tree's examples/ named among the arguments is likewise run in a copy (build/example for
# examples/Example, build/example-<name> for another), with its plug-ins placed: the tool writes beside a project
# (Build/, .cache/), and the checked-in one has no plug-ins. The windowed tool is build/bin/zevosarnel-gui.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
# copy_example FOLDER COPY: a fresh copy of an example project's folder, with the example's plug-in effect and
# sound from the test plug-in library, which its generator places into the copy's plug-in folder. A copy whose
# project differs from the tree's (edited in the windowed tool, as the README suggests) is kept as it is, and said
# so: what the tool writes beside it (Build/, .cache/, .user/) and the plug-ins are no edit.
copy_example() {
    if [ -d "$2" ] && ! diff -r -q -x Build -x .cache -x .user -x Plugins "$1" "$2" > /dev/null 2>&1; then
        echo "$2 holds edits the tree's example does not: kept, and run as it is (remove it for a fresh copy)" >&2
    else
        rm -rf "$2"
        cp -R "$1" "$2"
    fi
    "$BUILD/bin/make_example_project" --place-plugins "$2"
}
if [ "$#" -eq 0 ]; then
    "$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui make_example_project zevo_example_game >&2
    copy_example "$ROOT/examples/Example" "$BUILD/example"
    "$BUILD/bin/zevosarnel" -build "$BUILD/example/Example.kavro"
    cd "$BUILD/example/Build"
    echo "Banks written:"
    find . -name '*.bank' -type f | sort | while read -r bank; do
        printf '  %s (%s bytes)\n' "${bank#./}" "$(wc -c < "$bank" | tr -d ' ')"
    done
    exit 0
fi
"$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui make_example_project >&2
count=$#
while [ "$count" -gt 0 ]; do
    argument=$1
    shift
    count=$((count - 1))
    case $argument in
        *.kavro)
            folder=$(cd "$(dirname "$argument")" 2>/dev/null && pwd || true)
            case $folder in
                "$ROOT"/examples/*)
                    name=${folder#"$ROOT"/examples/}
                    copy=$BUILD/example
                    [ "$name" = Example ] || copy=$BUILD/example-$(echo "$name" | tr '/' '-')
                    echo "The tree's example $name runs in a copy: $copy" >&2
                    copy_example "$folder" "$copy"
                    argument=$copy/$(basename "$argument")
                    ;;
            esac
            ;;
    esac
    set -- "$@" "$argument"
done
exec "$BUILD/bin/zevosarnel" "$@"
