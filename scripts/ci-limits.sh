# Sourced by .ci/run: the time limits of CI's steps and of the whole run, in seconds, each settable from the
# environment. A cold run on two cores with an empty compiler cache must end within the hour: its build about
# 31 min, the tests one by one and the whole executables the rest. A step's own limit is wider than its share,
# so that a loaded machine fails on the run's limit (naming the step it passed it in) before a step's. The steps
# without a limit of their own (setup, configure, the extra seeds, the sanitizer step, which run only when foreseen
# to fit) and the time between steps are held by the run's limit. .ci/run watches them as they run (zevo_ci_watch)
# and stops the run once one is passed; it checks the recorded steps again at its end (zevo_ci_check_limits).
ZEVO_CI_LIMIT=${ZEVO_CI_LIMIT:-3600}
zevo_ci_step_limit() { # STEP NAME: its limit, or nothing
    case $1 in
        build) echo "${ZEVO_CI_LIMIT_BUILD:-2400}" ;;
        test) echo "${ZEVO_CI_LIMIT_TEST:-1500}" ;;
        "whole shuffled") echo "${ZEVO_CI_LIMIT_WHOLE:-1200}" ;;
    esac
}
# zevo_ci_watch STEP-FILE BEGIN [NOW]: with the step running now named in the file ("NAME<tab>START", see
# scripts/timing.sh), prints a line naming it and returns 1 when it has run past its limit, or the run (begun at
# BEGIN) past its own.
zevo_ci_watch() {
    _zevo_now=${3:-$(date +%s.%N)}
    IFS=$(printf '\t') read -r _zevo_name _zevo_start < "$1" || true
    _zevo_at=$(awk -v a="$2" -v b="$_zevo_now" 'BEGIN { printf "%.1f", b - a }')
    if awk -v s="$_zevo_at" -v l="$ZEVO_CI_LIMIT" 'BEGIN { exit !(s > l) }'; then
        echo "CI: the run passed its limit of $ZEVO_CI_LIMIT s in the step \"$_zevo_name\" (${_zevo_at} s): stopped"
        return 1
    fi
    _zevo_limit=$(zevo_ci_step_limit "$_zevo_name")
    [ -n "$_zevo_limit" ] || return 0
    _zevo_for=$(awk -v a="$_zevo_start" -v b="$_zevo_now" 'BEGIN { printf "%.1f", b - a }')
    if awk -v s="$_zevo_for" -v l="$_zevo_limit" 'BEGIN { exit !(s > l) }'; then
        echo "CI: the step \"$_zevo_name\" ran long: ${_zevo_for} s, past its limit of $_zevo_limit s: stopped"
        return 1
    fi
    return 0
}
# zevo_ci_check_limits STEPS-FILE BEGIN [END]: compares each step of the file (lines "NAME<tab>SECONDS<tab>END",
# see scripts/timing.sh) with its limit, and the run's time at each step's end with the run's limit, and with END
# (the run's end) the whole run's time, the time between and after the steps too; prints a line naming each step
# that ran long (or the last step before the time past the limit), and returns 1 when one did.
zevo_ci_check_limits() {
    _zevo_last=""
    _zevo_over=0
    _zevo_passed=0
    _zevo_tab=$(printf '\t')
    while IFS=$_zevo_tab read -r _zevo_name _zevo_seconds _zevo_end; do
        [ -n "$_zevo_name" ] || continue
        _zevo_limit=$(zevo_ci_step_limit "$_zevo_name")
        if [ -n "$_zevo_limit" ] && awk -v s="$_zevo_seconds" -v l="$_zevo_limit" 'BEGIN { exit !(s > l) }'; then
            echo "CI: the step \"$_zevo_name\" ran long: $_zevo_seconds s, past its limit of $_zevo_limit s"
            _zevo_over=1
        fi
        _zevo_at=$(awk -v a="$2" -v b="$_zevo_end" 'BEGIN { printf "%.1f", b - a }')
        if [ $_zevo_passed -eq 0 ] && awk -v s="$_zevo_at" -v l="$ZEVO_CI_LIMIT" 'BEGIN { exit !(s > l) }'; then
            echo "CI: the run passed its limit of $ZEVO_CI_LIMIT s in the step \"$_zevo_name\" (${_zevo_at} s at its end)"
            _zevo_passed=1
            _zevo_over=1
        fi
        _zevo_last=$_zevo_name
    done < "$1"
    if [ $_zevo_passed -eq 0 ] && [ -n "${3:-}" ]; then
        _zevo_at=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.1f", b - a }')
        if awk -v s="$_zevo_at" -v l="$ZEVO_CI_LIMIT" 'BEGIN { exit !(s > l) }'; then
            echo "CI: the run passed its limit of $ZEVO_CI_LIMIT s outside its steps, after the step" \
                "\"${_zevo_last:-none}\" (${_zevo_at} s at its end)"
            _zevo_over=1
        fi
    fi
    return $_zevo_over
}
