#!/bin/bash
# Checks scripts/design-names.txt against the sources: every name it lists as used appears as a word in some
# header or source of the libraries, the tool or the fuzz entries, and every name it lists as absent appears in
# none. Prints what does not hold and exits 1 then.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/scripts/design-names.txt"
dirs=()
for d in lowlevel_api sarnel_api vqzbank_api sarnel fuzz testsupport; do
    [ -d "$root/$d" ] && dirs+=("$root/$d")
done
used() { grep -rqw --include='*.h' --include='*.hpp' --include='*.c' --include='*.cpp' -- "$1" "${dirs[@]}"; }
failed=0
while IFS= read -r line; do
    case "$line" in
    '' | '#'*) continue ;;
    '!'*)
        name=${line#!}
        name=${name%%$'\t'*}
        if used "$name"; then
            echo "listed as absent but used: $name"
            failed=1
        fi
        ;;
    *)
        if ! used "$line"; then
            echo "not used by any source: $line"
            failed=1
        fi
        ;;
    esac
done <"$list"
[ $failed -eq 0 ] && echo "design names: all $(grep -cv '^\(#\|$\)' "$list") entries hold"
exit $failed
