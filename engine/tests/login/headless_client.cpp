// A headless client for the login tests and the peer program (see
// headless_client.h).
#include "engine/tests/login/headless_client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/client_context.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/reconnect.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "engine/window_messages.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"

namespace {

// Guards g_events and g_records. g_changed is woken after each append so that WaitFor checks its
// test again.
CRITICAL_SECTION g_lock;
CONDITION_VARIABLE g_changed;
// Event codes in firing order; the list is never cleared, so counts include earlier logins.
std::vector<int> g_events;
// Every record posted to the hidden window. Appended on the window's thread and read on the test
// thread.
std::vector<PostedRecord> g_records;
HWND g_window = NULL;
// Manual-reset event that WindowThread sets once its window creation has been tried.
HANDLE g_windowReady = NULL;

// Converts through UTF-16. A length of -1 includes the terminator, so for "ab" both lengths are 3,
// and the resize drops the copied terminator. NULL input or a failed conversion gives an empty
// string.
std::string Convert(const char* text, UINT from, UINT to)
{
    if (text == NULL)
        return std::string();
    int wideLength = MultiByteToWideChar(from, 0, text, -1, NULL, 0);
    if (wideLength <= 0)
        return std::string();
    std::wstring wide((size_t)wideLength, L'\0');
    MultiByteToWideChar(from, 0, text, -1, &wide[0], wideLength);
    int length = WideCharToMultiByte(to, 0, wide.c_str(), -1, NULL, 0, NULL, NULL);
    if (length <= 0)
        return std::string();
    std::string out((size_t)length, '\0');
    WideCharToMultiByte(to, 0, wide.c_str(), -1, &out[0], length, NULL, NULL);
    out.resize((size_t)length - 1);
    return out;
}

// NULL fields are left out, so Has tells an absent field from an empty one.
void Put(PostedRecord& record, const char* name, const char* gbk)
{
    if (gbk != NULL)
        record.text[name] = HeadlessClient::Utf8(gbk);
}

void Add(const PostedRecord& record)
{
    EnterCriticalSection(&g_lock);
    g_records.push_back(record);
    LeaveCriticalSection(&g_lock);
    WakeAllConditionVariable(&g_changed);
}

// Copies the engine's record to UTF-8 strings and numbers, then frees it. The receiver of the
// posted message owns the record.
void TakeMessage(UINT message, MessageRecord* m)
{
    PostedRecord r;
    r.message = message;
    Put(r, "body", m->body);
    Put(r, "from", m->from);
    Put(r, "orgfrom", m->orgfrom);
    Put(r, "id", m->id);
    Put(r, "to", m->to);
    Put(r, "type", m->type);
    Put(r, "subtype", m->subtype);
    Put(r, "mbtype", m->mbtype);
    Put(r, "msgid", m->msgid);
    Put(r, "url", m->url);
    Put(r, "subject", m->subject);
    Put(r, "time", m->time);
    Put(r, "action", m->actionType);
    Put(r, "errorCode", m->errorCode);
    r.number["zip"] = m->zip;
    r.number["orglen"] = m->orglen;
    r.number["sent"] = (int)m->sentTime;
    MessageRecordFree(m);
    Add(r);
}

void TakePresence(PresenceRecord* p)
{
    PostedRecord r;
    r.message = WM_IM_PRESENCE;
    Put(r, "from", p->from);
    Put(r, "show", p->show);
    Put(r, "type", p->type);
    Put(r, "status", p->status);
    Put(r, "roomname", p->roomName);
    Put(r, "owner", p->ownerJid);
    Put(r, "muc", p->mucNamespace);
    Put(r, "clientaddr", p->clientAddr);
    Put(r, "localaddr", p->localAddr);
    r.number["priority"] = p->priority;
    r.number["clientport"] = p->clientPort;
    r.number["localport"] = p->localPort;
    r.number["login"] = p->login;
    r.number["items"] = p->itemCount;
    PresenceRecordFree(p);
    Add(r);
}

void TakeSendData(SendDataRecord* s)
{
    PostedRecord r;
    r.message = WM_IM_SENDDATA;
    Put(r, "from", s->from);
    Put(r, "to", s->to);
    Put(r, "filename", s->fileName);
    Put(r, "sendid", s->sendId);
    r.number["result"] = s->result;
    r.number["port"] = s->port;
    r.number["start"] = s->start;
    r.number["size"] = s->size;
    SendDataRecordFree(s);
    Add(r);
}

// Each engine message carries a heap record in lParam that is copied and then freed here. Every
// other message goes to DefWindowProcW.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_IM_MESSAGE:
    case WM_IM_HEADLINE:
        TakeMessage(message, (MessageRecord*)lParam);
        return 0;
    case WM_IM_PRESENCE:
        TakePresence((PresenceRecord*)lParam);
        return 0;
    case WM_IM_SENDDATA:
        TakeSendData((SendDataRecord*)lParam);
        return 0;
    case WM_IM_MSGREACHED: {
        PostedRecord r;
        r.message = message;
        // The id arrives as an allocated string. It is copied as it is, not converted from GBK,
        // and then freed.
        r.text["id"] = (const char*)lParam;
        free((void*)lParam);
        Add(r);
        return 0;
    }
    case WM_IM_MSGFAILED: {
        ChatDeliveryNotice* n = (ChatDeliveryNotice*)lParam;
        PostedRecord r;
        r.message = message;
        Put(r, "peer", n->peer);
        Put(r, "id", n->id);
        Put(r, "body", n->body);
        Put(r, "condition", n->condition);
        r.number["kept"] = n->kept;
        r.number["arrived"] = n->arrived;
        ChatDeliveryNoticeFree(n);
        Add(r);
        return 0;
    }
    // A roster refresh carries no data; only its code is recorded.
    case WM_IM_ROSTERREFRESH: {
        PostedRecord r;
        r.message = message;
        Add(r);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// HWND_MESSAGE makes a message-only window. It is created on this thread, so its messages are
// dispatched by the loop below. The event is set even when creation failed, so that Start does not
// wait for ever.
DWORD WINAPI WindowThread(void*)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(NULL);
    windowClass.lpszClassName = L"VantriHeadlessMain";
    RegisterClassW(&windowClass);
    g_window = CreateWindowW(L"VantriHeadlessMain", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, windowClass.hInstance,
                             NULL);
    SetEvent(g_windowReady);
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

// The chat window reference is ignored: every chat window posts to the one hidden window.
BOOL PostToChat(ChatWindowRef*, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(g_window, message, wParam, lParam);
}

// Shared tail of the event callbacks: appends the code under the lock, wakes the waiters, and
// returns 0 as the callback's result.
int RecordEvent(int code)
{
    EnterCriticalSection(&g_lock);
    g_events.push_back(code);
    LeaveCriticalSection(&g_lock);
    WakeAllConditionVariable(&g_changed);
    return 0;
}

// The logon's login-accepted callback, headless: online, logged in once, the
// local address in the Account (what OnConnected does), the per-user folders
// and database.
int OnLoginOk(void* userData, void* argument)
{
    OnConnected(userData, argument);
    AccountOpenUserData(g_clientContext->account);
    return RecordEvent(XMPP_EV_LOGIN_OK);
}

// What the main window does when the reconnect loop's login was accepted:
// it sends the status the user asked for (online), so that the server
// announces this client and sends the others' states again.
void ApplyRequestedStatus(MainWindowRef*) { XMPPSendPresence(NULL, NULL, NULL); }
int g_lastLoginFailure = 0;
int OnLoginImpossible(void*, void* reason)
{
    g_lastLoginFailure = (int)(INT_PTR)reason;
    return RecordEvent(XMPP_EV_LOGIN_IMPOSSIBLE);
}
int OnAuthFailed(void*, void*) { return RecordEvent(XMPP_EV_AUTH_FAILED); }
int OnAuthConflict(void*, void*) { return RecordEvent(XMPP_EV_AUTH_CONFLICT); }
int OnRosterLoaded(void*, void*) { return RecordEvent(XMPP_EV_ROSTER_LOADED); }
// The engine's own handler runs first, so a waiter sees this event only after that handler has
// finished.
int OnConnectFailedEvent(void* u, void* a)
{
    OnConnectFailed(u, a);
    return RecordEvent(XMPP_EV_CONNECT_FAILED);
}
int OnSendFailedEvent(void* u, void* a)
{
    OnSendFailed(u, a);
    return RecordEvent(XMPP_EV_SEND_FAILED);
}
int OnRecvFailedEvent(void* u, void* a)
{
    OnRecvFailed(u, a);
    return RecordEvent(XMPP_EV_RECV_FAILED);
}
int OnConnectionEnd(void*, void*) { return RecordEvent(XMPP_EV_CONNECTION_END); }

// test runs with g_lock held, and SleepConditionVariableCS releases the lock while sleeping. The
// remaining time is worked out again after each wake: with 1000 ms and a wake at 300 ms, the next
// sleep lasts at most 700 ms.
bool WaitFor(const std::function<bool()>& test, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    EnterCriticalSection(&g_lock);
    bool ok = test();
    while (!ok) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds)
            break;
        SleepConditionVariableCS(&g_changed, &g_lock, milliseconds - elapsed);
        ok = test();
    }
    LeaveCriticalSection(&g_lock);
    return ok;
}

}  // namespace

// Code page 936 is the Windows GBK code page, which the engine's strings use.
std::string HeadlessClient::Utf8(const char* gbk)
{
    return Convert(gbk, 936, CP_UTF8);
}

std::string HeadlessClient::Gbk(const char* utf8)
{
    return Convert(utf8, CP_UTF8, 936);
}

// The order matters: the lock comes first for the callbacks, the server address goes into the
// configuration before any connect, and the window exists before the hooks that post to it.
// Returns false at the first failing step without undoing the earlier ones.
bool HeadlessClient::Start(int port)
{
    InitializeCriticalSection(&g_lock);
    InitializeConditionVariable(&g_changed);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0)
        return false;
    SysInit();
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    SetConfigDefaults();
    g_clientConfig.defaultServer = StrDup("127.0.0.1");
    g_clientConfig.defaultPort = port;
    if (XMPPInitCallbacks() != 0 || XMPPInitRequests() != 0)
        return false;
    g_clientContext = new ClientContext();
    InitClientTables();
    InitGlobals();
    if (InitDispatchQueues() != 0)
        return false;

    g_windowReady = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE thread = CreateThread(NULL, 0, WindowThread, NULL, 0, NULL);
    if (thread == NULL)
        return false;
    CloseHandle(thread);
    WaitForSingleObject(g_windowReady, INFINITE);
    if (g_window == NULL)
        return false;
    // Posts meant for the main window land in WindowProc.
    g_mainWindowHandle = g_window;
    // The engine hands the main window only to its hooks: any pointer stands for it.
    g_clientContext->mainWindow = (MainWindowRef*)&g_window;
    g_connectionUiHooks.applyRequestedStatus = ApplyRequestedStatus;
    g_postToChatWindow = PostToChat;
    // Set only after the hooks and the window are in place.
    g_clientContext->uiReady = true;

    RegisterCallbacks();
    return true;
}

void HeadlessClient::RegisterCallbacks()
{
    XMPPSetCallback(OnLoginOk, NULL, XMPP_EV_LOGIN_OK);
    XMPPSetCallback(OnAuthFailed, NULL, XMPP_EV_AUTH_FAILED);
    XMPPSetCallback(OnAuthConflict, NULL, XMPP_EV_AUTH_CONFLICT);
    XMPPSetCallback(OnRosterLoaded, NULL, XMPP_EV_ROSTER_LOADED);
    XMPPSetCallback(OnConnectFailedEvent, NULL, XMPP_EV_CONNECT_FAILED);
    XMPPSetCallback(OnSendFailedEvent, NULL, XMPP_EV_SEND_FAILED);
    XMPPSetCallback(OnRecvFailedEvent, NULL, XMPP_EV_RECV_FAILED);
    XMPPSetCallback(OnConnectionEnd, NULL, XMPP_EV_CONNECTION_END);
    XMPPSetCallback(OnLoginImpossible, NULL, XMPP_EV_LOGIN_IMPOSSIBLE);
}

int HeadlessClient::LastLoginFailure()
{
    return g_lastLoginFailure;
}

// The GBK strings are locals, so they stay alive for the whole AccountConnect call.
int HeadlessClient::Login(const char* jid, const char* password)
{
    std::string gbkJid = Gbk(jid);
    std::string gbkPassword = Gbk(password);
    return AccountConnect(g_clientContext->account, gbkJid.c_str(), gbkPassword.c_str());
}

bool HeadlessClient::Logout(DWORD milliseconds)
{
    g_clientContext->xmpp.Disconnect();
    return XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, milliseconds);
}

// Without a context there is no connection, so there is nothing to wait for. Disconnect is skipped
// when the connection has already stopped.
bool HeadlessClient::GoOffline(DWORD milliseconds)
{
    if (g_clientContext == NULL)
        return true;
    g_clientContext->offlineByChoice = true;
    if (!g_clientContext->xmpp.connection.stopped)
        g_clientContext->xmpp.Disconnect();
    return XMPPConnectionWaitEnded(&g_clientContext->xmpp.connection, milliseconds);
}

int HeadlessClient::EndProcess(int code)
{
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), (UINT)code);
    return code;
}

int HeadlessClient::EventCount(int code)
{
    EnterCriticalSection(&g_lock);
    int count = 0;
    for (int e : g_events)
        count += e == code;
    LeaveCriticalSection(&g_lock);
    return count;
}

std::vector<int> HeadlessClient::Events()
{
    EnterCriticalSection(&g_lock);
    std::vector<int> copy = g_events;
    LeaveCriticalSection(&g_lock);
    return copy;
}

// Counts inside the test, under the lock that WaitFor holds.
bool HeadlessClient::WaitEvent(int code, DWORD milliseconds, int count)
{
    return WaitFor(
        [code, count]() {
            int seen = 0;
            for (int e : g_events)
                seen += e == code;
            return seen >= count;
        },
        milliseconds);
}

std::vector<PostedRecord> HeadlessClient::Records()
{
    EnterCriticalSection(&g_lock);
    std::vector<PostedRecord> copy = g_records;
    LeaveCriticalSection(&g_lock);
    return copy;
}

size_t HeadlessClient::RecordCount()
{
    EnterCriticalSection(&g_lock);
    size_t count = g_records.size();
    LeaveCriticalSection(&g_lock);
    return count;
}

// The condition is strictly greater: pass the count read beforehand. With 5 records read, the wait
// ends at the sixth.
bool HeadlessClient::WaitRecordCount(size_t count, DWORD milliseconds)
{
    return WaitFor([count]() { return g_records.size() > count; }, milliseconds);
}

// Each wake rescans from since. The first record that matches is copied into found when found is
// given.
bool HeadlessClient::WaitRecord(const std::function<bool(const PostedRecord&)>& test, DWORD milliseconds,
                                PostedRecord* found, size_t since)
{
    return WaitFor(
        [&]() {
            for (size_t i = since; i < g_records.size(); i++) {
                const PostedRecord& r = g_records[i];
                if (test(r)) {
                    if (found != NULL)
                        *found = r;
                    return true;
                }
            }
            return false;
        },
        milliseconds);
}

// Returns without adding anything when the table mutex cannot be taken. The stored pointer only
// has to be non-NULL so lookups for jid find a window.
void HeadlessClient::OpenChatWindow(const char* jid)
{
    if (SysLockMutex(-1, ChatWindowTableMutex) != 0)
        return;
    // Any non-NULL pointer stands for the window: the engine only hands it to
    // g_postToChatWindow.
    HashPut(ChatWindowTable, jid, (void*)&g_window, ChatWindowTable->flags);
    if (ChatWindowTableMutex != NULL)
        ReleaseMutex(ChatWindowTableMutex);
}
