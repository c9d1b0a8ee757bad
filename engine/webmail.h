// Webmail client: the client's HTTP side to the organisation's webmail server
// (host, port and path prefix come from the login result, see Account). It
// fetches the per-login session key (md5sid) that single-sign-on webmail page
// addresses need, the number of new mails and the list of mail folders, and
// hands the last two to the main window through the registered
// WebmailReceiver.
// Threads: every call here waits for the network (up to the time-outs below),
// so none runs on the UI thread: the key for page addresses is fetched on a
// worker (shell/webmail_key_task.h), the count and the folder list on short
// worker threads started through SysStartThread, which call the receiver.
// The Account fields are read without a lock.
#ifndef VANTRI_ENGINE_WEBMAIL_H
#define VANTRI_ENGINE_WEBMAIL_H

#include <winsock2.h>
#include <windows.h>

#include "foundation/list.h"

// Recorded (and returned as NULL / 0) when a reply cannot be used: "nouser",
// an empty or over-long key, bad JSON, a non-zero ret_code. The table's
// "Invalid message format".
#define WEBMAIL_ERR_REPLY (-80)
// Longest key reply accepted, in bytes.
#define WEBMAIL_KEY_REPLY_MAX 512
// Room of the key reply buffer.
#define WEBMAIL_KEY_BUFFER_SIZE 4096
// Largest announced Content-Length accepted for a query reply; a larger one is
// taken as a broken reply rather than allocated.
#define WEBMAIL_REPLY_MAX (4 * 1024 * 1024)
// Time-outs of every request (ms): connecting, and each send or wait for
// data. A webmail host that accepts and never answers ends a request after
// them instead of WinINet's own minutes.
#define WEBMAIL_CONNECT_TIMEOUT_MS 5000
#define WEBMAIL_RECEIVE_TIMEOUT_MS 8000

// One mail folder of the folder-list reply.
struct WebmailFolder {
    char* folderName; // "foldername" as sent (UTF-8), NULL when absent or not a string
    char* folderDesc; // "folderdesc" in GBK (the UTF-8 text when it cannot be converted), or NULL
    int totalMsg;     // "totalmsg", 0 when absent or not an integer
    int newMsg;       // "newmsg", likewise
    int readMsg;      // "readmsg", likewise
};

// The folders of one reply, in reply order (values are WebmailFolder*).
struct WebmailFolderList {
    ListNode* folders; // first node, NULL when the reply listed none
    ListNode* last;    // last node (appending stays cheap)
    HANDLE mutex;      // guards folders; NULL runs unlocked
};

// What the webmail threads hand their results to. The main window registers
// it before it starts the threads; the calls come on the worker threads, so
// the functions post the count and a copy of the folder to the main window,
// whose handlers then run SetNewMailCount and AddMailFolder on the UI thread
// (engine/engine_ui.h).
struct WebmailReceiver {
    void (*setNewMailCount)(void* user, int count);
    void (*addMailFolder)(void* user, const WebmailFolder* folder); // the folder is freed after the call
    void* user;
};

// Registers a copy of receiver (NULL unregisters), under a lock that the
// threads take to read it. Call it before starting a webmail thread; a thread
// that read the receiver before it was unregistered may still call it once.
void WebmailSetReceiver(const WebmailReceiver* receiver);

// Sets the time-outs of the requests (ms; 0 or less restores the default
// above). Tests shorten them; any thread.
void WebmailSetTimeouts(int connectMs, int receiveMs);

// Percent-encodes text for a query-string value: every byte outside
// A-Z a-z 0-9 - . _ ~ becomes "%XX" (GBK bytes included). New heap text (NULL
// for NULL, or with ERR_MEMORY); the caller frees it.
char* WebmailUrlEncode(const char* text);

// GET of path from the account's webmail server. Returns a new heap text of
// the reply body (an empty text when the reply has no Content-Length), or NULL
// when the account has no webmail server and port, the request fails, the
// status is not 2xx, the announced length is over WEBMAIL_REPLY_MAX, or fewer
// bytes than announced arrive (ERR_NETWORK recorded, ERR_MEMORY when the
// buffer cannot be made). The caller frees it.
char* WebmailHttpGet(const char* path);

// The session key for this login: MD5 hex of (key reply + MD5 hex of the
// password), 32 lower-case hex characters, built now and not kept. NULL when
// there is no webmail server, the request fails (ERR_NETWORK), or the reply is
// empty, shorter than announced, 513 bytes or longer, or "nouser" in any case
// (WEBMAIL_ERR_REPLY).
// The caller frees it.
char* WebmailGetMd5Sid(void);

// Number of new mails; 0 on any failure (no key, network, HTTP, bad JSON, a
// non-zero integer ret_code; the code is recorded).
int WebmailGetNewMailCount(void);

// Makes the list's mutex and empties it. 0, or ERR_CREATE_MUTEX (the list then
// runs unlocked).
int WebmailFolderListInit(WebmailFolderList* list);
// Frees every folder, the mutex and the list itself; NULL is ignored.
void WebmailFolderListFree(WebmailFolderList* list);
// Frees a folder's texts and the folder; NULL is ignored.
void WebmailFolderFree(WebmailFolder* folder);
// A new copy of folder (texts copied), freed with WebmailFolderFree; NULL
// for NULL or with ERR_MEMORY.
WebmailFolder* WebmailFolderCopy(const WebmailFolder* folder);

// The mail folders; a new list (possibly empty) freed with
// WebmailFolderListFree, or NULL on any failure (as WebmailGetNewMailCount).
WebmailFolderList* WebmailGetFolderList(void);

// Thread body: WebmailGetNewMailCount, then the receiver's setNewMailCount
// with the count (also 0). Returns 0.
int WebmailNewMailThread(void* unused);
// Thread body: WebmailGetFolderList; when a list came back, the receiver's
// addMailFolder for each folder in order; then the list is freed. Returns 0.
int WebmailFolderListThread(void* unused);
// Starts WebmailNewMailThread through SysStartThread (the handle is closed).
// 0, or the thread start's error code.
int WebmailStartNewMailCheck(void);

#endif
