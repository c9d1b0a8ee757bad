// Temporary folders, start-up and the ClientContext for the engine-core tests.
#include "engine/tests/core_test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"

static void RemoveTree(const std::string& path)
{
    WipeDirectory(path.c_str());
    RemoveDirectoryA(path.c_str());
}

// Each folder is named from the temp path, the process id and a shared counter, e.g.
// "vtcore-4120-1" then "vtcore-4120-2", so instances differ within one process and between
// processes; InterlockedIncrement keeps the counter distinct across threads.
TempFolder::TempFolder()
{
    static LONG sequence;
    char base[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, base);
    char name[MAX_PATH];
    snprintf(name, sizeof(name), "%svtcore-%lu-%ld", base, GetCurrentProcessId(), InterlockedIncrement(&sequence));
    path_ = name;
    // Clears any leftover folder of the same name before creating it.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), NULL);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

std::string TempFolder::file(const std::string& name) const { return path_ + "\\" + name; }

void CoreTestStartup()
{
    static bool started = false;
    if (!started) {
        started = true;
        SysInit();
    }
}

ClientContext* CoreTestContext(const char* ownJid, const char* password)
{
    CoreTestStartup();
    // The context is made once and kept for the process; only the folder changes per call.
    static ClientContext* context = NULL;
    static TempFolder* folder = NULL;
    if (context == NULL) {
        context = new ClientContext();
        g_clientContext = context;
    }
    // Deleting the previous TempFolder removes its tree before the new folder is made.
    delete folder;
    folder = new TempFolder();
    // At most size - 1 bytes are copied, so a longer path is cut short.
    strncpy(context->exeDir, folder->path().c_str(), sizeof(context->exeDir) - 1);
    strncpy(g_exeDir, folder->path().c_str(), sizeof(g_exeDir) - 1);
    Account* account = context->account;
    // Closes the previous account's message log before AccountInit resets the account.
    MessageLogClose(&account->messageDb);
    AccountInit(account);
    if (ownJid != NULL)
        account->jidParts = JidParse(ownJid);
    if (password != NULL)
        account->password = StrDup(password);
    return context;
}

bool WriteTestFile(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == NULL)
        return false;
    // True only when every byte was written; the file is closed either way.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return ok;
}

bool TestPathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string TextOrNull(const char* text) { return text != NULL ? text : "(null)"; }

std::wstring WideFromUtf8(const std::string& utf8)
{
    // Called first with no buffer to get the UTF-16 length, then again to fill it.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], length);
    return wide;
}
