#!/bin/sh
# The runtime benchmarks' generated projects (zevo_runtime_bench, made on first use by make_large_project and built
# by the tool) made in an empty projects folder, by a process that names no per-user folder, as the benchmarks'
# exit test runs them on a new build: the tools' per-user folder is neither the home's data folder nor anything
# else left behind; the temporary, home and runtime folders are empty afterwards, and the project was made.
# studio-bench-folders-test.sh <zevo_runtime_bench>
set -u
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp" "$work/home" "$work/run" "$work/projects"
chmod 700 "$work/run"
env -u LOCALAPPDATA -u APPDATA TMPDIR="$work/tmp" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    ZEVO_LARGE_PROJECTS="$work/projects" ZEVO_BENCH_MINIMAL=1 QT_QPA_PLATFORM=offscreen \
    "$bench" --benchmark_min_time=0 --benchmark_filter='^BM_BankLoadAsLoadedBanksGrow' > "$work/said" 2>&1
status=$?
failed=0
if [ $status -ne 0 ] || grep -q "no generated project" "$work/said"; then
    echo "the benchmark failed (exit $status):"
    cat "$work/said"
    failed=1
fi
[ -n "$(ls "$work/projects"/*/built 2>/dev/null)" ] || { echo "no generated project was made: $(ls -A "$work/projects")"; failed=1; }
left=$(cd "$work" && find tmp home run -mindepth 1 -maxdepth 4 | sort)
if [ -n "$left" ]; then
    echo "the benchmark's tool runs left:"
    printf '%s\n' "$left" | sed 's/^/  /'
    failed=1
fi
exit $failed
