# Sourced by the test scripts: the seed of the shuffled whole runs, derived from the commit so that a failure
# repeats with the same order; $ZEVO_TEST_SEED chooses another (gtest takes 1 to 99999).
zevo_test_seed() {
    if [ -n "${ZEVO_TEST_SEED:-}" ]; then
        echo "$ZEVO_TEST_SEED"
    elif commit=$(git -C "$ROOT" rev-parse --short=7 HEAD 2>/dev/null); then
        echo $(( 0x$commit % 99999 + 1 ))
    else
        echo $(( $(date +%s) % 99999 + 1 ))
    fi
}
