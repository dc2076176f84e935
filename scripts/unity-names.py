#!/usr/bin/env python3
"""Finds, in every batch of a unity build, what one source leaves to the later sources of its batch
and a compile may not catch: functions of one name defined at namespace scope by several sources
(a call could pick another source's overload), constants or variables of one name with different
values, using directives and declarations (of namespaces and functions) at namespace scope that a
later source lacks, and macros still defined at the end of a source that a later source names. A reading of the sources, not a compile: it judges braces,
not types. Prints each finding with the sources involved and, last, the later source of each (the
one that sees what another left), the candidates for ZEVO_UNITY_ALONE in cmake/ZevoUnity.cmake.
Usage: scripts/unity-names.py <build folder> [prefix of the batches' paths in the build folder ...]"""
import glob
import json
import os
import re
import sys

build = os.path.abspath(sys.argv[1])
prefixes = sys.argv[2:]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

TOKEN = re.compile(r"[A-Za-z_]\w*|\d[\w.']*|::|->|\"(?:\\.|[^\"\\])*\"|'(?:\\.|[^'\\])*'|\S")
KEYWORDS = {"static", "inline", "constexpr", "const", "extern", "thread_local", "volatile", "mutable",
            "unsigned", "signed", "template", "typename", "struct", "class", "union", "enum", "auto",
            "virtual", "explicit", "noexcept", "override", "final", "return", "operator", "decltype",
            "sizeof", "alignas", "friend", "typedef", "using", "namespace", "public", "private", "protected"}


def strip(text):
    """The source without comments, string contents and line continuations; preprocessor lines kept apart."""
    text = re.sub(r"R\"(\w*)\((.|\n)*?\)\1\"", '""', text)
    text = text.replace("\\\n", " ")
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            out.append(" ")
            i = n if j < 0 else j + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    code, directives = [], []
    for line in "".join(out).split("\n"):
        if line.lstrip().startswith("#"):
            directives.append(line.strip())
            code.append("")
        else:
            code.append(line)
    return "\n".join(code), directives


class Source:
    def __init__(self, path):
        self.path = path
        code, directives = strip(open(path, errors="replace").read())
        self.functions = {}   # name -> set of parameter texts
        self.values = {}      # name -> set of initialiser texts
        self.usings = set()   # using directives and declarations at namespace scope
        self.macros = set()   # macros still defined at the end
        self.defines_before_include = False
        defined, seen_define = set(), False
        for d in directives:
            m = re.match(r"#\s*define\s+(\w+)", d)
            if m:
                defined.add(m.group(1))
                seen_define = True
            m = re.match(r"#\s*undef\s+(\w+)", d)
            if m:
                defined.discard(m.group(1))
            if re.match(r"#\s*include", d) and seen_define:
                self.defines_before_include = True
        self.macros = defined
        self.tokens = TOKEN.findall(code)
        self.identifiers = set(t for t in self.tokens if re.match(r"[A-Za-z_]", t))
        self.walk()

    def walk(self):
        stack = []  # kinds of the open braces: "ns" (namespace, extern "C") or "other"
        statement = []
        for t in self.tokens:
            at_namespace = all(k == "ns" for k in stack)
            if t == "{":
                kind = "other"
                if at_namespace:
                    if statement[:1] == ["namespace"] or (statement[:1] == ["extern"] and len(statement) == 2):
                        kind = "ns"
                    else:
                        self.declaration(statement, body=True)
                stack.append(kind)
                statement = []
            elif t == "}":
                if stack:
                    stack.pop()
                statement = []
            elif t == ";":
                if at_namespace:
                    self.declaration(statement, body=False)
                statement = []
            else:
                statement.append(t)

    def declaration(self, s, body):
        if not s:
            return
        if s[0] == "using":
            if len(s) > 2 and s[2] == "=":
                self.values.setdefault(s[1], set()).add(" ".join(s[3:]))
            else:
                self.usings.add(" ".join(s))
            return
        if s[0] == "template":
            depth, i = 0, 1
            while i < len(s):
                depth += s[i] == "<"
                depth -= s[i] == ">"
                i += 1
                if depth == 0:
                    break
            s = s[i:]
        if not s or s[0] in ("typedef", "friend", "static_assert") or re.match(r"^[A-Z][A-Z0-9_]+$", s[0]):
            return  # aliases, assertions, macro calls (TEST(...), INSTANTIATE_...)
        if s[0] in ("struct", "class", "union", "enum"):
            return  # a type of one name twice in one batch does not compile
        depth = 0
        for i, t in enumerate(s):
            if t in "([":
                if depth == 0 and t == "(":
                    name = s[i - 1] if i else ""
                    if i >= 2 and s[i - 2] == "operator":
                        name = "operator" + name
                    elif name and not re.match(r"[A-Za-z_]", name) and "operator" in s[:i]:
                        name = "operator" + "".join(s[s.index("operator") + 1:i])
                    if name and name not in KEYWORDS and re.match(r"[A-Za-z_]|operator", name):
                        if "=" in s[:i]:
                            break  # a variable initialised by a call
                        close = self.matching(s, i)
                        self.functions.setdefault(name, set()).add(" ".join(s[i + 1:close]))
                        return
                depth += 1
            elif t in ")]":
                depth -= 1
            elif depth == 0 and t in ("=",) and i:
                self.values.setdefault(s[i - 1], set()).add(" ".join(s[i + 1:]))
                return
        name = next((t for t in reversed(s) if re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS), None)
        if name and len(s) > 1 and (body or not self.functions.get(name)):
            self.values.setdefault(name, set()).add("{...}" if body else "")

    @staticmethod
    def matching(s, i):
        depth = 0
        for j in range(i, len(s)):
            depth += s[j] == "("
            depth -= s[j] == ")"
            if depth == 0:
                return j
        return len(s)


def batches():
    # The batches the build compiles: a folder's Unity sources of an earlier configuration may stay behind.
    listed = set(c["file"] for c in json.load(open(os.path.join(build, "compile_commands.json"))))
    for unity in sorted(glob.glob(os.path.join(build, "**", "Unity", "unity_*.cxx"), recursive=True)):
        if unity not in listed:
            continue
        # A batch names its sources by paths relative to itself (cmake/ZevoUnity.cmake).
        paths = [os.path.normpath(os.path.join(os.path.dirname(unity), p))
                 for p in re.findall(r'#include "([^"]+)"', open(unity).read())]
        paths = [p for p in paths if os.path.exists(p)]
        if prefixes and not os.path.relpath(unity, build).startswith(tuple(prefixes)):
            continue
        yield os.path.relpath(unity, build), paths


cache = {}
findings = 0
flagged = set()
alone = set()
for batch, paths in batches():
    sources = [cache.setdefault(p, Source(p)) for p in paths]
    notes = []
    rel = lambda s: os.path.relpath(s.path, root)
    for i, later in enumerate(sources):
        earlier = sources[:i]
        if later.defines_before_include and i:
            notes.append("%s defines a macro before an include that earlier sources included" % rel(later))
            flagged.add(rel(later))
            alone.add(rel(later))
        for e in earlier:
            for name in sorted(set(e.functions) & set(later.functions)):
                if name in ("main",):
                    continue
                what = "same" if e.functions[name] == later.functions[name] else "different"
                notes.append("function %s in %s and %s (%s parameters)" % (name, rel(e), rel(later), what))
                flagged.update((rel(e), rel(later)))
                alone.add(rel(later))
            for name in sorted(set(e.values) & set(later.values)):
                if e.values[name] != later.values[name]:
                    notes.append("%s in %s and %s with different values" % (name, rel(e), rel(later)))
                    flagged.update((rel(e), rel(later)))
                    alone.add(rel(later))
            declared = set(u.split()[-1] for u in e.usings if "namespace" not in u.split())
            for name in sorted(declared & set(later.functions)):
                notes.append("%s declares %s, which %s defines" % (rel(e), name, rel(later)))
                flagged.update((rel(e), rel(later)))
                alone.add(rel(later))
            # A type name brought in takes no call; a namespace or a function name may take one.
            leaked = set(u for u in e.usings - later.usings if "namespace" in u.split() or u.split()[-1][:1].islower())
            if leaked:
                notes.append("%s leaks into %s: %s" % (rel(e), rel(later), "; ".join(sorted(leaked))))
                flagged.update((rel(e), rel(later)))
                alone.add(rel(later))
            used = sorted(m for m in e.macros if m in later.identifiers)
            if used:
                notes.append("macro %s of %s is used by %s" % (", ".join(used), rel(e), rel(later)))
                flagged.update((rel(e), rel(later)))
                alone.add(rel(later))
    if notes:
        findings += len(notes)
        print(batch)
        for note in notes:
            print("  " + note)
print("%d findings; sources involved: %s" % (findings, " ".join(sorted(flagged)) or "none"))
print("later sources: %s" % (" ".join(sorted(a for a in alone if not a.startswith("..") and not a.startswith("build/"))) or "none"))
sys.exit(1 if findings else 0)
