#!/usr/bin/env python3
"""The include check on small trees made for each case."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import layers  # noqa: E402
from tree_cases import assert_cases  # noqa: E402


class LayersTest(unittest.TestCase):
    CASES = [
        # (file, include, reported)
        ("shell/main_chat.cpp", "conversation/chat_dlg.h", True),
        ("shell/main_chat.cpp", "uikit/skin_dlg.h", False),
        ("conversation/chat_dlg.h", "shell/main_chat_hooks.h", False),
        ("engine/account.cpp", "uikit/skin_dlg.h", True),
        ("foundation/log.cpp", "engine/account.h", True),
        ("uikit/skin_edit.cpp", "engine/account.h", True),
        ("uikit/system_tray.h", "engine/window_messages.h", True),
        ("uikit/skin_edit.cpp", "foundation/charset.h", False),
        ("smiley/ctrl.h", "classlib/com/com_object.h", False),
        ("smiley/ctrl.h", "classlib/wnd.h", True),
        ("launcher/main.cpp", "shell/url_command.h", True),
        ("shell/tests/app/e2e.cpp", "conversation/chat_dlg.h", False),
        ("shell/main_dlg.cpp", "gtest/gtest.h", False),
        ("shell/program/client_main.cpp", "conversation/shell_hooks.h", True),
        ("program/client_main.cpp", "conversation/shell_hooks.h", False),
        ("program/client_main.cpp", "shell/vantri_client_app.h", False),
        ("conversation/shell_hooks.cpp", "program/client_main.h", True),
    ]

    def test_cases(self):
        assert_cases(self, [([(path, '// a comment\n#include <windows.h>\n#include "%s"\n' % target)],
                              (path, 3) if reported else None) for path, target, reported in self.CASES],
                     layers.wrong_includes)


class ForwardDeclarationTest(unittest.TestCase):
    # Definitions each case's tree holds: (file, text).
    DEFINED = [
        ("conversation/chat_dlg.h", "class CChat : public CSkinDialog, public ChatView\n{\npublic:\n};\n"),
        ("shell/main_dlg.h", "class CMAINDlg : public CSkinDialog {\n};\n"),
        ("classlib/wnd.h", "class CWnd\n{\n};\n"),
        ("engine/account.h", "struct Account {\n    int status;\n};\n"),
        ("engine/jid.h", "struct JidParts;\nstruct JidParts* JidParse(const char* text);\n"),
    ]
    CASES = [
        # (file, declaration, reported)
        ("engine/client_context.h", "class CChat;", True),
        ("engine/reconnect.h", "class CMAINDlg;", True),
        ("shell/waiting_messages.h", "class CChat;", True),
        ("uikit/notifier.h", "  struct CMAINDlg;", True),
        ("conversation/chat_side.h", "class CMAINDlg;", False),
        ("shell/popup_menu.h", "class CWnd;", False),
        ("shell/own_account.h", "struct Account;", False),
        ("engine/transfer_registry.h", "struct TransferOwner;", False),
        ("foundation/strings.h", "class TiXmlElement;", False),
        ("engine/tests/fake_chat.h", "class CChat;", False),
        ("engine/client_context.h", "// class CChat;", False),
        ("engine/jid_use.h", "struct JidParts;", False),
    ]

    def test_cases(self):
        assert_cases(self, [(self.DEFINED + [(path, "#include <windows.h>\n%s\n" % declaration)],
                              (path, 2) if reported else None) for path, declaration, reported in self.CASES],
                     layers.wrong_declarations)


if __name__ == "__main__":
    unittest.main()
