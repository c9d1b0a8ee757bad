"""The product sources that the source checks read, and how a check reports.

Product code is every C and C++ source below the product folders except the
tests, benchmarks and galleries beside it (they may assemble a whole client
or load what they like). Each check walks the tree through product_sources
and ends through report.
"""
import os
import re

# The product folders, the composition root among them.
FOLDERS = ("foundation", "engine", "docformat", "classlib", "uikit", "shell", "conversation", "program", "smiley",
           "launcher")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inl)$")
NOT_PRODUCT = {"tests", "bench"}


def product_sources(root, folders=FOLDERS):
    """Yields (folder, path) for each product source below root's folders, in name order."""
    for folder in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
            dirnames[:] = sorted(d for d in dirnames if d not in NOT_PRODUCT and not d.endswith("gallery"))
            for name in sorted(filenames):
                if SOURCE.search(name):
                    yield folder, os.path.join(dirpath, name)


def report(name, findings, failure, success):
    """Prints each finding (a line of text), then "name: " and failure (its {count} filled
    in) when there was one, else "name: " and success. Returns the exit status: 1 or 0."""
    count = 0
    for line in findings:
        print(line)
        count += 1
    if count:
        print(f"{name}: " + failure.format(count=count))
        return 1
    print(f"{name}: {success}")
    return 0
