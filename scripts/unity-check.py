#!/usr/bin/env python3
"""Checks every batch of a unity build for names that clash between its sources: each batch
compiles with -fsyntax-only (run after the build's code generators ran, so moc files exist).
Prints each failing batch with its first error and, last, the sources named by the errors,
the candidates for ZEVO_UNITY_ALONE in cmake/ZevoUnity.cmake.
Usage: scripts/unity-check.py <build folder> [jobs]"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

build = os.path.abspath(sys.argv[1])
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
commands = [c for c in json.load(open(os.path.join(build, "compile_commands.json"))) if "/Unity/unity_" in c["file"]]


def check(entry):
    command = re.sub(r" -o \S+", " -fsyntax-only", entry["command"])
    command = re.sub(r" -MD -MT \S+ -MF \S+", "", command)
    command = re.sub(r"^env .*? (\S*ccache) ", "", command)
    result = subprocess.run(command, shell=True, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], entry["directory"], [line for line in result.stderr.splitlines() if " error: " in line]


named = set()
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for batch, directory, errors in pool.map(check, commands):
        for line in errors:
            # A batch names its sources by paths relative to itself, which the compiler prints as it found them.
            match = re.match(r"^([^:\s]+):\d+", line)
            path = os.path.normpath(os.path.join(directory, match.group(1))) if match else ""
            if path.startswith(root + "/"):
                named.add(os.path.relpath(path, root))
        if errors:
            print(os.path.relpath(batch, build), errors[0][:200], flush=True)
print("checked %d batches; sources named: %s" % (len(commands), " ".join(sorted(named)) or "none"))
