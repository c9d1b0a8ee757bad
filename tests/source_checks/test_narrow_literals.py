#!/usr/bin/env python3
"""The narrow-literal check on a table of small sources, on files with bytes
that are not UTF-8, and as a program (its output lines and exit code)."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import narrow_literals  # noqa: E402

# (name, source, findings as (line, column, kind)).
CASES = [
    ("narrow string", 'const char* s = "上线了";', [(1, 18, "string")]),
    ("ascii string", 'const char* s = "online";', []),
    ("wide string", 'const wchar_t* s = L"上线了";', []),
    ("u8, u and U strings", 'auto a = u8"上"; auto b = u"线"; auto c = U"了";', []),
    ("explicit GBK escapes", 'const char* s = "\\xc9\\xcf\\xcf\\xdf";', []),
    ("line comment", 'int x; // "上线了" said\nint y;', []),
    ("block comment", '/* "上线了"\n   更多 */ int x = 1;', []),
    ("comment markers inside a string", 'const char* s = "// not a comment"; const char* t = "中";',
     [(1, 54, "string")]),
    ("narrow char literal", "char c = '中';", [(1, 11, "char")]),
    ("wide char literal", "wchar_t c = L'中';", []),
    ("escaped quote keeps the string open", 'const char* s = "a\\"中";', [(1, 21, "string")]),
    ("escaped backslash ends before the quote", 'const char* s = "a\\\\"; const wchar_t* t = L"中";', []),
    ("quote as a char literal", "char q = '\"'; const wchar_t* t = L\"中\";", []),
    ("escaped apostrophe as a char literal", "char q = '\\''; const char* t = \"中\";", [(1, 33, "string")]),
    ("narrow raw string", 'const char* s = R"(中)";', [(1, 20, "string")]),
    ("wide raw string", 'const wchar_t* s = LR"(中)";', []),
    ("u8 raw string", 'auto s = u8R"(中)";', []),
    ("raw string with a delimiter and quotes inside", 'auto s = R"x(a ")" 中)x"; auto t = L"文";',
     [(1, 20, "string")]),
    ("raw string holding comment markers", 'auto s = R"(// /*)"; auto t = "中";', [(1, 32, "string")]),
    ("digit separators are no char literals", "int x = 1'000'000; const wchar_t* s = L\"中\";", []),
    ("digit separator before a narrow string", "int x = 0x1'F; const char* s = \"中\";",
     [(1, 33, "string")]),
    ("continued line comment", 'int x; // comment \\\n "中" still in it\nint y;', []),
    ("line numbers count every line", 'int a;\n/* one\n two */\nconst char* s =\n    "中";', [(5, 6, "string")]),
    ("a string over a line continuation", 'const char* s = "a\\\n中";', [(2, 1, "string")]),
    ("two findings on two lines", 'const char* a = "甲";\nconst char* b = "乙";',
     [(1, 18, "string"), (2, 18, "string")]),
    ("an identifier glued to a quote is narrow", 'FOO"中"', [(1, 5, "string")]),
    ("a UTF-8 char in an identifier run", "int x; char c = 'é';", [(1, 18, "char")]),
]


class FindNarrowNonAscii(unittest.TestCase):
    def test_cases(self):
        for name, source, expected in CASES:
            with self.subTest(name):
                self.assertEqual(expected, narrow_literals.find_narrow_non_ascii(source))

    def test_crlf_lines(self):
        source = 'int a; // x\r\nconst char* s = "中";\r\n'
        self.assertEqual([(2, 18, "string")], narrow_literals.find_narrow_non_ascii(source))


class Files(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name

    def tearDown(self):
        self.folder.cleanup()

    def write(self, relative, data):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_gbk_bytes_in_a_narrow_literal_are_found(self):
        path = self.write("shell/gbk.cpp", b'const char* s = "' + "上线".encode("gbk") + b'";\n')
        self.assertEqual([(1, 18, "string")], narrow_literals.check_file(path))

    def run_main(self, *paths):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = narrow_literals.main(["--root", self.root] + list(paths))
        return code, out.getvalue()

    def test_program_reports_file_line_and_column(self):
        self.write("shell/a.cpp", 'int x;\nconst char* s = "中";\n'.encode("utf-8"))
        self.write("shell/b.h", 'const wchar_t* s = L"中";\n'.encode("utf-8"))
        self.write("shell/notes.txt", '"中"'.encode("utf-8"))
        code, out = self.run_main()
        self.assertEqual(1, code)
        lines = out.splitlines()
        self.assertEqual(os.path.join("shell", "a.cpp") + ":2:18: non-ASCII byte in a narrow string literal"
                         " (write it as L\"...\" or a GBK \\x escape)", lines[0])
        self.assertEqual("2 files checked, 1 narrow literals with non-ASCII bytes", lines[-1])

    def test_tests_and_benchmarks_are_not_product_code(self):
        self.write("engine/tests/wire_test.cpp", 'const char* s = "中";\n'.encode("utf-8"))
        self.write("shell/bench/main_bench.cpp", 'const char* s = "中";\n'.encode("utf-8"))
        self.write("engine/clean.cpp", b"int x;\n")
        code, out = self.run_main()
        self.assertEqual(0, code, out)
        self.assertIn("1 files checked, 0 narrow literals", out)

    def test_named_paths_are_checked_as_given(self):
        self.write("engine/tests/wire_test.cpp", 'const char* s = "中";\n'.encode("utf-8"))
        code, out = self.run_main(os.path.join("engine", "tests", "wire_test.cpp"))
        self.assertEqual(1, code, out)


if __name__ == "__main__":
    unittest.main()
