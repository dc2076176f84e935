#!/bin/sh
# Runs every test executable of the build whole, in one process with its tests shuffled, once for each of N seeds:
# a test that leaves state behind for another fails in some order. scripts/shuffle.sh [-n SEEDS] [-f FIRST]
# [-j JOBS] [-R PATTERN]: the seeds FIRST .. FIRST+SEEDS-1 (default 20 seeds from 1), JOBS executables at once
# (default the cores, at most 4), PATTERN a regular expression the executables' names must match. Each run is
# the executable's ctest "whole" test (its environment, folder and time limit), started as ctest would; those that
# share a resource lock run one at a time. Each run's output goes to build/shuffle/<executable>-<seed>.txt.
# Prints each failing run (executable, seed, its failed tests, the command that repeats it), the runs' count and
# the wall time; exits 1 when a run failed, 2 when no executable matches.
# The runs have a temporary folder, a home and a runtime folder of their own, empty at the start
# (scripts/scratch.sh): what they hold after the last run fails it too, named.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${ZEVO_BUILD_DIR:-$ROOT/build}
. "$ROOT/scripts/scratch.sh"
seeds=20
first=1
cores=$(nproc)
jobs=$((cores < 4 ? cores : 4))
pattern=""
while getopts n:f:j:R: option; do
    case $option in
        n) seeds=$OPTARG ;;
        f) first=$OPTARG ;;
        j) jobs=$OPTARG ;;
        R) pattern=$OPTARG ;;
        *) echo "usage: $0 [-n SEEDS] [-f FIRST] [-j JOBS] [-R PATTERN]" >&2; exit 2 ;;
    esac
done
zevo_scratch_begin
trap 'rm -rf "$ZEVO_SCRATCH"' EXIT
status=0
zevo_in_scratch python3 - "$BUILD" "$seeds" "$first" "$jobs" "$pattern" <<'PY' || status=$?
import json, os, re, shutil, signal, subprocess, sys, threading, time

build, seeds, first, jobs, pattern = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
if seeds < 1 or jobs < 1 or not 1 <= first <= 99999 or first + seeds - 1 > 99999:
    sys.exit("seeds and jobs must be at least 1, the seeds within 1 .. 99999")
listing = subprocess.run(["ctest", "--show-only=json-v1", "-L", "whole"], cwd=build, capture_output=True, text=True)
if listing.returncode != 0:
    sys.exit("ctest could not list the tests of %s:\n%s" % (build, listing.stderr))
executables = []
for test in json.loads(listing.stdout)["tests"]:
    name = test["name"][:-len(".whole")] if test["name"].endswith(".whole") else test["name"]
    if pattern and not re.search(pattern, name):
        continue
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = dict(os.environ)
    for entry in props.get("ENVIRONMENT", []):
        key, _, value = entry.partition("=")
        env[key] = value
    executables.append({"name": name, "command": test["command"], "env": env,
                        "cwd": props.get("WORKING_DIRECTORY", build), "timeout": float(props.get("TIMEOUT", 1800)),
                        "locks": set(props.get("RESOURCE_LOCK", []))})
if not executables:
    print("No test executable matches%s" % (" " + repr(pattern) if pattern else ""))
    sys.exit(2)
if any(not os.path.exists(e["command"][0]) for e in executables):
    sys.exit("not built: " + " ".join(e["name"] for e in executables if not os.path.exists(e["command"][0])))

out_dir = os.path.join(build, "shuffle")
os.makedirs(out_dir, exist_ok=True)
# Seed by seed, every executable of each; a run that holds a resource lock waits for the lock.
runs = [(e, seed) for seed in range(first, first + seeds) for e in executables]
pending = list(runs)
held = set()
lock = threading.Condition()
failures = []
begin = time.time()

def take():
    with lock:
        while True:
            if not pending:
                return None
            for i, (e, seed) in enumerate(pending):
                if not (e["locks"] & held):
                    held.update(e["locks"])
                    return pending.pop(i)
            lock.wait()

def stacks(pid, out):
    """Appends every thread's stack of a run that never ended to its output, where gdb is at hand."""
    out.write("\n--- the run did not end: its threads' stacks ---\n")
    out.flush()
    if not shutil.which("gdb"):
        out.write("(no gdb on this machine)\n")
        return
    try:
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"], stdout=out,
                       stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=120)
    except subprocess.TimeoutExpired:
        out.write("(gdb gave no stacks within 120 s)\n")

def worker():
    while True:
        got = take()
        if got is None:
            return
        e, seed = got
        path = os.path.join(out_dir, "%s-%d.txt" % (e["name"], seed))
        command = e["command"] + ["--gtest_shuffle", "--gtest_random_seed=%d" % seed]
        with open(path, "w") as out:
            process = subprocess.Popen(command, cwd=e["cwd"], env=e["env"], stdout=out, stderr=subprocess.STDOUT,
                                       stdin=subprocess.DEVNULL, start_new_session=True)
            try:
                status = process.wait(timeout=e["timeout"])
                reason = "exit %d" % status if status else ""
            except subprocess.TimeoutExpired:
                reason = "no end within %.0f s" % e["timeout"]
                stacks(process.pid, out)
                try:
                    os.killpg(process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                process.wait()
        with lock:
            held.difference_update(e["locks"])
            lock.notify_all()
            if reason:
                with open(path, errors="replace") as f:
                    lines = f.readlines()
                failed = sorted({l.split("]", 1)[1].split("(")[0].strip() for l in lines if l.startswith("[  FAILED  ] ")
                                 and not l.rstrip().endswith("listed below:")})
                # A run that crashed or never ended names the test it was in.
                begun = [i for i, l in enumerate(lines) if l.startswith("[ RUN      ] ")]
                if not failed and begun and not any(l.startswith(("[       OK ] ", "[  FAILED  ] "))
                                                    for l in lines[begun[-1]:]):
                    failed = [lines[begun[-1]].split("]", 1)[1].strip() + " (begun, not ended)"]
                failures.append((e["name"], seed, reason, failed, path))
                print("FAILED %s seed %d (%s): %s" % (e["name"], seed, reason, ", ".join(failed) or "no failed test named"),
                      flush=True)
                marks = [i for i, l in enumerate(lines) if l.startswith("--- the run did not end")]
                if marks:
                    # The top frames of each thread, the main thread first: the whole stacks are in the output.
                    stacked = []
                    for l in lines[marks[-1]:]:
                        if l.startswith("Thread "):
                            stacked.append([l.rstrip()])
                        elif l.startswith("#") and stacked:
                            stacked[-1].append(l.rstrip())
                    for thread in sorted(stacked, key=lambda t: not t[0].startswith("Thread 1 ")):
                        for l in thread[:13]:
                            print("    " + l[:160])
                    sys.stdout.flush()

threads = [threading.Thread(target=worker) for _ in range(min(jobs, len(runs)))]
for t in threads:
    t.start()
for t in threads:
    t.join()
elapsed = time.time() - begin
print("%d executables x %d seeds (%d .. %d) = %d runs, %d jobs: %d failed, %.0f s"
      % (len(executables), seeds, first, first + seeds - 1, len(runs), jobs, len(failures), elapsed))
for name, seed, reason, failed, path in sorted(failures):
    print("  %s seed %d: %s; output %s" % (name, seed, reason, path))
    print("    to repeat: cd %s && GTEST_RANDOM_SEED=%d QT_QPA_PLATFORM=offscreen tests/%s --gtest_shuffle"
          % (build, seed, name))
sys.exit(1 if failures else 0)
PY
if ! zevo_scratch_end && [ $status -eq 0 ]; then
    status=1
fi
exit $status
