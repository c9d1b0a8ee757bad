#!/usr/bin/env python3
"""Fails on a lock or a shared flag outside the client's threading rules
(engine/engine_threads.h): a shared table whose design asks for a mutex has a
Windows mutex made by SysCreateMutex (which records a failed create, so that
the table then runs unlocked); every other lock is a critical section
(SysOnceLock where the code builds on the foundation); a flag or counter that
threads share is a std::atomic, never a volatile variable read plainly beside
interlocked writes.

    python3 tests/source_checks/locks.py [ROOT]

Prints "file:line: ..." for each slim reader/writer lock, each mutex made
past SysCreateMutex and each volatile variable (a pointer to volatile memory,
such as a stack probe, is not one), and exits 1; exits 0 when there is none.
Test, benchmark and gallery sources are left out.
"""
import os
import re
import sys

from product_tree import product_sources, report

# The one place that makes Windows mutexes.
MUTEX_MAKER = os.path.join("foundation", "threads.cpp")
RULES = [
    (re.compile(r"\bSRWLOCK\b|\b(?:Acquire|Release|TryAcquire)SRWLock\w*"),
     "a slim reader/writer lock; use a critical section (SysOnceLock)", None),
    (re.compile(r"\bCreateMutex(?:Ex)?[AW]?\s*\("),
     "a mutex made past SysCreateMutex", MUTEX_MAKER),
    # "volatile T name" (optionally static, unsigned, ...) followed by ; = [ or (:
    # an object, not a pointer to volatile memory.
    (re.compile(r"\bvolatile\s+(?:(?:unsigned|signed|long|short|const)\s+)*[A-Za-z_]\w*\s+[A-Za-z_]\w*\s*[;=\[(,)]"),
     "a volatile variable; a flag threads share is a std::atomic", None),
]


def _code_only(text):
    """text with comments blanked (line numbers kept)."""
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def wrong_locks(root):
    """Yields (path relative to root, line number, what) for each lock or flag against the rules."""
    for _, path in product_sources(root):
        relative = os.path.relpath(path, root)
        with open(path, encoding="latin-1") as f:
            text = _code_only(f.read())
        for pattern, what, allowed_in in RULES:
            if allowed_in is not None and relative == allowed_in:
                continue
            for m in pattern.finditer(text):
                yield relative, text.count("\n", 0, m.start()) + 1, what


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    return report("locks", (f"{path}:{number}: {what}" for path, number, what in wrong_locks(root)),
                  "{count} lock(s) or flag(s) against the threading rules",
                  "mutexes from SysCreateMutex, critical sections, atomic flags")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
