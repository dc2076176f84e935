#!/bin/sh
# Builds the tool (its two host executables) and runs the command-line tool with the given
# arguments; with none it prints the usage text. The windowed tool is build/bin/zevosarnel-gui.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/build.sh" zevosarnel zevosarnel-gui >&2
exec "$BUILD/bin/zevosarnel" "$@"
