#!/bin/sh
# Builds the tool and runs the command-line tool on the bundled example project.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/build.sh"
exec "$BUILD/bin/zevosarnel" "$@"
