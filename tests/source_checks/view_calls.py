#!/usr/bin/env python3
"""Fails when a view class reaches the engine, a store or the configuration
itself: a window lays out, paints and forwards, and what it triggers goes
through the controller below it (the chat window's ChatSession).

    python3 tests/source_checks/view_calls.py [ROOT]
    python3 tests/source_checks/view_calls.py --count CLASS [ROOT]

The files of a view are the product sources that define its class or one of
its methods. In them (static helpers included: a helper beside the methods
is a way around the rule, not out of it):
  - no #include of an engine header or of the configuration, except the
    headers that only name types, window messages and the UI hook points
    (TYPE_HEADERS);
  - no call of a function and no use of a global that an engine header or
    the configuration's header declares (found in the headers themselves,
    so that a new engine function is covered without a list to keep), nor
    of the few helpers above the engine that only read the account or write
    its files (WRAPPERS).
Comments and string literals are left out. Prints "file:line: <class> ..."
for each finding and exits 1; exits 0 when none.

--count CLASS prints how many methods of CLASS the tree defines (out of the
class and inline in it) and how many of them call the engine, a store or the
configuration as above, each such method named: the measure kept in the
closing notes, counted the same way before and after a change.
"""
import os
import re
import sys

from product_tree import product_sources, report

# The view classes checked, and the folder that holds each.
VIEWS = {"CChat": "conversation"}
# Headers whose declarations are the engine's, the stores' and the configuration's.
NAME_FOLDERS = ("engine",)
NAME_HEADERS = ("foundation/client_config.h",)
# Engine headers a view may include: records, window messages, hook points.
TYPE_HEADERS = {"engine/engine_ui.h", "engine/stanza_records.h", "engine/window_messages.h"}
# Helpers outside the engine that stand for it: the own account's jid and
# the per-account font file.
WRAPPERS = {"ConversationOwnBareJid", "SaveFontSettings", "LoadFontSettings"}
# Engine declarations a view may use: where the skin's pictures are.
UI_NAMES = {"GetSkinPath"}
KEYWORDS = {"if", "while", "for", "switch", "return", "sizeof", "operator", "defined", "decltype", "alignof",
            "static_assert", "catch", "void", "int", "char", "bool", "long", "short", "unsigned", "signed", "float",
            "double", "const", "volatile", "extern", "static", "inline"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# A declaration at the start of a line: a return type, then the function's name and "(".
FUNCTION = re.compile(r"^(?!typedef\b|using\b|return\b|#)(?:[A-Za-z_][\w:<>,]*[\s\*&]+)+\**&?([A-Za-z_]\w*)\s*\(")
# "extern Type name;" or "extern Type name[SIZE];".
GLOBAL = re.compile(r"^extern\s+[^;(]*?([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*;")
# "extern Result (*name)(Parameters);": a global function pointer.
GLOBAL_POINTER = re.compile(r"^extern\s+[^;(]*\(\s*\*\s*([A-Za-z_]\w*)\s*\)\s*\(")


def strip(text):
    """The text with comments and string and character literals blanked out,
    line breaks kept (so line numbers hold)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def forbidden_names(root):
    """Maps each function or global the engine's and the configuration's
    headers declare (and the wrappers) to (where it is declared, whether it
    is a global)."""
    headers = []
    for folder in NAME_FOLDERS:
        headers += [p for f, p in product_sources(root, (folder,)) if p.endswith(".h")]
    headers += [os.path.join(root, h) for h in NAME_HEADERS if os.path.exists(os.path.join(root, h))]
    names = {}
    for path in headers:
        for line in strip(read(path)).splitlines():
            for pattern, is_global in ((GLOBAL_POINTER, True), (FUNCTION, False), (GLOBAL, True)):
                m = pattern.match(line)
                if m and m.group(1) not in KEYWORDS:
                    names.setdefault(m.group(1), (os.path.relpath(path, root), is_global))
                    break
    for name in WRAPPERS:
        names.setdefault(name, ("a wrapper of the account", False))
    for name in UI_NAMES:
        names.pop(name, None)
    return names


def definitions(cls):
    """The patterns of a definition of cls and of a method of cls."""
    return (re.compile(r"^\s*class\s+%s\b[^;]*$" % cls, re.M),
            re.compile(r"^(?:[^\s#/][^;{}()]*?[\s\*&])?%s::(~?\w+)\s*\(" % cls, re.M))


def view_files(root, cls, folder):
    """Yields (path, stripped text) of each product source in folder that
    defines cls or one of its methods."""
    klass, method = definitions(cls)
    for _, path in product_sources(root, (folder,)):
        text = strip(read(path))
        if klass.search(text) or any(body_span(text, m.end()) for m in method.finditer(text)):
            yield path, text


def body_span(text, after_paren):
    """(start, end) of the body of the function whose parameter list opens just
    before after_paren, or None when it is only declared (a ";" comes first)."""
    depth, i, n = 1, after_paren, len(text)
    while i < n and depth:
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        i += 1
    while i < n and text[i] not in "{;":
        i += 1
    if i >= n or text[i] == ";":
        return None
    start, depth = i, 0
    while i < n:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
        if depth == 0:
            break
    return start, i


def uses(text, names):
    """Yields (offset, name) of each forbidden name used in text: a call of a
    function, or any use of a global."""
    for m in re.finditer(r"(?<![\w.>])(?:::)?([A-Za-z_]\w*)\s*(\()?", text):
        name = m.group(1)
        if name in names and (m.group(2) or names[name][1]):
            yield m.start(1), name


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def findings(root):
    """Yields (path, line, message) for each engine, store or configuration
    reach of a view's files."""
    names = forbidden_names(root)
    for cls, folder in sorted(VIEWS.items()):
        for path, text in view_files(root, cls, folder):
            rel = os.path.relpath(path, root)
            raw = read(path).splitlines()
            for number, line in enumerate(raw, 1):
                m = INCLUDE.match(line)
                if m and (m.group(1).split("/")[0] in NAME_FOLDERS or m.group(1) in NAME_HEADERS) \
                        and m.group(1) not in TYPE_HEADERS:
                    yield rel, number, f"{cls} may not include {m.group(1)}"
            for offset, name in uses(text, names):
                yield rel, line_of(text, offset), f"{cls} may not use {name} ({names[name][0]})"


def count(root, cls):
    """(methods defined, [names of those that reach the engine, a store or the
    configuration]) for cls in every product folder."""
    names = forbidden_names(root)
    klass, method = definitions(cls)
    defined, reaching = 0, []
    for _, path in product_sources(root):
        text = strip(read(path))
        for m in method.finditer(text):
            span = body_span(text, m.end())
            if span:
                defined += 1
                if any(True for _ in uses(text[span[0]:span[1]], names)):
                    reaching.append(m.group(1))
        for k in klass.finditer(text):
            span = class_span(text, k.start())
            if span:
                inline = inline_methods(text[span[0]:span[1]])
                defined += len(inline)
                reaching += [n for n, body in inline if any(True for _ in uses(body, names))]
    return defined, reaching


def class_span(text, start):
    """(start, end) of the body of the class whose head starts at start."""
    i = text.find("{", start)
    semi = text.find(";", start)
    if i < 0 or 0 <= semi < i:
        return None
    depth, j = 0, i
    while j < len(text):
        depth += {"{": 1, "}": -1}.get(text[j], 0)
        j += 1
        if depth == 0:
            break
    return i + 1, j - 1


def inline_methods(body):
    """(name, body) of each method defined inside a class body (its top level)."""
    found, depth, i = [], 0, 0
    head = re.compile(r"(~?[A-Za-z_]\w*)\s*\(")
    while i < len(body):
        c = body[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0:
            m = head.match(body, i)
            if m and (i == 0 or not (body[i - 1].isalnum() or body[i - 1] == "_")) and m.group(1) not in KEYWORDS:
                span = body_span(body, m.end())
                statement_end = body.find(";", m.end())
                if span and (statement_end < 0 or span[0] < statement_end):
                    found.append((m.group(1), body[span[0]:span[1]]))
                    i = span[1]
                    continue
                i = m.end()
                continue
        i += 1
    return found


def main(argv):
    args = argv[1:]
    if args[:1] == ["--count"]:
        cls = args[1]
        root = args[2] if len(args) > 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
        defined, reaching = count(root, cls)
        print(f"{cls}: {defined} methods defined, {len(reaching)} call the engine, a store or the configuration")
        for name in reaching:
            print(f"  {name}")
        return 0
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    lines = (f"{path}:{number}: {message}" for path, number, message in findings(root))
    return report("view_calls", lines, "{count} reach(es) of the engine, a store or the configuration from a view",
                  "no view reaches the engine, a store or the configuration")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
