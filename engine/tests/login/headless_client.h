// A headless client for the login tests and the peer program: the engine's
// start-up without windows (Winsock, foundation, configuration, ClientContext,
// tables, event table, pending requests, dispatch queues), a hidden window that
// stands in for the main window and the chat windows and keeps a copy of every
// record the engine posts, and the events the engine fires. Copies are plain
// UTF-8 strings so tests can compare them with what the server saw.
// Threads: records arrive on the window's own thread, events on the engine's
// threads; the test thread waits for them. One instance per process.
#ifndef VANTRI_ENGINE_TESTS_LOGIN_HEADLESS_CLIENT_H
#define VANTRI_ENGINE_TESTS_LOGIN_HEADLESS_CLIENT_H

#include <winsock2.h>
#include <windows.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One record the engine posted, its texts converted from GBK to UTF-8.
struct PostedRecord {
    UINT message = 0;                         // WM_IM_MESSAGE, WM_IM_PRESENCE, WM_IM_HEADLINE,
                                              // WM_IM_SENDDATA, WM_IM_MSGREACHED, WM_IM_MSGFAILED
    std::map<std::string, std::string> text;  // field name -> value (absent fields missing)
    std::map<std::string, int> number;        // numeric fields
    bool Has(const char* field) const { return text.count(field) != 0; }
    std::string Get(const char* field) const
    {
        auto it = text.find(field);
        return it != text.end() ? it->second : std::string();
    }
};

class HeadlessClient {
public:
    // Starts the engine once for the process, with the XMPP server at
    // 127.0.0.1:port. false when a step failed.
    static bool Start(int port);

    // Registers the headless logon's callbacks again: the reconnect loop puts
    // its own in the login-accepted slot, as it does in the client, so a
    // login after one must bring them back (the logon dialog does the same).
    static void RegisterCallbacks();

    // AccountConnect with the jid and password (UTF-8, converted to GBK).
    static int Login(const char* jid, const char* password);
    // XMPP::Disconnect and wait for the connection thread to end.
    static bool Logout(DWORD milliseconds);
    // What the main window's offline command does: offline by choice (no
    // reconnect loop restarts the connection), then Logout when a connection
    // thread runs. true when none runs any more.
    static bool GoOffline(DWORD milliseconds);
    // Ends this process at once with code, after flushing stdout and stderr:
    // a normal exit would run the runtime's and DLLs' clean-up while the
    // engine's threads (send, dispatch, timers, reconnect) still run, and
    // under Wine that can wait for ever on a lock a killed thread held.
    // Returns code only when the process could not be ended.
    static int EndProcess(int code);

    // Number of times event code fired so far.
    static int EventCount(int code);
    // Codes in firing order.
    static std::vector<int> Events();
    // Waits until event code has fired at least count times.
    static bool WaitEvent(int code, DWORD milliseconds, int count = 1);
    // The reason of the last XMPP_EV_LOGIN_IMPOSSIBLE (0 before any).
    static int LastLoginFailure();

    // Records posted so far, and waiting for one that satisfies test.
    static std::vector<PostedRecord> Records();
    static size_t RecordCount();
    // Waits for a record from position since on that satisfies test.
    static bool WaitRecord(const std::function<bool(const PostedRecord&)>& test, DWORD milliseconds,
                           PostedRecord* found = NULL, size_t since = 0);
    // Waits until more than count records have been posted.
    static bool WaitRecordCount(size_t count, DWORD milliseconds);

    // Makes the engine believe a chat window is open for jid (receipts for
    // it then arrive as WM_IM_MSGREACHED records).
    static void OpenChatWindow(const char* jid);

    // GBK <-> UTF-8 for comparisons.
    static std::string Utf8(const char* gbk);
    static std::string Gbk(const char* utf8);
};

#endif
