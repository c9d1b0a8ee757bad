#!/usr/bin/env python3
"""The library-loading check on small trees made for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import system_libraries  # noqa: E402


class SystemLibrariesTest(unittest.TestCase):
    CASES = [
        # (file, code, reported)
        ("classlib/rich_edit.cpp", '::LoadLibraryW(L"riched20.dll");', True),
        ("engine/xml_dom.cpp", 'LoadLibraryW(L"msxml3.dll");', True),
        ("smiley/gdiplus.cpp", 'HMODULE m = LoadLibraryExW( L"gdiplus.dll", NULL, 0);', True),
        ("uikit/x.cpp", 'LoadLibraryA("x.dll");', True),
        ("uikit/x.cpp", 'SystemLibraryLoad(L"riched20.dll");', False),
        ("uikit/x.cpp", "LoadLibraryExW(path, NULL, LOAD_LIBRARY_AS_DATAFILE);", False),
        ("uikit/x.cpp", '// LoadLibraryW(L"riched20.dll") was here', False),
        ("uikit/x.cpp", '/* LoadLibraryW(L"a.dll") */ int a;', False),
        ("uikit/tests/x_test.cpp", 'LoadLibraryW(L"riched20.dll");', False),
        ("tests/support/x.cpp", 'LoadLibraryW(L"riched20.dll");', False),
    ]

    def test_cases(self):
        for path, code, reported in self.CASES:
            with self.subTest(path=path, code=code), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write("// a comment\n#include <windows.h>\nstatic void f()\n{\n    %s\n}\n" % code)
                found = list(system_libraries.literal_loads(root))
                self.assertEqual(reported, bool(found), found)
                if found:
                    self.assertEqual((path, 5), found[0])


if __name__ == "__main__":
    unittest.main()
