#!/usr/bin/env python3
"""Fails on an #include that points against the order the subsystems build on
each other: foundation <- engine, docformat; classlib <- uikit <- shell <-
conversation <- program (the client's composition root, which may join them
all); the smiley control and the launcher stand alone. A forward
declaration ("class CChat;") of a class that a folder it may not include
defines fails too: it ties the lower folder to the higher one as surely as
an include, where no include check sees it.

    python3 tests/source_checks/layers.py [ROOT]

Prints "file:line: <folder> may not include <folder>/..." for each wrong
include, "file:line: <folder> may not name <class> of <folder>" for each such
declaration, and exits 1; exits 0 when every include and declaration points
the right way. Test, benchmark and gallery sources are left out: they may
assemble a whole client.
"""
import itertools
import os
import re
import sys

from product_tree import product_sources, report

# What each folder's product code may include besides itself.
ALLOWED = {
    "foundation": set(),
    "engine": {"foundation"},
    "docformat": {"foundation"},
    "classlib": set(),
    "uikit": {"classlib", "foundation", "res"},
    "shell": {"classlib", "uikit", "foundation", "engine", "docformat", "res"},
    "conversation": {"classlib", "uikit", "shell", "foundation", "engine", "docformat", "res", "smiley"},
    "program": {"classlib", "uikit", "shell", "conversation", "foundation", "engine", "docformat", "res", "smiley"},
    "smiley": {"classlib/com"},
    "launcher": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# "class Name;" or "struct Name;" alone on its line.
FORWARD = re.compile(r"^\s*(?:class|struct)\s+([A-Za-z_]\w*)\s*;")
# The head of a class or struct definition: its name, an optional base list,
# no semicolon or parenthesis before the brace (which may follow on the next line).
DEFINITION = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:__declspec\([^)]*\)\s+)?"
                        r"([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^;()]*)?(?:\{.*)?$")


def allowed(folder, target):
    """True when product code of folder may include the project path target."""
    top = target.split("/", 1)[0]
    if top == folder or top not in ALLOWED and top != "res":
        return True  # its own folder, a system header or a generated one
    return any(target == a or target.startswith(a + "/") for a in ALLOWED[folder])


def source_lines(path):
    """Yields (line number, line) of a source file."""
    with open(path, encoding="latin-1") as f:
        yield from enumerate(f, 1)


def wrong_includes(root):
    """Yields (path, line number, folder, target) for each include against the order."""
    for folder, path in product_sources(root):
        for number, line in source_lines(path):
            m = INCLUDE.match(line)
            if m and "/" in m.group(1) and not allowed(folder, m.group(1)):
                yield os.path.relpath(path, root), number, folder, m.group(1)


def defining_folders(root):
    """Maps each class or struct name that product code defines to its folders."""
    found = {}
    for folder, path in product_sources(root):
        for _, line in source_lines(path):
            m = DEFINITION.match(line)
            if m and not FORWARD.match(line):
                found.setdefault(m.group(1), set()).add(folder)
    return found


def wrong_declarations(root):
    """Yields (path, line number, folder, name, owner folder) for each forward
    declaration of a class that only folders the declaring one may not include
    define."""
    defined = defining_folders(root)
    for folder, path in product_sources(root):
        for number, line in source_lines(path):
            m = FORWARD.match(line)
            if not m:
                continue
            owners = defined.get(m.group(1), set())
            if owners and not any(o == folder or allowed(folder, o + "/") for o in owners):
                yield os.path.relpath(path, root), number, folder, m.group(1), sorted(owners)[0]


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    includes = (f"{path}:{number}: {folder} may not include {target}"
                for path, number, folder, target in wrong_includes(root))
    declarations = (f"{path}:{number}: {folder} may not name {name} of {owner}"
                    for path, number, folder, name, owner in wrong_declarations(root))
    return report("layers", itertools.chain(includes, declarations),
                  "{count} include(s) or declaration(s) point against the order of the subsystems",
                  "every include and declaration points the right way")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
