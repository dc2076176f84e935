#!/bin/sh
# Under the thread sanitizer the command-line tool opens the example project (the object-file reader thread beside
# the opening thread, both logging) and a script reads every object of it (completing the files opened as
# skeletons), without a single report. Arguments: the sanitized tool, the example's folder, the folder of the
# plug-in libraries the example uses, the sanitizer's suppressions of Qt's own code.
set -u
tool=$1
example=$2
plugins=$3
suppressions=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$example" "$work/Example" || exit 1
mkdir -p "$work/Example/Plugins" || exit 1
for library in libzevo_test_plugins_7.so libzevo_test_plugins_10.so; do
    cp "$plugins/$library" "$work/Example/Plugins/" || exit 1
done
cat > "$work/read.js" <<'SCRIPT'
var model = sarnel.project.model;
var count = 0;
for (var name in model) {
    var entity = model[name];
    if (!entity || !entity.findInstances) continue;
    var objects = entity.findInstances();
    for (var i = 0; i < objects.length; ++i) {
        var text = String(objects[i].name) + String(objects[i].id);
        if (text.length > 0) ++count;
    }
}
sarnel.system.print('objects read: ' + count);
SCRIPT
project=$(ls "$work/Example/"*.kavro)
TSAN_OPTIONS="suppressions=$suppressions log_path=$work/report" "$tool" -script "$work/read.js" "$project" \
    > "$work/out" 2>&1
status=$?
grep -E "objects read: " "$work/out"
failed=0
if [ "$status" -ne 0 ]; then
    echo "the tool ended with status $status:"
    tail -n 20 "$work/out"
    failed=1
fi
if ! grep -Eq "objects read: [1-9][0-9]*" "$work/out"; then
    echo "the script read no object:"
    tail -n 20 "$work/out"
    failed=1
fi
for report in "$work"/report.*; do
    [ -e "$report" ] || continue
    echo "thread sanitizer reports ($report):"
    cat "$report"
    failed=1
done
exit $failed
