# Sourced: a temporary folder, a home and a runtime folder of a test run's own, empty when it starts, so that what
# the tests leave behind is seen (scripts/test.sh fails the run naming it) instead of gathering in the shared ones.
#   zevo_scratch_begin             makes the folders under $TMPDIR (else /tmp)
#   zevo_in_scratch COMMAND...     runs the command with TMPDIR, HOME, the XDG folders and XDG_RUNTIME_DIR in them
#   zevo_scratch_end               prints what is left in them (at most 40 entries, the folders shallowest first)
#                                  and removes them; status 1 when anything was left
# The compiler cache keeps the folder it had: a test that compiles must not start a cache of its own in the home.

zevo_scratch_begin() {
    ZEVO_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/zevo-test-run-XXXXXX")
    mkdir "$ZEVO_SCRATCH/tmp" "$ZEVO_SCRATCH/home" "$ZEVO_SCRATCH/runtime"
    chmod 700 "$ZEVO_SCRATCH/runtime"
    ZEVO_SCRATCH_CCACHE=${CCACHE_DIR:-$(ccache --get-config cache_dir 2>/dev/null || true)}
}

zevo_in_scratch() {
    (
        export TMPDIR="$ZEVO_SCRATCH/tmp" HOME="$ZEVO_SCRATCH/home" XDG_RUNTIME_DIR="$ZEVO_SCRATCH/runtime"
        export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
        [ -z "$ZEVO_SCRATCH_CCACHE" ] || export CCACHE_DIR="$ZEVO_SCRATCH_CCACHE"
        "$@"
    )
}

zevo_scratch_end() {
    left=$(cd "$ZEVO_SCRATCH" && find tmp home runtime -mindepth 1 -maxdepth 3 | sort | awk -F/ '{ print NF "\t" $0 }' |
        sort -s -n -k1,1 | cut -f2-)
    rm -rf "$ZEVO_SCRATCH"
    if [ -n "$left" ]; then
        count=$(printf '%s\n' "$left" | wc -l | tr -d ' ')
        echo "The tests left $count entries in their temporary, home and runtime folders (tmp = \$TMPDIR," \
            "home = \$HOME, runtime = \$XDG_RUNTIME_DIR; at most 3 levels deep, 40 shown):"
        printf '%s\n' "$left" | head -n 40 | sed 's/^/  /'
        return 1
    fi
    return 0
}
