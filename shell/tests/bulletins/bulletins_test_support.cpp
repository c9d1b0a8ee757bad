/*
 * Provides the common setup of the bulletin tests: a client context, globals and application
 * object made once per process, and, on each reset, a new temporary folder with the account's
 * message database opened in it. Rows are written through the engine's insert functions after
 * UTF-8 literals are converted to GBK, and read back with plain SQL or from list-view cells.
 * Browser calls are diverted into a list that each reset empties. BulletinsTestReset must run
 * before any other helper, because TestDatabase dereferences the context it creates.
 */
#include "shell/tests/bulletins/bulletins_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/foundation.h"
#include "shell/vantri_client_app.h"
#include "uikit/browser_link.h"

static std::string g_folder;
static std::vector<std::wstring> g_opened;

// Stands in for the browser: it records each address exactly as handed over instead of opening it.
static INT_PTR RecordOpen(LPCWSTR url)
{
    g_opened.push_back(url);
    return 42;
}

std::string G(const char* utf8)
{
    // A NULL result from the conversion becomes an empty string. The duplicate is released with
    // free.
    char* gbk = CString::FromUtf8(utf8).DupGbk();
    std::string out = gbk != NULL ? gbk : "";
    free(gbk);
    return out;
}

void BulletinsTestReset()
{
    // The context, globals and application object are made on the first call only and kept for
    // every later test in the process.
    static bool started = false;
    static CVantriClientApp* app = NULL;
    if (!started) {
        started = true;
        SysInit();
        g_clientContext = new ClientContext();
        InitGlobals();
        app = new CVantriClientApp();
        Account* account = g_clientContext->account;
        account->jid = StrDup(BULLETIN_TEST_JID);
        account->jidParts = JidParse(BULLETIN_TEST_JID);
        account->password = StrDup("pw");
    }
    (void)app;
    // The counter gives every reset its own folder, for example "vantri_bulletins_1234_3" under
    // the temp path for the third reset in process 1234.
    static int counter = 0;
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    g_folder = std::string(base) + "vantri_bulletins_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++counter);
    CreateDirectoryA(g_folder.c_str(), NULL);
    // Wine reuses process ids: a folder of an earlier run may still hold a database.
    DeleteFileA((g_folder + "\\messagelog.db").c_str());
    // The previous database is closed before a new one opens in the same account slot. A failing
    // ASSERT here returns from this function only, so the caller's test goes on.
    MessageLogClose(TestDatabase());
    ASSERT_EQ(0, MessageLogOpen(g_folder.c_str(), TestDatabase()));
    g_opened.clear();
    SetBrowserOpenFunction(RecordOpen);
}

MessageLogDb* TestDatabase() { return &g_clientContext->account->messageDb; }
std::string BulletinsTestFolder() { return g_folder; }

// Keeps NULL distinct from an empty string. The converted text is passed only when the caller gave
// a value, so a NULL subject or body reaches the database as NULL.
static const char* Or(const std::string& s, const char* original) { return original != NULL ? s.c_str() : NULL; }

void PutBulletin(const char* sno, const char* subject, const char* sendTime, const char* content, int ttime,
                 const char* type, const char* url, const char* from)
{
    std::string s = G(subject ? subject : ""), t = G(sendTime ? sendTime : ""), c = G(content ? content : ""),
                f = G(from ? from : "");
    ASSERT_EQ(MESSAGE_DB_OK, BulletinInsert(TestDatabase(), sno, Or(f, from), Or(t, sendTime), Or(s, subject),
                                            Or(c, content), url, type, ttime));
}

void PutHeadline(const char* sno, const char* subtype, const char* content, int ttime, const char* param1,
                 const char* mbtype, const char* msgid)
{
    std::string c = G(content ? content : "");
    ASSERT_EQ(MESSAGE_DB_OK, HeadlineInsert(TestDatabase(), sno, "server", subtype, mbtype, msgid, Or(c, content),
                                            param1, ttime));
}

static int CollectFirst(void* out, int columns, char** values, char**)
{
    if (columns > 0)
        static_cast<std::vector<std::string>*>(out)->push_back(values[0] != NULL ? values[0] : "(null)");
    return 0;
}

std::vector<std::string> Snos(const char* table)
{
    std::vector<std::string> out;
    // The table name is pasted into the SQL text, so only fixed table names are passed in.
    std::string sql = std::string("select sno from ") + table;
    sqlite3_exec(TestDatabase()->db, sql.c_str(), CollectFirst, &out, NULL);
    std::sort(out.begin(), out.end());
    return out;
}

CString Cell(HWND list, int row, int column)
{
    wchar_t text[512] = {0};
    // Text past 511 characters is cut off.
    ListView_GetItemText(list, row, column, text, 512);
    return CString(text);
}

std::vector<std::wstring>& OpenedAddresses() { return g_opened; }

struct FindRequest {
    const wchar_t* title;
    HWND found;
};

static BOOL CALLBACK FindTitled(HWND window, LPARAM param)
{
    FindRequest* request = (FindRequest*)param;
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t text[256] = {0};
    ::GetWindowTextW(window, text, 256);
    // Only a visible window of this process whose title matches exactly is taken. Returning FALSE
    // stops the enumeration at the first match.
    if (process == GetCurrentProcessId() && ::IsWindowVisible(window) && wcscmp(text, request->title) == 0) {
        request->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindOwnWindow(const wchar_t* title)
{
    FindRequest request = {title, NULL};
    ::EnumWindows(FindTitled, (LPARAM)&request);
    return request.found;
}

void PrintTo(const CString& text, std::ostream* out)
{
    // A NULL conversion result prints as empty quotes.
    char* utf8 = text.DupUtf8();
    *out << '"' << (utf8 != NULL ? utf8 : "") << '"';
    free(utf8);
}
