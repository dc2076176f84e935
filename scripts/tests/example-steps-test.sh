#!/bin/sh
# What the build and scripts/run.sh do with the tree's example, run in folders of the test's own:
# - the build's example-banks step (its own commands, read from the build's rules, with the copy and the per-user
#   folder it names moved into the test's folder) builds the banks and keeps every file of the tools' in the
#   per-user folder it gives them: the home and the temporary folder hold nothing afterwards, also where no runtime
#   folder is set (a root shell, a container), and no tool says it found none;
# - scripts/run.sh -build examples/Example/Example.kavro (run.sh of a copy of the tree, on the build's tools, its
#   build step left out) builds a copy of the example, with its plug-ins, and leaves the tree's example as it was;
#   run again it keeps a copy whose project was edited, saying so;
# - git ignores what the tool writes beside a project of the tree's examples.
# scripts/tests/example-steps-test.sh BUILD
set -u
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
# Runs the command with a home, temporary and runtime folder of the given folder's own (empty) and no per-user
# folder named.
isolated() {
    folder=$1
    shift
    mkdir -p "$folder/home" "$folder/tmp" "$folder/run"
    chmod 700 "$folder/run"
    env -u LOCALAPPDATA -u APPDATA -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$folder/home" \
        TMPDIR="$folder/tmp" XDG_RUNTIME_DIR="$folder/run" "$@"
}
left_in() { (cd "$1" && find home tmp -mindepth 1 | sort | head -n 20); }

# The build's step.
step=$(cd "$BUILD" && ninja -t commands -s "$BUILD/example_banks/banks.stamp" 2>&1)
case $step in
    *"LOCALAPPDATA="*"/bin/zevosarnel -build"*) ;;
    *) fail "the example-banks step gives the tool no per-user folder: $step" ;;
esac
banks=$work/step/banks
user=$work/step/user
mkdir -p "$work/step"
# The build's paths to its copy and its per-user folder, and nothing else, are moved.
moved=$(printf '%s\n' "$step" | sed "s|$BUILD/example_banks|$banks|g; s|$BUILD/example_user_data|$user|g")
[ "$moved" != "$step" ] || fail "the step names no copy or per-user folder in the build folder: $step"
if ! isolated "$work/step" sh -c "$moved" > "$work/step/out.txt" 2>&1; then
    fail "the example-banks step failed: $(cat "$work/step/out.txt")"
fi
ls "$banks"/Build/Desktop/*.bank > /dev/null 2>&1 || fail "the step wrote no Desktop bank: $(cat "$work/step/out.txt")"
[ -d "$user/Zevo Sarnel" ] || fail "the tools' per-user folder is not the one the step gives: $(ls -A "$user" 2>&1)"
left=$(left_in "$work/step")
[ -z "$left" ] || fail "the example-banks step wrote into the home or the temporary folder: $left"
# Again without a runtime folder.
rm -rf "$work/step"
mkdir -p "$work/step"
if ! isolated "$work/step" env -u XDG_RUNTIME_DIR sh -c "$moved" > "$work/step/out.txt" 2>&1; then
    fail "the example-banks step failed without a runtime folder: $(cat "$work/step/out.txt")"
fi
left=$(left_in "$work/step")
[ -z "$left" ] || fail "the example-banks step without a runtime folder wrote into the home or the temporary folder: $left"
! grep -q "XDG_RUNTIME_DIR" "$work/step/out.txt" ||
    fail "a tool of the example-banks step found no runtime folder: $(grep XDG_RUNTIME_DIR "$work/step/out.txt" | head -n 3)"

# scripts/run.sh on a copy of the tree whose build step does nothing (the build's tools are built).
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/examples" "$work/run/build"
cp "$ROOT/scripts/run.sh" "$tree/scripts/run.sh"
printf '#!/bin/sh\n' > "$tree/scripts/build.sh"
chmod +x "$tree/scripts/build.sh"
cp -R "$ROOT/examples/Example" "$tree/examples/Example"
ln -s "$BUILD/bin" "$work/run/build/bin"
before=$(cd "$tree/examples" && find . | sort)
if ! (cd "$tree" && isolated "$work/run" env ZEVO_BUILD_DIR="$work/run/build" QT_QPA_PLATFORM=offscreen \
    ./scripts/run.sh -build examples/Example/Example.kavro) > "$work/run/out.txt" 2>&1; then
    fail "run.sh -build examples/Example/Example.kavro failed: $(cat "$work/run/out.txt")"
fi
grep -q "runs in a copy: $work/run/build/example" "$work/run/out.txt" ||
    fail "run.sh did not say it runs the example in a copy: $(cat "$work/run/out.txt")"
ls "$work/run/build/example"/Build/Desktop/*.bank > /dev/null 2>&1 ||
    fail "run.sh built no Desktop bank in the copy: $(cat "$work/run/out.txt")"
[ "$(cd "$tree/examples" && find . | sort)" = "$before" ] || fail "run.sh wrote into the tree's example"
# Run again: a copy that holds only what the tool wrote beside it is made afresh without a word; one whose project
# was edited (a file changed, a file added) is kept as it is, and said so.
rerun() {
    (cd "$tree" && isolated "$work/run" env ZEVO_BUILD_DIR="$work/run/build" QT_QPA_PLATFORM=offscreen \
        ./scripts/run.sh -build examples/Example/Example.kavro) > "$work/run/out.txt" 2>&1 ||
        fail "run.sh -build again ($1) failed: $(cat "$work/run/out.txt")"
}
rerun "the tool's files only"
! grep -q "kept" "$work/run/out.txt" || fail "run.sh kept a copy that holds no edit: $(cat "$work/run/out.txt")"
copy=$work/run/build/example
edited=$(cd "$copy" && find Metadata -name '*.xml' | sort | head -n 1)
for edit in "changed:$edited" "added:notes-of-a-designer.txt"; do
    file=${edit#*:}
    echo "<!-- an edit -->" >> "$copy/$file"
    rerun "$edit"
    grep -q "$copy holds edits the tree's example does not: kept" "$work/run/out.txt" ||
        fail "run.sh did not say it kept the edited copy ($edit): $(cat "$work/run/out.txt")"
    grep -q "an edit" "$copy/$file" || fail "run.sh replaced the edited copy ($edit)"
    rm -rf "$copy"
    rerun "a fresh copy after $edit"
done

# What the tool writes beside a project of the tree's examples.
for path in examples/Example/Build/Desktop/Master.bank examples/Example/.cache/fsbcache/x examples/Other/Build/a.bank; do
    git -C "$ROOT" check-ignore -q --no-index "$path" || fail "git does not ignore $path"
done
exit $failed
