/*
 * webmail_key_task.cpp - the webmail key fetched on a worker and handed back
 * to the asking thread's message-only window (webmail_key_task.h).
 */
#include "shell/webmail_key_task.h"

#include <stdlib.h>

#include <atomic>

#include "classlib/classlib.h"
#include "engine/webmail.h"
#include "foundation/foundation.h"
#include "uikit/browser_link.h"
#include "shell/shell_messages.h"

namespace {

// One fetch: what to run with the key, the key once fetched, where to post.
struct KeyTask {
    WebmailKeyDone done;
    WebmailKeyRelease release;
    void* context;
    char* key;
    HWND window;
};

// The context of WebmailOpenPageLater.
struct PageTask {
    WebmailPageBuilder build;
    WebmailKeyRelease release;
    void* context;
    int logCode;
};

std::atomic<int> g_pending{0};
std::atomic<WebmailKeySource> g_keySource{nullptr};
thread_local HWND t_window = NULL; // the helper window of this thread

const wchar_t kWindowClass[] = L"VantriWebmailKeyTask";

// Runs the task's release and frees it; the fetch is over.
void FinishTask(KeyTask* task)
{
    if (task->release != NULL)
        task->release(task->context);
    free(task->key);
    free(task);
    g_pending--;
}

LRESULT CALLBACK HelperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_WEBMAIL_KEY_READY) {
        KeyTask* task = (KeyTask*)lParam;
        task->done(task->context, task->key);
        FinishTask(task);
        return 0;
    }
    if (message == WM_NCDESTROY && t_window == window)
        t_window = NULL;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// This thread's helper window, made on first use; NULL when it cannot be made.
HWND HelperWindow()
{
    if (t_window != NULL && ::IsWindow(t_window))
        return t_window;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HelperProc;
    windowClass.hInstance = ::GetModuleHandleW(NULL);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass); // fails harmlessly once registered
    t_window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, windowClass.hInstance, NULL);
    return t_window;
}

// Worker: fetches the key and posts the task back; a task that cannot be
// posted is finished here without its done.
int KeyThread(void* argument)
{
    KeyTask* task = (KeyTask*)argument;
    WebmailKeySource source = g_keySource.load();
    task->key = source != NULL ? source() : WebmailGetMd5Sid();
    if (!::PostMessageW(task->window, WM_WEBMAIL_KEY_READY, 0, (LPARAM)task))
        FinishTask(task);
    return 0;
}

void OpenPage(void* context, const char* key)
{
    PageTask* page = (PageTask*)context;
    char* address = page->build(page->context, key);
    if (address != NULL)
        OpenInBrowser(CString::FromGbk(address), page->logCode);
    free(address);
}

void ReleasePage(void* context)
{
    PageTask* page = (PageTask*)context;
    if (page->release != NULL)
        page->release(page->context);
    free(page);
}

} // namespace

BOOL WebmailFetchKeyLater(WebmailKeyDone done, WebmailKeyRelease release, void* context)
{
    HWND window = HelperWindow();
    KeyTask* task = window != NULL ? (KeyTask*)SysAllocZero(sizeof(KeyTask)) : NULL;
    if (task == NULL) {
        if (release != NULL)
            release(context);
        return FALSE;
    }
    *task = KeyTask{done, release, context, NULL, window};
    g_pending++;
    HANDLE thread = SysStartThread(KeyThread, task);
    if (thread == NULL) {
        FinishTask(task);
        return FALSE;
    }
    ::CloseHandle(thread);
    return TRUE;
}

BOOL WebmailOpenPageLater(WebmailPageBuilder build, WebmailKeyRelease release, void* context, int logCode)
{
    PageTask* page = (PageTask*)SysAllocZero(sizeof(PageTask));
    if (page == NULL) {
        if (release != NULL)
            release(context);
        return FALSE;
    }
    *page = PageTask{build, release, context, logCode};
    return WebmailFetchKeyLater(OpenPage, ReleasePage, page);
}

// A webmail link with the key appended (a missing key leaves it as it is).
static char* LinkWithKey(void* context, const char* key)
{
    return StrPrintf("%s%s", (const char*)context, key != NULL ? key : "");
}

void WebmailOpenLinkLater(const wchar_t* link, int logCode)
{
    char* gbk = link != NULL ? CString(link).DupGbk() : NULL;
    if (gbk != NULL)
        WebmailOpenPageLater(LinkWithKey, free, gbk, logCode);
}

int WebmailKeyFetchesPending(void)
{
    return g_pending.load();
}

void SetWebmailKeySource(WebmailKeySource source)
{
    g_keySource = source;
}
