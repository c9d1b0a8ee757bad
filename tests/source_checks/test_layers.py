#!/usr/bin/env python3
"""The include check on small trees made for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import layers  # noqa: E402


class LayersTest(unittest.TestCase):
    CASES = [
        # (file, include, reported)
        ("shell/main_chat.cpp", "conversation/chat_dlg.h", True),
        ("shell/main_chat.cpp", "uikit/skin_dlg.h", False),
        ("conversation/chat_dlg.h", "shell/main_chat_hooks.h", False),
        ("engine/account.cpp", "uikit/skin_dlg.h", True),
        ("foundation/log.cpp", "engine/account.h", True),
        ("uikit/skin_edit.cpp", "engine/account.h", False),
        ("smiley/ctrl.h", "classlib/com/com_object.h", False),
        ("smiley/ctrl.h", "classlib/wnd.h", True),
        ("launcher/main.cpp", "shell/url_command.h", True),
        ("shell/tests/app/e2e.cpp", "conversation/chat_dlg.h", False),
        ("shell/main_dlg.cpp", "gtest/gtest.h", False),
    ]

    def test_cases(self):
        for path, target, reported in self.CASES:
            with self.subTest(path=path, target=target), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(path)))
                with open(os.path.join(root, path), "w") as f:
                    f.write('// a comment\n#include <windows.h>\n#include "%s"\n' % target)
                found = list(layers.wrong_includes(root))
                self.assertEqual(reported, bool(found), found)
                if found:
                    self.assertEqual((path, 3), found[0][:2])


if __name__ == "__main__":
    unittest.main()
