#!/usr/bin/env python3
"""The library-loading check on small trees made for each case."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import system_libraries  # noqa: E402
from tree_cases import assert_cases  # noqa: E402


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
        ("program/client_main.cpp", 'LoadLibraryW(L"riched20.dll");', True),
    ]

    def test_cases(self):
        assert_cases(self, [([(path, "// a comment\n#include <windows.h>\nstatic void f()\n{\n    %s\n}\n" % code)],
                              (path, 5) if reported else None) for path, code, reported in self.CASES],
                     system_libraries.literal_loads)


if __name__ == "__main__":
    unittest.main()
