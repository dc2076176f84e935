# Sourced by the build and test scripts: wall-clock timing of their steps, printed at the end.
zevo_now() { date +%s.%N; }
# zevo_step_begin NAME: prints the clock (start=$(zevo_step_begin NAME)). With $ZEVO_CI_STEP_FILE set, also writes
# "NAME<tab>START" there: the step running now, which CI's watch holds to its limit while it runs.
zevo_step_begin() {
    _zevo_start=$(zevo_now)
    [ -z "${ZEVO_CI_STEP_FILE:-}" ] || printf '%s\t%s\n' "$1" "$_zevo_start" > "$ZEVO_CI_STEP_FILE"
    echo "$_zevo_start"
}
# zevo_time_step NAME START: records the wall time of a step that began at START. With $ZEVO_STEPS_FILE set, also
# adds a line "NAME<tab>SECONDS<tab>END" to it (END: the clock when the step ended), which .ci/run checks against
# its limits; with $ZEVO_CI_STEP_FILE set, what runs until the next step is "between steps", held to no step's limit.
zevo_time_step() {
    _zevo_end=$(zevo_now)
    ZEVO_TIMES="${ZEVO_TIMES:-}$1 $(awk -v a="$2" -v b="$_zevo_end" 'BEGIN { printf "%.1f s", b - a }'); "
    if [ -n "${ZEVO_STEPS_FILE:-}" ]; then
        awk -v n="$1" -v a="$2" -v b="$_zevo_end" 'BEGIN { printf "%s\t%.1f\t%s\n", n, b - a, b }' >> "$ZEVO_STEPS_FILE"
    fi
    [ -z "${ZEVO_CI_STEP_FILE:-}" ] || printf 'between steps, after "%s"\t%s\n' "$1" "$_zevo_end" > "$ZEVO_CI_STEP_FILE"
}
zevo_print_times() {
    echo "Timing: ${ZEVO_TIMES}on $(nproc) cores"
}
