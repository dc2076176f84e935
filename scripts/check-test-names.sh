#!/bin/sh
# Checks the names of the build's tests: scripts/check-test-names.sh [BUILD]. A name copied from one run's log
# must name the same test in the next build, so no ctest name holds a parameter printed as its bytes ("byte
# object"), a hex address or a printed parameter value; every executable lists the same test names in two runs of
# its own (a pointer in a name differs between runs); and a parameterised suite whose parameter type has no printer
# names its instances (a name generator), so that no test is known only by its index; and no two tests share a
# name. Prints what does not hold and exits 1 then.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${ZEVO_BUILD_DIR:-$ROOT/build}}
exec python3 - "$BUILD" <<'PY'
import json, re, subprocess, sys

build = sys.argv[1]
unstable = re.compile(r"byte object|GetParam\(\)|TypeParam = |0x[0-9a-fA-F]{4,}|\b[0-9A-F]{2}-[0-9A-F]{2}-[0-9A-F]{2}\b")
problems = []

names = subprocess.run(["ctest", "-N"], cwd=build, capture_output=True, text=True, check=True).stdout
tests = [m.group(1) for m in re.finditer(r"^\s*Test\s+#\d+: (.*)$", names, re.M)]
if not tests:
    sys.exit("ctest lists no tests in %s" % build)
for name in tests:
    if unstable.search(name) or len(name) > 300:
        problems.append("ctest name not stable: " + name[:300])
# A name names one test: two of one name are told apart nowhere (a failure names both, ctest -R runs both).
import collections
for name, count in sorted(collections.Counter(tests).items()):
    if count > 1:
        problems.append("ctest name of %d tests: %s" % (count, name))

listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1", "-L", "whole"], cwd=build, capture_output=True,
                                    text=True, check=True).stdout)
executables = 0
for test in listing["tests"]:
    # ctest lists a test whose executable is not built without its command: its names cannot be listed.
    if not test.get("command"):
        problems.append("%s has no command: its executable is not built" % test.get("name", "a whole test"))
        continue
    program = test["command"][0]
    env = None
    for prop in test.get("properties", []):
        if prop["name"] == "ENVIRONMENT":
            import os
            env = dict(os.environ, **dict(e.split("=", 1) for e in prop["value"]))
    runs = []
    for _ in range(2):
        out = subprocess.run([program, "--gtest_list_tests"], capture_output=True, text=True, env=env)
        if out.returncode != 0:
            problems.append("%s --gtest_list_tests failed: %s" % (program, out.stderr.strip()[:300]))
            break
        suite, found = "", []
        for line in out.stdout.splitlines():
            if not line.strip() or line.startswith(("Running main", "Note:")):
                continue
            if not line.startswith(" "):
                suite = line.split("#")[0].strip()
                continue
            name, _, comment = line.strip().partition("#")
            name = suite + name.strip()
            found.append(name)
            if unstable.search(name):
                problems.append("%s: test name not stable: %s" % (program, name))
            if re.search(r"/\d+$", name) and "byte object" in comment:
                problems.append("%s: %s is known by its index only: its suite needs a name generator or a "
                                "printer of its parameter type" % (program, name))
        runs.append(found)
    executables += 1
    if len(runs) == 2 and runs[0] != runs[1]:
        differing = sorted(set(runs[0]) ^ set(runs[1]))
        problems.append("%s names its tests differently in two runs: %s" % (program, " ".join(differing[:5])))

for problem in sorted(set(problems)):
    print(problem)
if problems:
    sys.exit(1)
print("test names: %d ctest names and the tests of %d executables are stable" % (len(tests), executables))
PY
