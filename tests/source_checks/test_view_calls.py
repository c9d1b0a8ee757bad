#!/usr/bin/env python3
"""The view check on small trees made for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import view_calls  # noqa: E402
from tree_cases import assert_cases  # noqa: E402

# The engine and configuration headers every case's tree holds.
HEADERS = [
    ("engine/roster_store.h", "struct RosterContact;\n"
                              "// Finds a contact.\n"
                              "RosterContact* RosterFindByJid(const char* jid);\n"
                              "extern RosterStore MainRosterStore;\n"),
    ("engine/client_context.h", "extern ClientContext* g_clientContext;\n"
                                "extern void (*g_sessionIdReplacing)(void);\n"
                                "wchar_t* GetSkinPath(const wchar_t* name);\n"
                                "struct ClientContext {\n    void Reset(int how);\n};\n"),
    ("engine/stanza_builders.h", "int\tXMPPSendShake(const char* own, const char* peer);\n"
                                 "static inline const char* StanzaKind(int kind) { return \"\"; }\n"),
    ("engine/stanza_records.h", "void MessageRecordFree(MessageRecord* record);\n"),
    ("foundation/client_config.h", "extern ClientConfig g_clientConfig;\nint ClientConfigLoad(void);\n"),
    ("conversation/chat_dlg.h", "class CChat : public CDialog {\npublic:\n    void Shake();\n};\n"),
]

METHOD = "void CChat::Shake()\n{\n%s\n}\n"


class ViewCallsTest(unittest.TestCase):
    CASES = [
        # (file, text, first finding's line or None)
        ("conversation/chat_side.cpp", METHOD % "    RosterFindByJid(jid_);", 3),
        ("conversation/chat_side.cpp", METHOD % "    ::RosterFindByJid(jid_);", 3),
        ("conversation/chat_side.cpp", METHOD % "    XMPPSendShake (a, b);", 3),
        ("conversation/chat_side.cpp", METHOD % "    StanzaKind(1);", 3),
        ("conversation/chat_side.cpp", METHOD % "    if (g_clientConfig.enterSends) Send();", 3),
        ("conversation/chat_side.cpp", METHOD % "    bool up = g_clientContext->online;", 3),
        ("conversation/chat_side.cpp", METHOD % "    ClientConfigLoad();", 3),
        ("conversation/chat_side.cpp", METHOD % "    if (g_sessionIdReplacing) Send();", 3),
        ("conversation/chat_side.cpp", METHOD % "    ConversationOwnBareJid();", 3),
        ("conversation/chat_side.cpp", METHOD % "    HashFind(MainRosterStore.table, jid_);", 3),
        # A helper beside the methods is in the window's file all the same.
        ("conversation/chat_side.cpp", "static void Look() { RosterFindByJid(\"x\"); }\n" + METHOD % "", 1),
        ("conversation/chat_side.cpp", '#include "engine/roster_store.h"\n' + METHOD % "", 1),
        ("conversation/chat_side.cpp", '#include "foundation/client_config.h"\n' + METHOD % "", 1),
        # What a view may do.
        ("conversation/chat_side.cpp", '#include "engine/stanza_records.h"\n' + METHOD % "", None),
        ("conversation/chat_side.cpp", METHOD % "    session_.FindContact(jid_);", None),
        ("conversation/chat_side.cpp", METHOD % "    engine->RosterFindByJid(jid_);", None),
        ("conversation/chat_side.cpp", METHOD % "    GetSkinPath(L\"a.png\");", None),
        ("conversation/chat_side.cpp", METHOD % "    // RosterFindByJid(jid_) stays the session's", None),
        ("conversation/chat_side.cpp", METHOD % "    Log(\"RosterFindByJid(x) failed\");", None),
        ("conversation/chat_side.cpp", METHOD % "    record.Reset(1);", None),
        ("conversation/chat_side.cpp", METHOD % "    int MainRosterStoreSize = 0;", None),
        # The types in a declaration are no names of the engine's.
        ("conversation/chat_side.cpp", METHOD % "    void (CChat::*apply)() = NULL; int n = 0;", None),
        # Files that define no method of the view are no view's.
        ("conversation/chat_session.cpp", "void ChatSession::Look()\n{\n    RosterFindByJid(jid_);\n}\n", None),
        ("conversation/chat_side.cpp", "void CChat::Shake();\nstatic void Look() { RosterFindByJid(\"x\"); }\n",
         None),
        ("engine/tests/chat_fake.cpp", METHOD % "    RosterFindByJid(jid_);", None),
    ]

    def test_cases(self):
        assert_cases(self, [(HEADERS + [(path, text)], (path, line) if line else None)
                            for path, text, line in self.CASES],
                     view_calls.findings)

    def test_the_header_of_the_view_is_checked(self):
        header = ("conversation/chat_dlg.h",
                  "class CChat : public CDialog {\n    bool Up() { return g_clientContext != 0; }\n};\n")
        assert_cases(self, [(HEADERS[:-1] + [header], header[:1] + (2,))], view_calls.findings)


class CountTest(unittest.TestCase):
    def test_methods_and_those_that_reach_the_engine(self):
        files = HEADERS[:-1] + [
            ("conversation/chat_dlg.h", "class CChat : public CDialog {\npublic:\n"
                                        "    int Plain() const { return 1; }\n"
                                        "    bool Up() { return g_clientContext != 0; }\n"
                                        "    void Shake();\n    void Draw();\n};\n"),
            ("conversation/chat_a.cpp", METHOD % "    XMPPSendShake(a, b);" +
             "void CChat::Draw()\n{\n    Invalidate();\n}\n"),
        ]
        with tempfile.TemporaryDirectory() as root:
            for path, text in files:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "a") as f:
                    f.write(text)
            defined, reaching = view_calls.count(root, "CChat")
        self.assertEqual(4, defined)
        self.assertEqual(["Shake", "Up"], sorted(reaching))


if __name__ == "__main__":
    unittest.main()
