"""The frame of the checks' own tests: each case is a small tree of files
made afresh, and what the check finds in it."""
import os
import tempfile


def assert_cases(test, cases, find):
    """cases: (files, first), files a list of (path, text) appended in order to
    a new tree, first the (path, line) of the first finding, or None where the
    check must find nothing. find(root) yields findings whose first two items
    are that path and line. Each case runs as a subtest of test."""
    for files, first in cases:
        with test.subTest(files=files), tempfile.TemporaryDirectory() as root:
            for path, text in files:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "a") as f:
                    f.write(text)
            found = list(find(root))
            test.assertEqual(first is not None, bool(found), found)
            if found:
                test.assertEqual(first, tuple(found[0][:2]))
