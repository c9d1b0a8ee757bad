// Shared pieces of the chat-window tests: the engine as at start-up for
// alice@example.com with a fresh message log, OLE and the real Blinkface.dll,
// contacts in the store, chat windows opened as the main window opens them,
// and readers of rich edits and stanzas.
#ifndef VT_CONVERSATION_TESTS_CHAT_SUPPORT_H
#define VT_CONVERSATION_TESTS_CHAT_SUPPORT_H

#include <string>

#include "conversation/chat_dlg.h"
#include "conversation/tests/conversation_test_support.h"
#include "engine/tests/stanza_test_support.h"

struct RosterContact;

// The fixture: a line to a loopback peer (the account is set up anew with
// it) and a fresh message log.
class ChatTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    WireCapture* wire_ = NULL;
};

// The fixture with bob@example.com online and his chat window open (hidden).
class ChatWithBobTest : public ChatTest {
protected:
    void SetUp() override;
    void TearDown() override;
    RosterContact* bob_ = NULL;
    CChat* chat_ = NULL;
};

// The store's contact of jid, made when missing, with name, state and the
// resource of its last presence (all copied).
RosterContact* AddTestContact(const char* jid, const char* name, int state, const char* resource);
// A one-to-one or room window created (hidden) as OpenChat creates it.
CChat* OpenTestChat(const char* jid, const char* name, BOOL isRoom);

// Text typed as WM_CHAR messages.
void TypeInto(CRichEditCtrl& edit, const wchar_t* text);
std::wstring Text(CRichEditCtrl& edit);
// ObjectCount and ObjectPositionAt: conversation_test_support.h.
// The child's rectangle in the dialog's client coordinates.
CRect ChildRect(CWnd* dialog, int id);
// Value of the first attribute name="..." in text ("" when none).
std::string Attribute(const std::string& text, const char* name);
int Count(const std::string& text, const char* what);
// A heap text's content, freed ("" for NULL).
std::string Take(char* text);
// The text column (as GBK) of the newest messagelog row.
std::string LastLogText();
// Pixels of the window's client rectangle r, as the screen shows them, that
// stand out from the left end of their own row (strokes of a caption or a
// line of text), leaving out 4 pixels at each edge.
int InkPixels(CWnd* window, const RECT& r);

#endif
