#!/usr/bin/env python3
"""Prints a short digest of the failed tests of ctest's last run (BUILD/Testing/Temporary/LastTest.log): for each
failed test, the tests of the executable that failed and the first lines of each failure, or the end of its
output when it stopped without naming one (a crash, a time limit). A long run's log scrolls out of sight: the
digest sits beside the command that repeats it. scripts/failures.py BUILD"""
import re
import sys

LINES_PER_FAILURE = 4
FAILURES_PER_TEST = 6
WIDTH = 240


def blocks(log):
    name, lines, inside = None, [], False
    for line in log.splitlines():
        start = re.match(r"^\d+/\d+ Testing: (.+)$", line)
        if start:
            name, lines, inside = start.group(1), [], False
        elif name is None:
            continue
        elif line.startswith("Output:"):
            inside = None
        elif inside is None and line.startswith("-----"):
            inside = True
        elif line == "<end of output>":
            inside = False
        elif inside:
            lines.append(line)
        elif line.startswith("Test Failed") or line.startswith("Test Passed"):
            yield name, lines, line.startswith("Test Failed")
            name = None


def digest(lines):
    out, failed = [], []
    for i, line in enumerate(lines):
        if re.search(r": Failure$|^unknown file: Failure", line) and len(out) < FAILURES_PER_TEST * LINES_PER_FAILURE:
            out.extend(lines[i:i + LINES_PER_FAILURE])
        test = re.match(r"^\[  FAILED  \] ([A-Za-z_][\w/]*\.[\w/]+)", line)
        if test and test.group(1) not in failed:
            failed.append(test.group(1))
    if not failed:
        out = lines[-8:]
    return failed, out


def main():
    try:
        log = open(sys.argv[1] + "/Testing/Temporary/LastTest.log", errors="replace").read()
    except OSError as error:
        print("no log of the last test run: %s" % error)
        return
    for name, lines, failed in blocks(log):
        if not failed:
            continue
        tests, out = digest(lines)
        print("%s failed%s" % (name, ": " + ", ".join(tests) if tests else ", naming no test; its output ended:"))
        for line in out:
            print("    " + (line if len(line) <= WIDTH else line[:WIDTH] + " …"))


main()
