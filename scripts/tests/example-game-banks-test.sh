#!/bin/sh
# The example game plays the example's built banks, and refuses them without their master bank (with it every
# event of the other banks would fail to play, unseen): exit 1, saying so, before it listens.
# scripts/tests/example-game-banks-test.sh GAME EXAMPLE-FOLDER (a built copy: Build/Desktop, Plugins/).
set -u
GAME=$1
EXAMPLE=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# A port nothing listens on, chosen by the system.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir "$work/without-master"
found=0
for bank in "$EXAMPLE"/Build/Desktop/*.bank; do
    case $(basename "$bank") in
        Master*) found=1 ;;
        *) ln -s "$bank" "$work/without-master/" ;;
    esac
done
if [ $found -eq 0 ]; then
    echo "no master bank among the example's banks in $EXAMPLE/Build/Desktop"
    exit 1
fi
"$GAME" --banks "$work/without-master" --plugins "$EXAMPLE/Plugins" --port "$port" --seconds 1 < /dev/null \
    > "$work/out" 2> "$work/err"
status=$?
if [ $status -ne 1 ] || ! grep -q "events in the banks of $work/without-master cannot play" "$work/err" \
    || grep -q '^listening' "$work/out"; then
    echo "banks without their master bank: exit $status (not 1), or no reason, or it listened:"
    cat "$work/out" "$work/err"
    failed=1
fi
"$GAME" --banks "$EXAMPLE/Build/Desktop" --plugins "$EXAMPLE/Plugins" --port "$port" --seconds 1 < /dev/null \
    > "$work/out" 2> "$work/err"
status=$?
if [ $status -ne 0 ] || ! grep -q "^listening on 127.0.0.1:$port with [1-9][0-9]* events" "$work/out"; then
    echo "the example's banks: exit $status (not 0) or it did not say it listens:"
    cat "$work/out" "$work/err"
    failed=1
fi
exit $failed
