// Shared pieces of the chat-window tests (see chat_test_support.h).
#include "conversation/tests/chat/chat_test_support.h"

#include <stdlib.h>

#include <sqlite3.h>

#include "engine/account.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "foundation/client_config.h"
#include "tests/support/screen_capture.h"

// Runs before every chat test, in this order: the wire capture first, then OLE, then the message
// log is closed, its file deleted and the account's user data reopened. The client ends up offline
// with Enter sending; tests that send set online themselves.
void ChatTest::SetUp()
{
    wire_ = new WireCapture(); // sets the account up anew
    ASSERT_TRUE(wire_->connected());
    ClientContext* context = g_clientContext;
    ASSERT_EQ(S_OK, OleInitialize(NULL));
    EnsureBlinkfaceRegistered();
    // A fresh message log for every test.
    MessageLogClose(&context->account->messageDb);
    char* data = AccountUserDir(context->account->jid, "data");
    ASSERT_NE(nullptr, data);
    std::string file = std::string(data) + "\\messagelog.db";
    // The result is not checked, so a log file that does not exist yet leaves the setup going.
    DeleteFileA(file.c_str());
    ASSERT_EQ(0, AccountOpenUserData(context->account));
    free(data);
    context->online = false;
    g_clientConfig.enterSends = true;
    g_clientConfig.cleanSession = false;
}

// Pumps the queue first, so anything still pending is handled while the wire capture and OLE still
// exist.
void ChatTest::TearDown()
{
    PumpFor(0);
    delete wire_;
    wire_ = NULL;
    OleUninitialize();
}

void ChatWithBobTest::SetUp()
{
    ChatTest::SetUp();
    bob_ = AddTestContact("bob@example.com", "Bob", ACCOUNT_STATUS_ONLINE, "VantriClient");
    chat_ = OpenTestChat("bob@example.com", "Bob", FALSE);
    ASSERT_NE(nullptr, chat_);
}

void ChatWithBobTest::TearDown()
{
    // The chat goes before the base teardown, which deletes the wire capture and uninitialises
    // OLE.
    delete chat_;
    chat_ = NULL;
    ChatTest::TearDown();
}

// Reuses the roster contact with this jid, or creates and adds one. Either way name, resource and
// state are overwritten, so a second call with the same jid updates the contact instead of adding
// another. Returns NULL only when RosterAddUser fails.
RosterContact* AddTestContact(const char* jid, const char* name, int state, const char* resource)
{
    RosterContact* contact = RosterFindByJid(jid);
    if (contact == NULL) {
        contact = RosterNewContact();
        contact->jid = _strdup(jid);
        if (RosterAddUser(contact) != 0)
            return NULL;
    }
    free(contact->name);
    contact->name = name != NULL ? _strdup(name) : NULL;
    free(contact->resource);
    contact->resource = resource != NULL ? _strdup(resource) : NULL;
    contact->state = state;
    return contact;
}

// On a failed CreateChat the object is deleted and NULL returned; otherwise the caller owns the
// chat and deletes it.
CChat* OpenTestChat(const char* jid, const char* name, BOOL isRoom)
{
    CChat* chat = new CChat();
    ChatPeerSpec peer = {jid, name, NULL, isRoom != FALSE, NULL};
    if (!chat->CreateChat(peer)) {
        delete chat;
        return NULL;
    }
    return chat;
}

// Sends one WM_CHAR per character, so the text goes through the control's own typing path; typed
// face codes come out as objects.
void TypeInto(CRichEditCtrl& edit, const wchar_t* text)
{
    edit.SetFocus();
    for (const wchar_t* p = text; *p != 0; p++)
        edit.SendMessage(WM_CHAR, *p, 1);
}

std::wstring Text(CRichEditCtrl& edit)
{
    return std::wstring(edit.GetWindowText().GetString());
}

// Maps the child's screen rectangle into the dialog's client coordinates. An unknown id gives an
// empty rectangle at 0,0.
CRect ChildRect(CWnd* dialog, int id)
{
    HWND child = ::GetDlgItem(dialog->m_hWnd, id);
    RECT r = {0, 0, 0, 0};
    if (child != NULL) {
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(NULL, dialog->m_hWnd, (LPPOINT)&r, 2);
    }
    return CRect(r);
}

std::string Attribute(const std::string& text, const char* name)
{
    // The leading space keeps a longer name from matching: for "id" the key is ` id="`, which does
    // not match inside `sendid="`.
    std::string key = std::string(" ") + name + "=\"";
    size_t at = text.find(key);
    if (at == std::string::npos)
        return "";
    at += key.size();
    size_t end = text.find('"', at);
    return end == std::string::npos ? "" : text.substr(at, end - at);
}

int Count(const std::string& text, const char* what)
{
    int count = 0;
    // Each search restarts one byte past the last match, so overlaps count: "aaa" holds "aa"
    // twice.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

std::string Take(char* text)
{
    std::string value = text != NULL ? text : "";
    free(text);
    return value;
}

static int ReadFirst(void* out, int columns, char** values, char**)
{
    if (columns > 0 && values[0] != NULL)
        *(std::string*)out = values[0];
    return 0;
}

std::string LastLogText()
{
    std::string utf8;
    sqlite3* db = g_clientContext->account->messageDb.db;
    if (db == NULL)
        return "";
    // The highest rowid is the last logged message. Its UTF-8 text is turned into GBK for
    // comparison with Gbk(...).
    sqlite3_exec(db, "SELECT txml FROM messagelog ORDER BY rowid DESC LIMIT 1", ReadFirst, &utf8, NULL);
    return Utf8ToGbk(utf8);
}

// Pixels of the window's client rectangle r that stand out from the left
// end of their own row (a caption's strokes; a bare gradient button has
// none). The border and corners are left out.
int InkPixels(CWnd* window, const RECT& r)
{
    HDC dc = ::GetDC(window->m_hWnd);
    CapturedPixels shot = CaptureDc(dc, r);
    ::ReleaseDC(window->m_hWnd, dc);
    auto light = [&](int x, int y) {
        DWORD p = shot.At(x, y);
        // Brightness is the sum of the three channels, from 0 to 765.
        return (int)((p >> 16) & 255) + (int)((p >> 8) & 255) + (int)(p & 255);
    };
    int ink = 0;
    // Each pixel is compared with its own row's pixel at x=3, which cancels a gradient that
    // changes from row to row. For example, a stroke summing 300 on a row whose edge sums 600
    // differs by 300, which is over 150, so it counts.
    for (int y = 4; y < shot.height - 4; y++) {
        int edge = light(3, y);
        for (int x = 5; x < shot.width - 5; x++)
            if (abs(light(x, y) - edge) > 150)
                ink++;
    }
    return ink;
}
