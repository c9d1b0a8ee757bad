// Shared set-up of the inbound units' tests (see inbound_test_support.h).
#include "shell/tests/app/inbound_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "shell/tests/app/shell_test_support.h"

// Copies a text but keeps NULL as NULL, so records can carry missing fields.
static char* Dup(const char* text) { return text != NULL ? StrDup(text) : NULL; }

void InboundTestLogin()
{
    ShellTestContext();
    Account* account = g_clientContext->account;
    account->jid = StrDup(INBOUND_OWN_JID);
    account->jidParts = JidParse(INBOUND_OWN_JID);
    account->sessionId = StrDup(INBOUND_SESSION);
    account->status = ACCOUNT_STATUS_ONLINE;
    // Static across calls, so each login in the process gets a new folder, suffixed _1, then _2,
    // and so on.
    static int counter = 0;
    char base[MAX_PATH];
    // GetTempPathA returns the path with a trailing backslash, so the folder name is appended
    // without a separator.
    GetTempPathA(MAX_PATH, base);
    std::string folder =
        std::string(base) + "vantri_inbound_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    // The result is not needed: if the folder is left from an earlier run, the database in it is
    // deleted next.
    CreateDirectoryA(folder.c_str(), NULL);
    // Wine reuses process ids: a folder of an earlier run may still hold a database.
    DeleteFileA((folder + "\\messagelog.db").c_str());
    // Opens the database into the account. The ASSERT ends only this helper, so the caller goes
    // on.
    ASSERT_EQ(0, MessageLogOpen(folder.c_str(), &account->messageDb));
}

void InboundTestLogout()
{
    // Undoes the login field by field. It also clears the public address and port that reading an
    // own presence sets.
    Account* account = g_clientContext->account;
    MessageLogClose(&account->messageDb);
    free(account->jid);
    account->jid = NULL;
    JidPartsFree(account->jidParts);
    account->jidParts = NULL;
    free(account->sessionId);
    account->sessionId = NULL;
    free(account->publicAddress);
    account->publicAddress = NULL;
    account->publicPort = 0;
    account->status = ACCOUNT_STATUS_OFFLINE;
}

static std::string Encode(UINT codePage, const wchar_t* text)
{
    // With an input length of -1, the first call measures the bytes including the terminator. The
    // second call fills them, and the resize drops the terminator; for example, L"ab" measures 3
    // and returns 2 bytes.
    int length = WideCharToMultiByte(codePage, 0, text, -1, NULL, 0, NULL, NULL);
    std::string bytes((size_t)length, '\0');
    WideCharToMultiByte(codePage, 0, text, -1, &bytes[0], length, NULL, NULL);
    bytes.resize((size_t)length - 1);
    return bytes;
}

// Code page 936 is the encoding the header calls GBK.
std::string InboundTestGbk(const wchar_t* text) { return Encode(936, text); }
std::string InboundTestUtf8(const wchar_t* text) { return Encode(CP_UTF8, text); }

void InboundTestAddUser(const char* jid, const wchar_t* name)
{
    ShellTestContext();
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = StrDup(InboundTestGbk(name).c_str());
    RosterAddUser(contact);
}

// Called by sqlite3_exec once per row. It appends the row's columns as text, writing "<null>" for
// NULL, and returns 0 so the query continues.
static int CollectRow(void* userData, int columns, char** values, char**)
{
    auto* rows = static_cast<std::vector<std::vector<std::string>>*>(userData);
    rows->emplace_back();
    for (int i = 0; i < columns; i++)
        rows->back().push_back(values[i] != NULL ? values[i] : "<null>");
    return 0;
}

std::vector<std::vector<std::string>> InboundTestRows(const char* sql)
{
    std::vector<std::vector<std::string>> rows;
    // EXPECT rather than ASSERT: a failing query is recorded, and the rows collected so far are
    // still returned.
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(g_clientContext->account->messageDb.db, sql, CollectRow, &rows, NULL)) << sql;
    return rows;
}

MessageRecord* InboundTestMessage(const char* from, const char* body, const char* action)
{
    // calloc zeroes every other field, so pointers start null and numbers zero; tests set what
    // they need afterwards.
    MessageRecord* record = (MessageRecord*)calloc(1, sizeof(MessageRecord));
    record->from = Dup(from);
    record->body = Dup(body);
    record->actionType = Dup(action);
    return record;
}

PresenceRecord* InboundTestPresence(const char* from, const char* type, const char* show, const char* status)
{
    // Zeroed like the message record, so the address, login, namespace and member fields start
    // empty until a test sets them.
    PresenceRecord* record = (PresenceRecord*)calloc(1, sizeof(PresenceRecord));
    record->from = Dup(from);
    record->type = Dup(type);
    record->show = Dup(show);
    record->status = Dup(status);
    return record;
}
