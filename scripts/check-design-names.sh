#!/bin/bash
# Checks scripts/design-names.txt against the sources: every name it lists as used appears as a word in the code
# (declarations, uses and string literals; comments do not count) of some header or source of the libraries, the
# tool or the fuzz entries, and every name it lists as absent appears in none. Prints what does not hold and exits
# 1 then.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "$root" <<'PY'
import os, re, sys

root = sys.argv[1]
folders = ["lowlevel_api", "sarnel_api", "vqzbank_api", "sarnel", "fuzz", "testsupport"]
suffixes = (".h", ".hpp", ".c", ".cpp")

# Comments become spaces; string and character literals stay, since a name may be used through its text.
token = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
def code_of(text):
    return token.sub(lambda m: " " if m.group(0)[0] == "/" else m.group(0), text)

words = set()
for folder in folders:
    for base, dirs, files in os.walk(os.path.join(root, folder)):
        for name in files:
            if name.endswith(suffixes):
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    words.update(re.findall(r"\w+", code_of(f.read())))

failed = False
entries = 0
with open(os.path.join(root, "scripts", "design-names.txt"), encoding="utf-8") as f:
    for line in f:
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        entries += 1
        if line.startswith("!"):
            name = line[1:].split("\t", 1)[0]
            if name in words:
                print("listed as absent but used: " + name)
                failed = True
        elif line not in words:
            print("not used by any source: " + line)
            failed = True
if not failed:
    print("design names: all %d entries hold" % entries)
sys.exit(1 if failed else 0)
PY
