#!/bin/sh
# The test run's own folders (scripts/scratch.sh), made where $ZEVO_TEST_SCRATCH_BASE says: a command run in them
# sees TMPDIR, HOME, the XDG folders and XDG_RUNTIME_DIR there, with the compiler cache it had; what it leaves in
# any of them fails the end, named by its path; a command that leaves nothing ends quietly; the folders are gone
# after the end either way.
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
shm=/dev/shm/scratch-test-$$
trap 'rm -rf "$work" "$shm"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# check NAME EXPECTED-STATUS COMMAND [NAMED-PATH...]: runs the command in the folders, then ends them.
check() {
    name=$1 expected=$2 command=$3
    shift 3
    (
        TMPDIR=$work/elsewhere
        HOME=$work/started-home
        unset XDG_CONFIG_HOME
        ZEVO_TEST_SCRATCH_BASE=$work
        CCACHE_DIR=$work/the-cache
        # What is left in the shared places is waited for this long before it counts.
        ZEVO_SCRATCH_SHARED_GRACE=2
        . "$ROOT/scripts/scratch.sh"
        zevo_scratch_begin
        echo "$ZEVO_SCRATCH" > "$work/scratch"
        zevo_in_scratch sh -c "$command"
        zevo_scratch_end
    ) > "$work/said" 2>&1
    status=$?
    # Where the folders are is said first; they are in the base asked for.
    case $(head -n 1 "$work/said") in
        "The tests' temporary, home and runtime folders: $work/zevo-"*) ;;
        *) fail "$name: the folders are not said to be in $work: $(cat "$work/said")" ;;
    esac
    case $(cat "$work/scratch") in "$work"/zevo-*) ;; *) fail "$name: the folders are in $(cat "$work/scratch")" ;; esac
    sed -i '1d' "$work/said"
    [ "$status" -eq "$expected" ] || fail "$name: status $status, not $expected: $(cat "$work/said")"
    [ "$expected" -ne 0 ] || [ ! -s "$work/said" ] || fail "$name: a run that left nothing printed: $(cat "$work/said")"
    for path in "$@"; do
        grep -q "^  $path\$" "$work/said" || fail "$name: \"$path\" not named: $(cat "$work/said")"
    done
    [ ! -e "$(cat "$work/scratch")" ] || fail "$name: the folders were not removed"
}

check "nothing left" 0 'touch "$TMPDIR/a" "$HOME/b" "$XDG_RUNTIME_DIR/c"; rm "$TMPDIR/a" "$HOME/b" "$XDG_RUNTIME_DIR/c"'
check "a file in the temporary folder" 1 'touch "$TMPDIR/left.txt"' "tmp/left.txt"
check "a folder of a temporary folder's template" 1 'mkdir -p "$TMPDIR/qt_temp-AbCdEf/Zevo Sarnel"' \
    "tmp/qt_temp-AbCdEf" "tmp/qt_temp-AbCdEf/Zevo Sarnel"
check "the data of the home" 1 'mkdir -p "$XDG_DATA_HOME/Other/Logs"' "home/.local" \
    "home/.local/share" "home/.local/share/Other"
# The tool's per-user folder is no exception: a test run that made it in the data home wrote where a user's
# tool keeps its logs, settings and unsaved projects.
check "the tool's per-user data of the home" 1 'mkdir -p "$XDG_DATA_HOME/Zevo Sarnel/Logs"' "home/.local" \
    "home/.local/share" "home/.local/share/Zevo Sarnel"
check "the tool's per-user data of the home, empty" 1 'mkdir -p "$XDG_DATA_HOME/Zevo Sarnel"' \
    "home/.local/share/Zevo Sarnel"
check "the per-user data of the home beside other data" 1 'mkdir -p "$XDG_DATA_HOME/Zevo Sarnel/Logs" "$XDG_DATA_HOME/Other"' \
    "home/.local/share/Other" "home/.local/share/Zevo Sarnel"
check "settings and cache" 1 'mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME/x"; touch "$XDG_CONFIG_HOME/QtProject.conf"' \
    "home/.config/QtProject.conf" "home/.cache/x"
check "a hidden file in the home" 1 'touch "$HOME/.pki"' "home/.pki"
check "the runtime folder" 1 'touch "$XDG_RUNTIME_DIR/zevosarnel-0"' "run/zevosarnel-0"
# The places a run has no folder of its own in: /dev/shm (a sound server's client library keeps its registry
# there), the configuration folder of the home the run started in (where such a library writes without a runtime
# folder). What was there before is not counted, nor what was made and removed.
mkdir -p "$work/started-home/.config/had"
check "a client library's registry in /dev/shm" 1 'mkdir "'"$shm"'"' "$shm"
rm -rf "$shm"
check "the configuration of the home the run started in" 1 'mkdir "'"$work"'/started-home/.config/pulse"' \
    "$work/started-home/.config/pulse"
rm -rf "$work/started-home/.config/pulse"
check "made and removed there, or there before" 0 'mkdir "'"$shm"'"; rmdir "'"$shm"'"; touch "'"$work"'/started-home/.config/had/x"'
# Another program's entry of the moment, there as the run ends and gone a moment later, is not the run's.
check "made elsewhere, there at the end and gone after" 0 'mkdir "'"$shm"'"; (sleep 0.5; rmdir "'"$shm"'") > /dev/null 2>&1 &'
# The folders the command sees, and the cache it keeps.
check "the environment" 0 '
    case $TMPDIR in "'"$work"'"/zevo-*/tmp) ;; *) exit 3 ;; esac
    [ "$HOME" != "$TMPDIR" ] && [ "$XDG_DATA_HOME" = "$HOME/.local/share" ] && [ "$XDG_CONFIG_HOME" = "$HOME/.config" ] &&
        [ "$XDG_CACHE_HOME" = "$HOME/.cache" ] && [ -d "$XDG_RUNTIME_DIR" ] &&
        [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] && [ "$CCACHE_DIR" = "'"$work"'/the-cache" ] &&
        [ -z "$(ls -A "$TMPDIR" "$HOME" "$XDG_RUNTIME_DIR")" ] || exit 4'
# More than the listing shows: the count is said, 40 entries named.
check "many entries" 1 'i=0; while [ $i -lt 50 ]; do touch "$TMPDIR/f$i"; i=$((i + 1)); done'
grep -q "left 50 entries" "$work/said" || fail "many entries: the count is not said: $(cat "$work/said")"
[ "$(grep -c '^  tmp/f' "$work/said")" -eq 40 ] || fail "many entries: not 40 named: $(cat "$work/said")"

# The extra seeds (scripts/shuffle.sh) and the sanitizer step (scripts/clang-build.sh) run their tests in such
# folders too, over a stand-in build whose one whole test writes where it is told (nothing, the temporary folder
# or the tool's per-user folder in the data home): what it leaves fails the script, named, and nothing of it
# reaches the shared folders.
mkdir -p "$work/standin" "$work/elsewhere"
cat > "$work/standin/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(standin NONE)
enable_testing()
add_test(NAME standin.whole COMMAND /bin/sh ${CMAKE_SOURCE_DIR}/leave.sh)
set_tests_properties(standin.whole PROPERTIES LABELS whole)
CMAKE
cat > "$work/standin/leave.sh" <<LEAVE
#!/bin/sh
echo "\$TMPDIR \$HOME" > "$work/seen"
case \$(cat "$work/leaves") in
    tmp) touch "\$TMPDIR/left-by-standin" ;;
    data) mkdir -p "\$XDG_DATA_HOME/Zevo Sarnel/Logs" ;;
esac
LEAVE
cmake -S "$work/standin" -B "$work/standin-build" -G Ninja > "$work/configured" 2>&1 ||
    fail "the stand-in build does not configure: $(cat "$work/configured")"
# script NAME LEAVES EXPECTED-STATUS OPTIONS NAMED-PATH: runs the script with the options over the stand-in build.
script() {
    name=$1
    echo "$2" > "$work/leaves"
    rm -f "$work/seen"
    env TMPDIR="$work/elsewhere" HOME="$work/elsewhere" XDG_DATA_HOME="$work/elsewhere" ZEVO_TEST_SCRATCH_BASE="$work" \
        ZEVO_BUILD_DIR="$work/standin-build" ZEVO_CLANG_BUILD_DIR="$work/standin-build" ZEVO_TEST_SEED=7 \
        sh "$ROOT/scripts/$name" $4 > "$work/said" 2>&1
    status=$?
    [ "$status" -eq "$3" ] || fail "$name leaving \"$2\": status $status, not $3: $(cat "$work/said")"
    [ -z "$5" ] || grep -q "^  $5\$" "$work/said" || fail "$name leaving \"$2\": \"$5\" not named: $(cat "$work/said")"
    case $(cat "$work/seen" 2>/dev/null) in
        "$work"/zevo-*/tmp" $work"/zevo-*/home) ;;
        *) fail "$name: the test ran in \"$(cat "$work/seen" 2>/dev/null)\", not in the run's own folders" ;;
    esac
    [ -z "$(ls -A "$work/elsewhere")" ] || fail "$name leaving \"$2\": the shared folders got $(ls -A "$work/elsewhere")"
    [ -z "$(ls -d "$work"/zevo-* 2>/dev/null)" ] || fail "$name leaving \"$2\": the run's folders were not removed"
    rm -rf "$work/elsewhere" "$work"/zevo-*
    mkdir "$work/elsewhere"
}
for name in shuffle.sh clang-build.sh; do
    options=""
    [ "$name" = clang-build.sh ] || options="-n 1"
    script "$name" nothing 0 "$options" ""
    script "$name" tmp 1 "$options" "tmp/left-by-standin"
    script "$name" data 1 "$options" "home/.local/share/Zevo Sarnel"
done
exit $failed
