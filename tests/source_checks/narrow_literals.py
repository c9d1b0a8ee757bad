#!/usr/bin/env python3
"""Finds non-ASCII bytes inside narrow string and character literals.

Narrow strings in Vantri hold GBK (code page 936). A Chinese text written
straight into a narrow literal is stored as the source file's UTF-8 bytes and
shows as mojibake wherever it is drawn, logged or stored. Chinese text in code
is therefore a wide literal (L"..."), a u8/u/U literal, or an explicit GBK
escape ("\\xc9\\xcf"). Comments may hold any text.

Usage: narrow_literals.py [--root DIR] [PATH...]
With no PATH the product folders below the root are searched, without their
tests/ and bench/ folders (test programs hold UTF-8 wire text and convert
UTF-8 samples on purpose). Prints one "file:line:column: ..." line for each
literal that holds a non-ASCII byte and exits 1 when there is one, 0 when
there is none.
"""
import argparse
import os
import sys

from product_tree import FOLDERS

SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl")
# Folders below the product folders that are not product code.
SKIPPED_DIRS = ("tests", "bench")

# Literal prefixes whose text is not the narrow (GBK) execution set.
WIDE_PREFIXES = ("L", "u", "U", "u8")


def _is_ident(ch):
    return ch.isalnum() or ch == "_" or ord(ch) >= 0x80


def find_narrow_non_ascii(text):
    """Scans C/C++ source text (str, decoded as UTF-8 or Latin-1).

    Returns a list of (line, column, kind) for each narrow literal holding a
    character outside ASCII, in source order; kind is "string" or "char".
    Lines and columns count from 1. Comments, wide and u8/u/U literals and raw
    strings with those prefixes are passed over; a narrow raw string is
    checked like any other narrow string.
    """
    found = []
    i = 0
    n = len(text)
    line = 1
    token_start = -1  # start of the identifier or number run ending at i

    def advance_lines(start, end):
        nonlocal line
        line += text.count("\n", start, end)

    while i < n:
        ch = text[i]
        if ch == "/" and i + 1 < n and text[i + 1] == "/":
            # Line comment; a backslash at the line's end continues it.
            end = i
            while True:
                end = text.find("\n", end)
                if end == -1:
                    end = n
                    break
                k = end - 1
                if k > i and text[k] == "\r":
                    k -= 1
                if k > i and text[k] == "\\":
                    end += 1
                    continue
                break
            advance_lines(i, end)
            i = end
            token_start = -1
            continue
        if ch == "/" and i + 1 < n and text[i + 1] == "*":
            end = text.find("*/", i + 2)
            end = n if end == -1 else end + 2
            advance_lines(i, end)
            i = end
            token_start = -1
            continue
        if ch == '"' or ch == "'":
            prefix = text[token_start:i] if token_start >= 0 else ""
            if ch == "'" and prefix and prefix[0].isdigit():
                # A digit separator inside a number (1'000'000).
                i += 1
                continue
            raw = ch == '"' and prefix.endswith("R") and prefix[:-1] in ("",) + WIDE_PREFIXES
            if raw:
                kind_prefix = prefix[:-1]
            elif prefix in WIDE_PREFIXES or prefix == "":
                kind_prefix = prefix
            else:
                # A user-defined literal suffix or an identifier glued to a
                # quote (a macro): the text is taken as narrow.
                kind_prefix = ""
            start = i
            if raw:
                open_paren = text.find("(", i + 1)
                if open_paren == -1:
                    break
                delim = ")" + text[i + 1:open_paren] + '"'
                close = text.find(delim, open_paren + 1)
                end = n if close == -1 else close + len(delim)
                body_start, body_end = open_paren + 1, (n if close == -1 else close)
            else:
                j = i + 1
                while j < n and text[j] != ch and text[j] != "\n":
                    if text[j] == "\\" and j + 1 < n:
                        j += 2 if text[j + 1] != "\r" else 3
                        continue
                    j += 1
                end = min(j + 1, n)
                body_start, body_end = i + 1, j
            if kind_prefix not in WIDE_PREFIXES:
                for k in range(body_start, body_end):
                    if ord(text[k]) >= 0x80:
                        bad_line = line + text.count("\n", start, k)
                        bad_line_start = text.rfind("\n", 0, k) + 1
                        found.append((bad_line, k - bad_line_start + 1, "string" if ch == '"' else "char"))
                        break
            advance_lines(start, end)
            i = end
            token_start = -1
            continue
        if _is_ident(ch):
            if token_start < 0:
                token_start = i
        else:
            token_start = -1
        if ch == "\n":
            line += 1
        i += 1
    return found


def check_file(path):
    """(line, column, kind) findings of one file; an unreadable file raises OSError."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        # A byte that is not UTF-8 is still not ASCII: Latin-1 keeps one
        # character per byte so lines and columns stay right.
        text = data.decode("latin-1")
    return find_narrow_non_ascii(text)


def source_files(root, paths):
    for path in paths:
        full = os.path.join(root, path)
        if os.path.isfile(full):
            yield full
            continue
        for folder, dirs, files in os.walk(full):
            dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS)
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(folder, name)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args(argv)
    root = os.path.normpath(args.root)
    paths = args.paths or [d for d in FOLDERS if os.path.isdir(os.path.join(root, d))]
    count = 0
    checked = 0
    for path in source_files(root, paths):
        checked += 1
        for line, column, kind in check_file(path):
            count += 1
            print("%s:%d:%d: non-ASCII byte in a narrow %s literal (write it as L\"...\" or a GBK \\x escape)"
                  % (os.path.relpath(path, root), line, column, kind))
    print("%d files checked, %d narrow literals with non-ASCII bytes" % (checked, count))
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
