# Sourced by the build and test scripts: wall-clock timing of their steps, printed at the end.
zevo_now() { date +%s.%N; }
# zevo_time_step NAME START: records the wall time of a step that began at START.
zevo_time_step() {
    ZEVO_TIMES="${ZEVO_TIMES:-}$1 $(awk -v a="$2" -v b="$(zevo_now)" 'BEGIN { printf "%.1f s", b - a }'); "
}
zevo_print_times() {
    echo "Timing: ${ZEVO_TIMES}on $(nproc) cores"
}
