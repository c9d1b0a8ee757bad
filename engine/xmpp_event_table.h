// The XMPPEventTable: how the engine tells the shell about connection and
// login milestones. One callback slot per XMPPEventCode; the shell registers a
// function and user data, the engine fires them on its own threads (connection,
// receive and send threads) with the table's mutex held. The mutex is a Windows
// mutex, so a callback may register or fire again on the same thread. A
// callback posts to windows and never sends to them (engine/engine_ui.h).
#ifndef VANTRI_ENGINE_XMPP_EVENT_TABLE_H
#define VANTRI_ENGINE_XMPP_EVENT_TABLE_H

#include <windows.h>

struct XMPPTransport;

// Event codes. Code 3 and codes not listed have no slot.
enum XMPPEventCode {
    XMPP_EV_LOGIN_OK = 0,          // authentication accepted; no argument
    XMPP_EV_AUTH_FAILED = 1,       // authentication refused; no argument
    XMPP_EV_AUTH_CONFLICT = 2,     // authentication refused with a conflict; no argument
    XMPP_EV_ROSTER_LOADED = 4,     // roster of the login chain stored; no argument
    XMPP_EV_CONNECT_FAILED = 5,    // transport connect failed; argument: the transport
    XMPP_EV_SEND_FAILED = 6,       // transport send failed; argument: the transport
    XMPP_EV_RECV_FAILED = 7,       // transport receive failed; argument: the transport
    XMPP_EV_GROUPS_LOADED = 8,     // group tree stored; no argument (cannot be registered)
    XMPP_EV_USERS_LOADED = 9,      // all users stored; no argument (cannot be registered)
    XMPP_EV_MODULES_LOADED = 10,   // module list stored; no argument (cannot be registered)
    XMPP_EV_GROUP_USERS = 11,      // group users parsed; argument: list of RosterContact (callee owns it)
    XMPP_EV_ROSTER_REFRESHED = 12, // roster refresh stored; no argument
    XMPP_EV_LOGIN_IMPOSSIBLE = 13, // the server cannot log this client in; argument: the LoginFailure
                                   // reason as an integer (engine/login_failure.h)
    XMPP_EV_CONNECTION_END = 51    // the connection thread finished; no argument
};

#define XMPP_EVENT_SLOT_COUNT 14

// A callback: (user data, argument) -> int.
typedef int (*XMPPEventCallback)(void* userData, void* argument);

struct XMPPEventSlot {
    XMPPEventCallback callback; // NULL while empty
    void* userData;
};

struct XMPPEventTable {
    XMPPEventSlot slots[XMPP_EVENT_SLOT_COUNT]; // in code order 0,1,2,4,5,...,12,13,51
    HANDLE mutex;                               // NULL when it could not be made: the table runs unlocked
};

// The one table of the process; NULL until XMPPInitCallbacks ran.
extern XMPPEventTable* g_xmppEventTable;

// Creates the table with all slots empty and its unnamed mutex. Returns 0, or
// ERR_MEMORY (recorded) when the table cannot be allocated. A mutex that cannot
// be made records ERR_CREATE_MUTEX; the table then works without it. Calling it
// again replaces nothing and returns 0.
int XMPPInitCallbacks(void);

// Slot index of a code, or -1 when the code has no slot.
int XMPPEventSlotIndex(int code);

// Replaces the slot's callback and user data under the mutex. Only codes
// 0, 1, 2, 4, 5, 6, 7, 11, 12, 13 and 51 are accepted; other codes are ignored.
// A failed mutex wait records ERR_TIMEOUT and changes nothing.
void XMPPSetCallback(XMPPEventCallback callback, void* userData, int code);

// Calls the slot's callback with (user data, argument) while holding the mutex
// and returns its result. 0 when the slot is empty, the code has no slot, the
// table does not exist, or the mutex wait failed (ERR_TIMEOUT recorded).
int XMPPFireCallback(void* argument, int code);

// Transport hooks: fire XMPP_EV_CONNECT_FAILED, _SEND_FAILED or _RECV_FAILED
// with the transport as argument; return 0. Nothing happens without a table.
int XMPPOnTransportConnectFailed(void* userData, XMPPTransport* transport);
int XMPPOnTransportSendFailed(void* userData, XMPPTransport* transport);
int XMPPOnTransportRecvFailed(void* userData, XMPPTransport* transport);

#endif
