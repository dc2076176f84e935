#!/bin/sh
# The example game refuses what it cannot do, saying which and why, before it plays: folders and banks it cannot
# use and a port another program listens on end it with code 1; arguments it cannot take (an unknown option, a
# missing or empty value, an option given twice, a port or a time that is none, nothing asked) with code 2 and the
# usage; --help prints the usage and ends with 0. scripts/tests/example-game-refusals-test.sh GAME.
set -u
GAME=$1
work=$(mktemp -d)
listener=""
trap '[ -z "$listener" ] || kill "$listener" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/banks"
: > "$work/file"
printf 'not a bank at all' > "$work/banks/Broken.bank"
failed=0
run() { # EXPECTED-STATUS EXPECTED-TEXT ARGUMENTS...
    status_wanted=$1
    expected=$2
    shift 2
    "$GAME" "$@" < /dev/null > "$work/out.txt" 2>&1
    status=$?
    if [ $status -ne "$status_wanted" ] || ! grep -qF -- "$expected" "$work/out.txt"; then
        echo "$*: exit $status (not $status_wanted) or no \"$expected\" in:"
        cat "$work/out.txt"
        failed=1
    elif [ "$status_wanted" -eq 2 ] && ! grep -q '^usage: ' "$work/out.txt"; then
        echo "$*: refused without the usage:"
        cat "$work/out.txt"
        failed=1
    fi
}
# The game's own port (9264) may be another program's meanwhile (a game or a test of another build folder): the
# runs that get as far as listening are given a port nothing listens on, chosen by the system.
free=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
check() { # EXPECTED-TEXT ARGUMENTS...: code 1, within a second's run
    expected=$1
    shift
    run 1 "$expected" --seconds 1 --port "$free" "$@"
}
check "the banks folder $work/missing does not exist" --banks "$work/missing"
check "the banks folder $work/file is not a folder" --banks "$work/file"
check "no bank (.bank) in the banks folder $work/empty" --banks "$work/empty"
check "the plug-ins folder $work/missing does not exist" --banks "$work/banks" --plugins "$work/missing"
check "bank not loaded: $work/banks/Broken.bank: " --banks "$work/banks"
check "did not load: the game does not start" --banks "$work/banks" --plugins "$work/empty"

run 2 "nothing to play: give --banks"
run 2 'unknown option "--bogus"' --banks "$work/banks" --bogus 1
run 2 'unknown option "stray"' --banks "$work/banks" stray
run 2 "--seconds needs a value" --banks "$work/banks" --seconds
run 2 "--banks is given an empty value" --banks ""
run 2 "--banks is given twice" --banks "$work/banks" --banks "$work/empty"
run 2 "--banks is not given" --seconds 1
for port in 99999 -5 0 65536 abc 12ab ""; do
    if [ -z "$port" ]; then
        run 2 "--port is given an empty value" --banks "$work/banks" --port "$port"
    else
        run 2 "--port takes a port from 1 to 65535, not \"$port\"" --banks "$work/banks" --port "$port"
    fi
done
for seconds in abc 0 -1 1x inf nan; do
    run 2 "--seconds takes a number of seconds above 0, not \"$seconds\"" --banks "$work/banks" --seconds "$seconds"
done

# The usage asked for is the run's output, not a refusal.
for help in --help -h; do
    "$GAME" $help < /dev/null > "$work/out.txt" 2> "$work/err.txt"
    status=$?
    if [ $status -ne 0 ] || ! grep -q '^usage: ' "$work/out.txt" || [ -s "$work/err.txt" ]; then
        echo "$help: exit $status (not 0), or no usage on standard output, or something on standard error:"
        cat "$work/out.txt" "$work/err.txt"
        failed=1
    fi
done

# A port another program listens on is said to be busy (a listener of ours on a port the system chose).
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
time.sleep(120)
' > "$work/port.txt" &
listener=$!
waited=0
while [ ! -s "$work/port.txt" ] && [ $waited -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
busy=$(cat "$work/port.txt")
run 1 "port $busy of 127.0.0.1 is busy" --banks "$work/banks" --seconds 1 --port "$busy"
[ $failed -eq 0 ] && echo "example game refusals: all cases hold"
exit $failed
