/*
 * browser_link.cpp - the address check and the shell call behind link clicks.
 */
#include "uikit/browser_link.h"

#include <shellapi.h>

#include "foundation/log.h"

// NULL until SetBrowserOpenFunction stores a function; while it is NULL, OpenInBrowser uses
// ShellOpen.
static BrowserOpenFunction g_browserOpen;

static INT_PTR ShellOpen(LPCWSTR url)
{
    return (INT_PTR)::ShellExecuteW(NULL, L"open", url, NULL, NULL, SW_SHOWNORMAL);
}

void SetBrowserOpenFunction(BrowserOpenFunction function)
{
    g_browserOpen = function;
}

BOOL IsBrowserLink(LPCWSTR text)
{
    static const wchar_t* const prefixes[] = {L"http://", L"https://", L"ftp://", L"mailto:", L"www."};
    if (text == NULL)
        return FALSE;
    for (const wchar_t* prefix : prefixes) {
        int length = lstrlenW(prefix);
        if (lstrlenW(text) > length && ::CompareStringOrdinal(text, length, prefix, length, TRUE) == CSTR_EQUAL)
            return TRUE;
    }
    return FALSE;
}

INT_PTR OpenInBrowser(LPCWSTR text, int logCode)
{
    if (!IsBrowserLink(text)) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, logCode, "refused to open a link that is no web address");
        return 0;
    }
    INT_PTR result = g_browserOpen != NULL ? g_browserOpen(text) : ShellOpen(text);
    // ShellExecuteW signals success with a value above 32, so 32 or less is logged as an error
    // code. A replacement function's result is judged the same way.
    if (result <= 32)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, logCode, "fail to open browser(err:%d)", (int)result);
    return result;
}
