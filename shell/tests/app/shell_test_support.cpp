// Shared set-up of the shell's tests (see shell_test_support.h).
#include "shell/tests/app/shell_test_support.h"

#include <windows.h>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"

void ShellTestContext()
{
    // Set before the steps below run, so any later call returns at once and every suite in the
    // process shares one ClientContext and one set of tables.
    static bool made = false;
    if (made)
        return;
    made = true;
    SysInit();
    SetConfigDefaults();
    g_clientContext = new ClientContext();
    InitClientTables();
    InitGlobals();
}

std::string ShellTestGbk(const char* utf8)
{
    // With -1 both counts include the terminating NUL: "张三" gives 3 wide units, then 5 bytes in
    // code page 936 (GBK), and the resize below drops the NUL, leaving 4.
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    std::wstring wide((size_t)wideLength, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], wideLength);
    int length = WideCharToMultiByte(936, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    std::string gbk((size_t)length, '\0');
    WideCharToMultiByte(936, 0, wide.c_str(), -1, &gbk[0], length, NULL, NULL);
    gbk.resize((size_t)length - 1);
    return gbk;
}

void ShellTestAddUser(const char* jid, const char* utf8Name)
{
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = StrDup(ShellTestGbk(utf8Name).c_str());
    RosterAddUser(contact);
}
