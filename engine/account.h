// The Account: the logged-in user as the engine knows it (jid, password,
// server, addresses, presence status, the server's login settings, the
// per-user settings, the own avatar and the message database), and the
// per-user folder layout below the program folder. Created empty with the
// ClientContext, filled by the logon (UI thread), the login chain (receive
// thread) and the main window; the fields carry no lock, each is written by one
// step of the login or one dialog at a time, except the presence status,
// which the connection thread and the UI both write (an atomic), and the
// session id, read only through the copies of engine/session_id.h.
#ifndef VANTRI_ENGINE_ACCOUNT_H
#define VANTRI_ENGINE_ACCOUNT_H

#include <atomic>

#include "engine/jid.h"
#include "engine/message_db.h"
#include "engine/user_settings.h"
#include "engine/avatar.h"

// AccountStatus values (also the presence states of contacts).
enum AccountStatus {
    ACCOUNT_STATUS_OFFLINE = 1,
    ACCOUNT_STATUS_ONLINE = 2,
    ACCOUNT_STATUS_INVISIBLE = 3,
    ACCOUNT_STATUS_BUSY = 4,
    ACCOUNT_STATUS_AWAY = 5
};

// AwayReason values: 10, 11, 12 pick a canned automatic reply, 13 none.
enum AwayReason {
    AWAY_REASON_REPLY1 = 10,
    AWAY_REASON_REPLY2 = 11,
    AWAY_REASON_REPLY3 = 12,
    AWAY_REASON_NONE = 13
};

// Resource used when the typed account has none.
#define ACCOUNT_DEFAULT_RESOURCE "VantriClient"

struct Account {
    char* jid;               // the account exactly as typed at logon
    JidParts* jidParts;      // parsed jid, resource defaulted
    char* name;              // own vCard FN: through AccountNameCopy and AccountSetName
    char* telephone;         // own vCard telephone
    char* mobile;            // own vCard mobile
    char* organisation;      // own vCard organisation
    char* password;          // as typed (GBK)
    char* serverHost;        // XMPP server of this login
    int serverPort;
    char* publicAddress;     // own address as the server reports it
    int publicPort;
    char* localAddress;      // socket's local address after connecting
    int localPort;
    std::atomic<int> status; // AccountStatus, 1 initially; a change made on a state seen is a compare-exchange
    int awayReason;          // AwayReason, 13 initially
    char* webmailServer;
    int webmailPort;
    char* webmailPathPrefix;
    char* bulletinUrl;
    bool bulletinCas;
    char* sessionId;         // stream id; the ClientContext's sessionId is the same text
    char* streamVersion;
    MessageLogDb messageDb;  // the per-user database
    AvatarInfo* avatar;      // own avatar, NULL until made
    UserSettings* settings;  // per-user settings, NULL until made (logon creates it)
};

// Clears every text and pointer, port = configured default port, status 1,
// away reason 13.
void AccountInit(Account* account);

// The own name is replaced on the connection thread (the roster and the own
// vCard answer) while windows read it: it is read and written only through
// these, under one lock. Any thread.
// A heap copy of the own name, NULL when there is none (or it is empty).
char* AccountNameCopy(const Account* account);
// The name the own messages go under: the own name, else the jid as typed,
// else "". New heap text the caller frees (NULL only with ERR_MEMORY).
char* AccountDisplayName(const Account* account);
// Makes name (heap text, taken; NULL clears) the own name and frees the old.
void AccountSetName(Account* account, char* name);

// Logs in: server host = configured default server, port = configured default
// port; parses the jid (resource "VantriClient" when it has none), stores jid
// text, parts and password (one copy, the old one wiped), then calls
// XMPP::Connect of the ClientContext with TLS-at-once off. Returns 0, or 1
// when the jid cannot be parsed (nothing stored then). Old texts of the
// account are freed.
int AccountConnect(Account* account, const char* jid, const char* password);

// Creates users\<bare jid>\{conf,data,files} below the program folder (each
// when missing; ERR_DIR_CREATE recorded when one cannot be made) and opens the
// message database in "data". Returns MessageLogOpen's result (0 or 1), or 1
// when the account has no parsed jid.
int AccountOpenUserData(Account* account);

// New GBK text of the status: "离线", "在线", "隐身", "忙碌", "离开"; NULL for
// other values. The caller frees it.
char* AccountStatusLabel(Account* account);

// New heap text: program folder + "\users\" + jid + (sub, when not NULL:
// "\" + sub). NULL for a NULL jid.
char* AccountUserDir(const char* jid, const char* sub);

#endif
