#!/bin/sh
# A new clone in another folder reuses what another clone compiled (cmake/ZevoBuildSpeed.cmake): the compiler cache
# rewrites the paths of a compile line (-I, -o, the source) relative to the clone, but not a path inside a source
# or in a compile definition. Reads the build's compile lines and the sources the build writes: no unity batch
# names the clone's folders, nor does a compile definition or option beyond those paths, and at most one compile in
# a hundred reads a generated source that names them (the few that hold the paths the tests use).
# scripts/tests/clone-independent-compiles-test.sh BUILD
set -eu
exec python3 - "$1" <<'PY'
import json, os, re, shlex, sys

build = os.path.realpath(sys.argv[1])
# The clone the build folder was configured from.
root = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", open(os.path.join(build, "CMakeCache.txt")).read(), re.M)
root = os.path.realpath(root.group(1))


def text(path):
    """The source without its comments (the preprocessor drops them: the cache's second look does not see them)."""
    return re.sub(r"//[^\n]*|/\*.*?\*/", "", open(path, errors="replace").read(), flags=re.S)

commands = json.load(open(os.path.join(build, "compile_commands.json")))
problems, generated = [], []
batches = 0
for entry in commands:
    source = entry["file"]
    words = shlex.split(entry["command"])
    for i, word in enumerate(words):
        previous = words[i - 1] if i else ""
        # What the cache rewrites: include folders, the output, the source, the precompiled header's include.
        if previous in ("-o", "-include", "-I", "-isystem", "-MF", "-MT", "-c") or word == source:
            continue
        if re.match(r"-(I|isystem)", word):
            continue
        if root in word:
            problems.append("%s: the compile line holds the clone's folder: %s" % (os.path.relpath(source, build), word))
    if "/Unity/unity_" in source:
        batches += 1
        if root in text(source):
            problems.append("%s: a batch names the clone's folder" % os.path.relpath(source, build))
    elif source.startswith(build + "/") and os.path.exists(source) and root in text(source):
        generated.append(os.path.relpath(source, build))
if batches == 0:
    problems.append("no unity batch among the compiles")
if len(generated) * 100 > len(commands):
    problems.append("%d of %d compiles read a generated source that names the clone's folder: %s"
                    % (len(generated), len(commands), " ".join(sorted(generated))))
for problem in problems:
    print(problem)
if problems:
    sys.exit(1)
print("%d compiles (%d batches); %d read a generated source that names the clone's folder: %s"
      % (len(commands), batches, len(generated), " ".join(sorted(generated))))
PY
