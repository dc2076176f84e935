#!/bin/sh
# Runs one fuzz target for SECONDS seconds: scripts/fuzz.sh TARGET SECONDS [extra libFuzzer options].
# Configures (once) and builds the clang fuzz build in build-fuzz/ (or $ZEVO_FUZZ_BUILD_DIR). New inputs go to
# $ZEVO_FUZZ_WORK_DIR (default build-fuzz/fuzz-work/TARGET); the kept seeds and past failures in fuzz/ are read
# only. A finding is written to the work folder's artifacts/ and ends the run with a non-zero status.
# Any single allocation above $ZEVO_FUZZ_MALLOC_LIMIT_MB (default 384 MB, well below the engine's 2 GB sample
# cap) is a finding: a few KB of input must not size a sample of gigabytes.
# The targets are the entries fuzz/CMakeLists.txt declares; run without arguments, the script lists them.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# Every fuzz_<name> target of fuzz/CMakeLists.txt, the tracker song formats of its loop included.
zevo_fuzz_targets() {
    sed -n 's/.*zevo_add_fuzz_target(\([a-z0-9_]*\) .*/\1/p' "$ROOT/fuzz/CMakeLists.txt"
    sed -n 's/.*foreach(_format \(.*\))$/\1/p' "$ROOT/fuzz/CMakeLists.txt" | tr ' ' '\n' | sed 's/$/_song/'
}
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options]" >&2
    echo "targets: $(zevo_fuzz_targets | tr '\n' ' ')" >&2
    exit 2
fi
TARGET=$1
SECONDS_TO_RUN=$2
shift 2
if ! zevo_fuzz_targets | grep -qx "$TARGET"; then
    echo "$0: no fuzz target \"$TARGET\"; targets: $(zevo_fuzz_targets | tr '\n' ' ')" >&2
    exit 2
fi
BUILD=${ZEVO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
WORK=${ZEVO_FUZZ_WORK_DIR:-$BUILD/fuzz-work/$TARGET}
"$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVO_FUZZ=ON \
        "-DZEVO_SANITIZE=address;undefined;fuzzer-no-link" -DZEVO_BUILD_TESTS=OFF -DZEVO_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" -j "${ZEVO_FUZZ_JOBS:-3}" --target "fuzz_$TARGET"
mkdir -p "$WORK/corpus" "$WORK/artifacts"
set -- "$WORK/corpus" "$ROOT/fuzz/corpus/$TARGET" "$@"
if [ -d "$ROOT/fuzz/regressions/$TARGET" ]; then
    set -- "$@" "$ROOT/fuzz/regressions/$TARGET"
fi
if [ -f "$ROOT/fuzz/dict/$TARGET.dict" ]; then
    set -- "-dict=$ROOT/fuzz/dict/$TARGET.dict" "$@"
fi
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/fuzz/lsan.supp}
exec "$BUILD/fuzz/fuzz_$TARGET" -max_total_time="$SECONDS_TO_RUN" -timeout=25 -rss_limit_mb=2048 \
    -malloc_limit_mb="${ZEVO_FUZZ_MALLOC_LIMIT_MB:-384}" \
    -artifact_prefix="$WORK/artifacts/" -print_final_stats=1 "$@"
