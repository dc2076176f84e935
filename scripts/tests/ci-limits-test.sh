#!/bin/sh
# CI's time limits (scripts/ci-limits.sh) on runs of known step times: each case the steps' times, the limits set
# from the environment, whether the run must fail and the step the failure must name.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# Run inside a CI run (the test command under .ci/run): its stand-in runs are runs of their own.
unset ZEVO_CI_WATCHED ZEVO_CI_BEGIN ZEVO_CI_STEP_FILE ZEVO_STEPS_FILE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check_file() { # STEPS: the steps file of steps "name:seconds,..." one after another from 1000
    : > "$work/steps"
    end=1000
    echo "$1" | tr ',' '\n' | while IFS=: read -r name seconds; do
        end=$((end + seconds))
        printf '%s\t%s\t%s\n' "$name" "$seconds" "$end" >> "$work/steps"
    done
}
check() { # EXPECTED-STATUS EXPECTED-STEP LIMITS STEPS: LIMITS the variables set ("" none), STEPS "name:seconds,..."
    check_file "$4"
    (
        unset ZEVO_CI_LIMIT ZEVO_CI_LIMIT_BUILD ZEVO_CI_LIMIT_TEST ZEVO_CI_LIMIT_WHOLE
        [ -z "$3" ] || export $3
        . "$ROOT/scripts/ci-limits.sh"
        zevo_ci_check_limits "$work/steps" 1000
    ) > "$work/said" 2>&1
    status=$?
    if [ "$status" -ne "$1" ]; then
        echo "exit $status, not $1, for limits \"$3\" and steps $4:"
        cat "$work/said"
        failed=1
    elif [ -n "$2" ] && ! grep -q "step \"$2\"" "$work/said"; then
        echo "the failure did not name the step \"$2\" (limits \"$3\", steps $4):"
        cat "$work/said"
        failed=1
    elif [ "$1" -eq 0 ] && [ -s "$work/said" ]; then
        echo "a run within its limits printed:"
        cat "$work/said"
        failed=1
    fi
}
# Within every limit, the defaults and set ones.
check 0 "" "" "setup:1,configure:20,build:1800,test:700,whole shuffled:600"
check 0 "" "ZEVO_CI_LIMIT=100" "build:40,test:30,whole shuffled:29"
# The run's own limit, passed in the step where it was passed, however it is set.
check 1 "build" "ZEVO_CI_LIMIT=60" "setup:1,configure:2,build:61,test:30"
check 1 "test" "ZEVO_CI_LIMIT=60" "build:40,test:30,whole shuffled:10"
check 1 "sanitized tests" "" "build:1700,test:800,whole shuffled:700,sanitized tests:500"
check 1 "shuffled seeds" "ZEVO_CI_LIMIT=3000" "build:1000,test:800,whole shuffled:700,shuffled seeds:700"
# A step past a limit of its own, within the run's.
check 1 "build" "" "build:2401,test:10"
check 1 "test" "ZEVO_CI_LIMIT_TEST=300" "build:100,test:301,whole shuffled:10"
check 1 "whole shuffled" "ZEVO_CI_LIMIT_WHOLE=100" "build:100,test:100,whole shuffled:101"
check 0 "" "ZEVO_CI_LIMIT_BUILD=5000 ZEVO_CI_LIMIT=6000" "build:2500"
# The end of the run past the run's limit, the steps within it: the time between and after them counts.
check_end() { # EXPECTED-STATUS LIMITS STEPS END
    check_file "$3"
    (
        unset ZEVO_CI_LIMIT ZEVO_CI_LIMIT_BUILD ZEVO_CI_LIMIT_TEST ZEVO_CI_LIMIT_WHOLE
        [ -z "$2" ] || export $2
        . "$ROOT/scripts/ci-limits.sh"
        zevo_ci_check_limits "$work/steps" 1000 "$4"
    ) > "$work/said" 2>&1
    status=$?
    if [ "$status" -ne "$1" ] || { [ "$1" -ne 0 ] && ! grep -q 'outside its steps, after the step "test"' "$work/said"; }; then
        echo "exit $status, not $1, or the last step not named, for limits \"$2\", steps $3 and the end at $4:"
        cat "$work/said"
        failed=1
    fi
}
check_end 1 "ZEVO_CI_LIMIT=3" "build:1,test:1" 1005
check_end 0 "ZEVO_CI_LIMIT=3" "build:1,test:1" 1002.5

# The watch while a step runs (the step file "NAME<tab>START"): a step past its own limit, or the run past its, is
# named; within both nothing is said.
watch() { # EXPECTED-STATUS EXPECTED-TEXT LIMITS STEP START NOW (the run began at 1000)
    printf '%s\t%s\n' "$4" "$5" > "$work/now"
    (
        unset ZEVO_CI_LIMIT ZEVO_CI_LIMIT_BUILD ZEVO_CI_LIMIT_TEST ZEVO_CI_LIMIT_WHOLE
        [ -z "$3" ] || export $3
        . "$ROOT/scripts/ci-limits.sh"
        zevo_ci_watch "$work/now" 1000 "$6"
    ) > "$work/said" 2>&1
    status=$?
    if [ "$status" -ne "$1" ] || { [ -n "$2" ] && ! grep -q -F "$2" "$work/said"; } ||
        { [ -z "$2" ] && [ -s "$work/said" ]; }; then
        echo "the watch: exit $status, not $1, or not \"$2\", for limits \"$3\" in the step \"$4\" begun at $5, now $6:"
        cat "$work/said"
        failed=1
    fi
}
watch 0 "" "" build 1001 2000
watch 1 'the step "build" ran long: 2401.0 s' "" build 1001 3402
watch 1 'the step "test" ran long' "ZEVO_CI_LIMIT_TEST=10" test 1100 1111
watch 0 "" "ZEVO_CI_LIMIT_TEST=10" "sanitized tests" 1100 1200
watch 1 'limit of 60 s in the step "sanitized tests"' "ZEVO_CI_LIMIT=60" "sanitized tests" 1030 1061
watch 1 'limit of 60 s in the step "between steps, after "build""' "ZEVO_CI_LIMIT=60" 'between steps, after "build"' 1010 1061
watch 0 "" "ZEVO_CI_LIMIT=60" 'between steps, after "build"' 1010 1059

# .ci/run itself, in a copy of the tree whose test command is a stand-in that takes 8 s in its build step (the
# extra seeds off, the sanitizer step a stand-in too): a limit of 1 s fails it, naming the build. The watch looks
# every 2 s, so the step lasts several of its looks even on a loaded machine.
mkdir -p "$work/tree/.ci" "$work/tree/scripts"
cp "$ROOT/.ci/run" "$work/tree/.ci/"
cp "$ROOT/scripts/timing.sh" "$ROOT/scripts/ci-limits.sh" "$work/tree/scripts/"
cat > "$work/tree/scripts/test.sh" <<'STUB'
#!/bin/sh
. "$(dirname "$0")/timing.sh"
start=$(zevo_step_begin build)
sleep 8
zevo_time_step build "$start"
# What the run's steps inherit of the watch: nothing that makes a CI they start (a test's) take itself for this one.
echo "${ZEVO_CI_WATCHED:-}${ZEVO_CI_BEGIN:-}" > "$(dirname "$0")/../leaked"
echo 1 > "$ZEVO_WHOLE_SECONDS_FILE"
STUB
for stub in check-warnings.sh clang-build.sh; do
    printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/$stub"
    chmod +x "$work/tree/scripts/$stub"
done
chmod +x "$work/tree/scripts/test.sh"
for limit in 1 100; do
    ZEVO_CI_LIMIT=$limit ZEVO_CI_SHUFFLE_SEEDS=0 "$work/tree/.ci/run" > "$work/said" 2>&1
    status=$?
    if [ $limit -eq 1 ] && { [ $status -eq 0 ] || ! grep -q 'limit of 1 s in the step "build"' "$work/said"; }; then
        echo ".ci/run past a limit of 1 s: exit $status, or the build step not named:"
        cat "$work/said"
        failed=1
    elif [ $limit -eq 100 ] && [ $status -ne 0 ]; then
        echo ".ci/run within a limit of 100 s: exit $status:"
        cat "$work/said"
        failed=1
    fi
    [ -z "$(cat "$work/tree/leaked" 2>/dev/null)" ] || { echo ".ci/run's steps inherit the watch's: $(cat "$work/tree/leaked")"; failed=1; }
done
# A step that does not end is stopped once past its limit, with the processes it started; a run that records its
# step and works on past the run's limit is stopped too: within seconds of the limit, each named.
cp "$work/tree/scripts/test.sh" "$work/test.sh.kept"
cat > "$work/tree/scripts/test.sh" <<STUB
#!/bin/sh
. "\$(dirname "\$0")/timing.sh"
start=\$(zevo_step_begin build)
case \$ZEVO_STUB in
    hangs) sleep 300 & echo \$! > "$work/child"; wait ;;
    after) sleep 1; zevo_time_step build "\$start"; sleep 300 & echo \$! > "$work/child"; wait ;;
esac
STUB
for case in 'hangs ZEVO_CI_LIMIT_BUILD=3 the step "build" ran long' \
    'after ZEVO_CI_LIMIT=3 limit of 3 s in the step "between steps, after "build""'; do
    set -- $case
    stub=$1 limit=$2
    shift 2
    rm -f "$work/child"
    before=$(date +%s)
    env ZEVO_STUB=$stub $limit ZEVO_CI_SHUFFLE_SEEDS=0 "$work/tree/.ci/run" > "$work/said" 2>&1
    status=$?
    took=$(($(date +%s) - before))
    if [ $status -eq 0 ] || ! grep -q -F "$*" "$work/said" || ! grep -q "stopped" "$work/said" || [ $took -gt 30 ]; then
        echo ".ci/run, a stand-in that $stub, $limit: exit $status after $took s, or not stopped naming \"$*\":"
        cat "$work/said"
        failed=1
    fi
    if [ -s "$work/child" ] && kill -0 "$(cat "$work/child")" 2>/dev/null; then
        echo ".ci/run, a stand-in that $stub: its child process runs on after the stop"
        kill "$(cat "$work/child")"
        failed=1
    fi
done
cp "$work/test.sh.kept" "$work/tree/scripts/test.sh"
# The extra seed's decision: with a whole step of 100 s a seed is foreseen at 110 s, and it runs only when the
# run still ends with it ten minutes inside its limit (the margin a cold two-core run is held to): at 2 s so far,
# a limit of 650 s skips it, one of 800 s runs it.
printf '#!/bin/sh\nexit 0\n' > "$work/tree/scripts/shuffle.sh"
chmod +x "$work/tree/scripts/shuffle.sh"
printf 'zevo_test_seed() { echo 7; }\n' > "$work/tree/scripts/seed.sh"
sed -i 's/^echo 1 > /echo 100 > /' "$work/tree/scripts/test.sh"
for case in "650 skipped" "800 running"; do
    set -- $case
    ZEVO_CI_LIMIT=$1 "$work/tree/.ci/run" > "$work/said" 2>&1
    status=$?
    if [ $status -ne 0 ] || ! grep -q "^Shuffled seeds: $2" "$work/said"; then
        echo ".ci/run with a limit of $1 s and a 100 s whole step: exit $status, or the seed not $2:"
        cat "$work/said"
        failed=1
    fi
done
# The sanitizer step's disk: where less is free than its build needs it is skipped, saying how much is free, and
# its build never starts; where enough is free it runs. The stand-in marks that it ran.
printf '#!/bin/sh\ntouch "$(dirname "$0")/../sanitized"\n' > "$work/tree/scripts/clang-build.sh"
for case in "999999999 skipped" "1 running"; do
    set -- $case
    rm -f "$work/tree/sanitized"
    ZEVO_CI_LIMIT=800 ZEVO_CI_SHUFFLE_SEEDS=0 ZEVO_CI_SANITIZER_DISK_MIB=$1 "$work/tree/.ci/run" > "$work/said" 2>&1
    status=$?
    ran=no
    [ ! -e "$work/tree/sanitized" ] || ran=yes
    if [ $status -ne 0 ] || ! grep -q "^Sanitizer step: $2 .*MiB free on disk" "$work/said" ||
        { [ "$2" = skipped ] && [ $ran = yes ]; } || { [ "$2" = running ] && [ $ran = no ]; }; then
        echo ".ci/run needing $1 MiB for its sanitizer step: exit $status, or the step not $2 naming the free disk (its build ran: $ran):"
        cat "$work/said"
        failed=1
    fi
done
exit $failed
