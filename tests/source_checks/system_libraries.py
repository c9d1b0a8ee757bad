#!/usr/bin/env python3
"""Finds libraries that product code loads by a name written in the call.

LoadLibrary("name.dll") searches the program's folder and the working folder
before the system folder, so a file of that name left there is loaded in the
system library's place. Product code loads a system library through
SystemLibraryLoad (classlib/com/system_library.h), which takes it from the
system folder only; a LoadLibrary call whose first argument is a string
literal is reported.

Usage: system_libraries.py [ROOT]
Prints one "file:line: ..." line for each such call and exits 1 when there is
one, 0 when there is none. Test, benchmark and gallery folders are passed over.
"""
import os
import re
import sys

from product_tree import product_sources, report

CALL = re.compile(r"\bLoadLibrary(?:Ex)?[AW]?\s*\(\s*(?:L|u8|u|U)?\"")


def _code_only(text):
    """text with comments blanked (line numbers kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def literal_loads(root):
    """Yields (path relative to root, line number) for each call that names its library in a literal."""
    for _, path in product_sources(root):
        with open(path, encoding="latin-1") as f:
            text = _code_only(f.read())
        for m in CALL.finditer(text):
            yield os.path.relpath(path, root), text.count("\n", 0, m.start()) + 1


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    return report("system_libraries",
                  (f"{path}:{number}: a library loaded by its name; use SystemLibraryLoad"
                   for path, number in literal_loads(root)),
                  "{count} librar(ies) loaded by name", "every system library comes from the system folder")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
