#!/bin/sh
# The build's compiles leave the user's runtime folder as it was: the compiler cache would make its temporary
# folder there ("ccache-tmp") when it is given one. One compile that misses the cache (a cache of its own, a
# source never compiled before) through the build's own launcher, with a runtime folder of its own.
# scripts/tests/compile-runtime-folder-test.sh COMPILER LAUNCHER...
set -u
compiler=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
mkdir "$work/tmp" "$work/cache"
printf 'int zevoProbe%s() { return 1; }\n' "$$$(date +%s%N)" > "$work/probe.cpp"
if ! XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" CCACHE_DIR="$work/cache" \
    "$@" "$compiler" -c "$work/probe.cpp" -o "$work/probe.o"; then
    echo "the compile through the build's launcher failed: $* $compiler"
    exit 1
fi
left=$(ls -A "$work/run")
if [ ! -f "$work/probe.o" ] || [ -n "$left" ]; then
    echo "the compile made no object, or left in the runtime folder: $left"
    exit 1
fi
