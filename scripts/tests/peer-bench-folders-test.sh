#!/bin/sh
# The peer benchmark (the system's OpenAL beside our mix) run as its exit test runs it, on a machine where a
# desktop's sound libraries are installed (PulseAudio's and JACK's clients): its temporary, home and runtime folders
# are empty afterwards, with a runtime folder and without one (a root shell, a container), and it made nothing in
# /dev/shm.
# peer-bench-folders-test.sh <zevo_peer_bench>
set -u
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
ls -A /dev/shm 2>/dev/null | sort > "$work/shm-before"
for runtime in set unset; do
    rm -rf "$work/tmp" "$work/home" "$work/run"
    mkdir "$work/tmp" "$work/home" "$work/run"
    chmod 700 "$work/run"
    if [ $runtime = set ]; then
        set -- XDG_RUNTIME_DIR="$work/run"
    else
        set -- -u XDG_RUNTIME_DIR
    fi
    env -u ALSOFT_DRIVERS "$@" TMPDIR="$work/tmp" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" ZEVO_BENCH_MINIMAL=1 \
        "$bench" --benchmark_min_time=0 > "$work/said" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
        echo "the benchmark failed with the runtime folder $runtime (exit $status):"
        cat "$work/said"
        failed=1
    fi
    left=$(cd "$work" && find tmp home run -mindepth 1 -maxdepth 4 | sort)
    if [ -n "$left" ]; then
        echo "the benchmark left, with the runtime folder $runtime:"
        printf '%s\n' "$left" | sed 's/^/  /'
        failed=1
    fi
done
# Other processes of the machine may add to /dev/shm meanwhile: only a sound library's entries count.
made=$(ls -A /dev/shm 2>/dev/null | sort | comm -13 "$work/shm-before" - | grep -i -E 'jack|pulse|alsoft')
if [ -n "$made" ]; then
    echo "the benchmark made in /dev/shm:"
    printf '%s\n' "$made" | sed 's/^/  /'
    failed=1
fi
exit $failed
