// The process-wide client state: the one ClientContext that every subsystem
// reaches through g_clientContext, the global tables made at start-up (chat
// windows, contact-store lock and stores, rooms), the start-up initialisation of
// the engine's globals, the folder helpers below the program folder, and the
// expansion of server-given URL templates. Everything here is made once on the
// UI thread at start-up and lives until the process ends.
#ifndef VANTRI_ENGINE_CLIENT_CONTEXT_H
#define VANTRI_ENGINE_CLIENT_CONTEXT_H

#include <windows.h>

#include <atomic>

#include "engine/xmpp.h"
#include "engine/stanza_id.h"

struct Account;
struct HashTable;
struct RosterStore;
struct PresenceRecord;

// The main window and the chat windows as the engine holds them: opaque
// handles that the windows hand in and get back. The engine never looks
// inside one, and no type of these names is defined.
struct MainWindowRef;
struct ChatWindowRef;

#define CLIENT_EXE_DIR_SIZE 1024

struct ClientContext {
    XMPP xmpp;                          // the XMPP client with its connection
    Account* account;                   // the logged-in account, made empty by the constructor
    wchar_t* codePage;                  // always "GBK" (heap text)
    wchar_t* skinPath;                  // program folder + "\themes\blue\zh-cn\"
    wchar_t* modulePath;                // program folder + "\module\"
    std::atomic<bool> captureTaken;     // the screen capture saved a picture
    char exeDir[CLIENT_EXE_DIR_SIZE];   // program folder as a GBK path (ProgramFolder), no trailing "\"
    std::atomic<bool> uiReady;          // the main window finished its initialisation
    std::atomic<MainWindowRef*> mainWindow; // NULL until the main window exists (set before uiReady)
    std::atomic<bool> reconnecting;     // the connection thread resumes a dropped session
    std::atomic<bool> connThreadActive; // a connection thread runs or is about to start
    std::atomic<bool> online;           // the session is logged in and usable
    std::atomic<bool> loginRefused;     // the server refused the last authentication
    std::atomic<bool> loggedInOnce;     // one login of this run succeeded
    std::atomic<bool> offlineByChoice;  // the user chose offline or exit
    char* sessionId;                    // stream id of the session (the Account's text), NULL offline
    std::atomic<int> requestedStatus;   // AccountStatus the user asked for, 0 until a login was accepted

    // Builds the XMPP object, sets the code page, clears flags and pointers,
    // fills exeDir (and g_exeDir) from the module file name, builds skinPath
    // and modulePath, creates the module folder when missing (ERR_DIR_CREATE
    // recorded on failure, construction goes on) and creates the Account.
    ClientContext();
};

// The one instance (set by whoever creates it at start-up).
extern ClientContext* g_clientContext;
// Copy of the program folder in ANSI (no trailing "\").
extern char g_exeDir[CLIENT_EXE_DIR_SIZE];

// Global tables (all live for the whole run).
extern HashTable* ChatWindowTable; // contact or room jid -> open chat window (ChatWindowRef)
extern HANDLE ChatWindowTableMutex;
extern HashTable* RoomTable;          // room jid -> RoomRecord
extern HANDLE RoomTableMutex;
// The two contact stores are defined with their type by the contact store;
// InitGlobals initialises them with RosterStoreInit, in this order.
extern RosterStore MainRosterStore;
extern RosterStore DepartmentStore;

// Session text for log lines: a copy of the session id in a buffer of the
// calling thread (it stays readable for the thread's next three calls), or
// NULL (the log then writes "0") when there is no context or no session.
const char* EngineLogSession(void);

// The logged-in Account of the ClientContext, or NULL when there is no context.
Account* EngineCurrentAccount(void);

// Makes the ChatWindowTable with its mutex, the deferred-release and timer
// queue mutexes with their threads, and the TransferRegistry. A mutex that
// cannot be made stays NULL (ERR_CREATE_MUTEX recorded). Returns 0, or
// ERR_MEMORY when the table cannot be allocated.
int InitClientTables(void);

// Makes the id-counter mutex, both contact stores (once), the
// RoomTable with its mutex, takes the id time base, starts the client's log
// (LogInit, LogOpenFile) and empties the "temp" folder below the program folder.
// Returns WipeDirectory's result.
int InitGlobals(void);

// The open chat window of a jid; NULL for a NULL or unknown jid, or when the
// mutex wait fails (ERR_TIMEOUT recorded).
ChatWindowRef* FindChatWindow(const char* jid);

// Per-window update used by BroadcastPresenceToChats (the main window passes a
// function that updates the chat window's member tree).
typedef void (*ChatPresenceUpdate)(ChatWindowRef* chat, PresenceRecord* record);

// Under ChatWindowTableMutex (taken and released here; a caller may hold it
// already): takes a snapshot of the open chat windows, calls update(chat,
// record) on each, frees the snapshot. Nothing is called when the wait fails
// (ERR_TIMEOUT recorded).
void BroadcastPresenceToChats(PresenceRecord* record, ChatPresenceUpdate update);

// New wide text: skinPath + relative name (NULL name: skinPath alone). NULL
// with ERR_MEMORY. The caller frees it with free().
wchar_t* GetSkinPath(const wchar_t* relativeName);

// New wide text: modulePath + sub path, the folder so named created when
// missing (ERR_DIR_CREATE recorded, the path still returned). A NULL sub path
// gives an empty text and creates nothing. The caller frees it with free().
wchar_t* GetModulePath(const wchar_t* subPath);

// New heap text: program folder + "\users\" + own bare jid + "\roster\" +
// contact jid; creates "roster" and the contact folder when missing (failures
// recorded, the path is still returned). NULL for a NULL jid or when there is
// no own jid. The caller frees it.
char* GetRosterDir(const char* contactJid);

// Expands "^useraccount" (own bare jid), "^sessionid" and, only while the
// account holds a password, "^password" and "^md5password" ("{md5}" + MD5 hex
// of the password). New heap text; NULL for a NULL template.
char* ExpandUrlTemplate(const char* urlTemplate);

#endif
