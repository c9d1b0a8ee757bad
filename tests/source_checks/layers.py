#!/usr/bin/env python3
"""Fails on an #include that points against the order the subsystems build on
each other: foundation <- engine, docformat; classlib <- uikit <- shell <-
conversation; the smiley control and the launcher stand alone.

    python3 tests/source_checks/layers.py [ROOT]

Prints "file:line: <folder> may not include <folder>/..." for each wrong
include and exits 1; exits 0 when every include points the right way. Test,
benchmark and gallery sources are left out: they may assemble a whole client.
"""
import os
import re
import sys

# What each folder's product code may include besides itself.
ALLOWED = {
    "foundation": set(),
    "engine": {"foundation"},
    "docformat": {"foundation"},
    "classlib": set(),
    "uikit": {"classlib", "foundation", "engine", "res"},
    "shell": {"classlib", "uikit", "foundation", "engine", "docformat", "res"},
    "conversation": {"classlib", "uikit", "shell", "foundation", "engine", "docformat", "res", "smiley"},
    "smiley": {"classlib/com"},
    "launcher": set(),
}
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inl)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
NOT_PRODUCT = {"tests", "bench", "gallery", "rtc_gallery", "bulletins_gallery", "program"}


def allowed(folder, target):
    """True when product code of folder may include the project path target."""
    top = target.split("/", 1)[0]
    if top == folder or top not in ALLOWED and top != "res":
        return True  # its own folder, a system header or a generated one
    return any(target == a or target.startswith(a + "/") for a in ALLOWED[folder])


def wrong_includes(root):
    """Yields (path, line number, folder, target) for each include against the order."""
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in NOT_PRODUCT and not d.endswith("gallery"))
            for name in sorted(filenames):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="latin-1") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and "/" in m.group(1) and not allowed(folder, m.group(1)):
                            yield os.path.relpath(path, root), number, folder, m.group(1)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    found = 0
    for path, number, folder, target in wrong_includes(root):
        print(f"{path}:{number}: {folder} may not include {target}")
        found += 1
    if found:
        print(f"layers: {found} include(s) point against the order of the subsystems")
        return 1
    print("layers: every include points the right way")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
