# Sourced: a temporary folder, a home and a runtime folder of a test run's own, empty when it starts, so that what
# the tests leave behind is seen (scripts/test.sh fails the run naming it) instead of gathering in the shared ones.
#   zevo_scratch_begin             makes the folders in $ZEVO_TEST_SCRATCH_BASE when set, else in /dev/shm when it is
#                                  a memory file system with 2 GiB free, else in $TMPDIR (else /tmp); says where
#   zevo_in_scratch COMMAND...     runs the command with TMPDIR, HOME, the XDG folders and XDG_RUNTIME_DIR in them
#   zevo_scratch_end               prints what is left in them (at most 40 entries, the folders shallowest first)
#                                  and removes them; status 1 when anything was left. Also what was made meanwhile
#                                  in the two places a run cannot give a folder of its own: /dev/shm (a sound
#                                  server's client library keeps its registry there) and the configuration folder
#                                  of the home the run started in (where such a library writes when it finds no
#                                  runtime folder). Other runs' folders of this script in /dev/shm are not counted,
#                                  nor what goes within $ZEVO_SCRATCH_SHARED_GRACE seconds (default 10): another
#                                  program's, or another checkout's test run's, folder of the moment.
# The compiler cache keeps the folder it had: a test that compiles must not start a cache of its own in the home.

# The tests make, sync and remove files by the hundred thousand: on a disk's file system each new file's inode is
# sought past those removed in the last seconds (ext4), and each sync waits for the disk; in memory neither costs.
# The save tests took a third of their time there (sarnel_save_failure_tests whole: 96 s against 328 s); a whole
# test run held at most 0.4 GiB there.
zevo_scratch_base() {
    if [ -n "${ZEVO_TEST_SCRATCH_BASE:-}" ]; then
        echo "$ZEVO_TEST_SCRATCH_BASE"
    elif [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ] &&
        [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge 2097152 ]; then
        echo /dev/shm
    else
        echo "${TMPDIR:-/tmp}"
    fi
}

zevo_scratch_begin() {
    ZEVO_SCRATCH=$(mktemp -d "$(zevo_scratch_base)/zevo-XXXXXX")
    echo "The tests' temporary, home and runtime folders: $ZEVO_SCRATCH/{tmp,home,run}"
    mkdir "$ZEVO_SCRATCH/tmp" "$ZEVO_SCRATCH/home" "$ZEVO_SCRATCH/run"
    # Like the shared ones: a test that runs the tool as another user (as root, through setpriv) reaches its files.
    chmod 755 "$ZEVO_SCRATCH" "$ZEVO_SCRATCH/home"
    chmod 1777 "$ZEVO_SCRATCH/tmp"
    chmod 700 "$ZEVO_SCRATCH/run"
    # (ccache makes its temporary folder in a runtime folder it is given.)
    ZEVO_SCRATCH_CCACHE=${CCACHE_DIR:-$(env -u XDG_RUNTIME_DIR ccache --get-config cache_dir 2>/dev/null || true)}
    ZEVO_SCRATCH_CONFIG=${XDG_CONFIG_HOME:-${HOME:-/nonexistent}/.config}
    zevo_scratch_shared > "$ZEVO_SCRATCH/before"
}

# The entries of /dev/shm and of the configuration folder of the home, one path a line, sorted.
zevo_scratch_shared() {
    for _zevo_dir in /dev/shm "$ZEVO_SCRATCH_CONFIG"; do
        [ -d "$_zevo_dir" ] || continue
        ls -A "$_zevo_dir" 2>/dev/null | sed "s|^|$_zevo_dir/|"
    done | grep -v -E '^/dev/shm/zevo-[A-Za-z0-9]{6}$' | sort
}

zevo_in_scratch() {
    (
        export TMPDIR="$ZEVO_SCRATCH/tmp" HOME="$ZEVO_SCRATCH/home" XDG_RUNTIME_DIR="$ZEVO_SCRATCH/run"
        export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
        [ -z "$ZEVO_SCRATCH_CCACHE" ] || export CCACHE_DIR="$ZEVO_SCRATCH_CCACHE"
        # The run's own bookkeeping: the tests that run our scripts must not add their steps to the run's.
        unset ZEVO_STEPS_FILE ZEVO_TIMES_FILE ZEVO_WHOLE_SECONDS_FILE ZEVO_CI_STEP_FILE ZEVO_CI_WATCHED ZEVO_CI_BEGIN
        "$@"
    )
}

zevo_scratch_end() {
    left=$(cd "$ZEVO_SCRATCH" && find tmp home run -mindepth 1 -maxdepth 3 | sort | awk -F/ '{ print NF "\t" $0 }' |
        sort -s -n -k1,1 | cut -f2-)
    _zevo_made=$(zevo_scratch_shared | comm -13 "$ZEVO_SCRATCH/before" -)
    # Others on the machine make and remove entries there too: what this run left stays.
    _zevo_waited=0
    while [ -n "$_zevo_made" ] && [ "$_zevo_waited" -lt "${ZEVO_SCRATCH_SHARED_GRACE:-10}" ]; do
        sleep 1
        _zevo_waited=$((_zevo_waited + 1))
        printf '%s\n' "$_zevo_made" > "$ZEVO_SCRATCH/made"
        _zevo_made=$(zevo_scratch_shared | comm -13 "$ZEVO_SCRATCH/before" - | comm -12 "$ZEVO_SCRATCH/made" -)
    done
    rm -rf "$ZEVO_SCRATCH"
    _zevo_status=0
    if [ -n "$left" ]; then
        count=$(printf '%s\n' "$left" | wc -l | tr -d ' ')
        echo "The tests left $count entries in their temporary, home and runtime folders (tmp = \$TMPDIR," \
            "home = \$HOME, run = \$XDG_RUNTIME_DIR; at most 3 levels deep, 40 shown):"
        printf '%s\n' "$left" | head -n 40 | sed 's/^/  /'
        _zevo_status=1
    fi
    if [ -n "$_zevo_made" ]; then
        echo "The tests made $(printf '%s\n' "$_zevo_made" | wc -l | tr -d ' ') entries in /dev/shm and the home's" \
            "configuration folder, which they leave:"
        printf '%s\n' "$_zevo_made" | head -n 40 | sed 's/^/  /'
        _zevo_status=1
    fi
    return $_zevo_status
}
