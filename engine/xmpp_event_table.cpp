// The event table: one callback slot per event code, one Windows mutex (which
// its owning thread may take again, so callbacks can register or fire). Fired
// on the connection/receive thread and the send thread; registered from the UI
// thread, the reconnect thread and the receive thread.
#include "engine/xmpp_event_table.h"

#include <stdlib.h>

#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

XMPPEventTable* g_xmppEventTable;

// Codes in slot order.
static const int kSlotCodes[XMPP_EVENT_SLOT_COUNT] = {
    XMPP_EV_LOGIN_OK,       XMPP_EV_AUTH_FAILED,    XMPP_EV_AUTH_CONFLICT,   XMPP_EV_ROSTER_LOADED,
    XMPP_EV_CONNECT_FAILED, XMPP_EV_SEND_FAILED,    XMPP_EV_RECV_FAILED,     XMPP_EV_GROUPS_LOADED,
    XMPP_EV_USERS_LOADED,   XMPP_EV_MODULES_LOADED, XMPP_EV_GROUP_USERS,     XMPP_EV_ROSTER_REFRESHED,
    XMPP_EV_LOGIN_IMPOSSIBLE, XMPP_EV_CONNECTION_END};

int XMPPEventSlotIndex(int code)
{
    for (int i = 0; i < XMPP_EVENT_SLOT_COUNT; i++) {
        if (kSlotCodes[i] == code)
            return i;
    }
    return -1;
}

// Codes that XMPPSetCallback accepts; 8, 9 and 10 have slots but no way in.
static bool IsRegistrable(int code)
{
    switch (code) {
    case XMPP_EV_LOGIN_OK:
    case XMPP_EV_AUTH_FAILED:
    case XMPP_EV_AUTH_CONFLICT:
    case XMPP_EV_ROSTER_LOADED:
    case XMPP_EV_CONNECT_FAILED:
    case XMPP_EV_SEND_FAILED:
    case XMPP_EV_RECV_FAILED:
    case XMPP_EV_GROUP_USERS:
    case XMPP_EV_ROSTER_REFRESHED:
    case XMPP_EV_LOGIN_IMPOSSIBLE:
    case XMPP_EV_CONNECTION_END:
        return true;
    default:
        return false;
    }
}

int XMPPInitCallbacks(void)
{
    if (g_xmppEventTable != NULL)
        return 0;
    XMPPEventTable* table = (XMPPEventTable*)SysAllocZero(sizeof(XMPPEventTable));
    if (table == NULL)
        return ERR_MEMORY;
    table->mutex = SysCreateMutex(); // NULL: the table runs unlocked
    g_xmppEventTable = table;
    return 0;
}

void XMPPSetCallback(XMPPEventCallback callback, void* userData, int code)
{
    XMPPEventTable* table = g_xmppEventTable;
    if (table == NULL || !IsRegistrable(code))
        return;
    SysMutexGuard guard(-1, table->mutex);
    if (!guard.held())
        return; // ERR_TIMEOUT recorded
    XMPPEventSlot* slot = &table->slots[XMPPEventSlotIndex(code)];
    slot->callback = callback;
    slot->userData = userData;
}

int XMPPFireCallback(void* argument, int code)
{
    XMPPEventTable* table = g_xmppEventTable;
    int index = XMPPEventSlotIndex(code);
    if (table == NULL || index < 0)
        return 0;
    SysMutexGuard guard(-1, table->mutex);
    if (!guard.held())
        return 0; // ERR_TIMEOUT recorded, nothing called
    XMPPEventSlot slot = table->slots[index];
    return slot.callback != NULL ? slot.callback(slot.userData, argument) : 0;
}

int XMPPOnTransportConnectFailed(void* userData, XMPPTransport* transport)
{
    (void)userData;
    XMPPFireCallback(transport, XMPP_EV_CONNECT_FAILED);
    return 0;
}

int XMPPOnTransportSendFailed(void* userData, XMPPTransport* transport)
{
    (void)userData;
    XMPPFireCallback(transport, XMPP_EV_SEND_FAILED);
    return 0;
}

int XMPPOnTransportRecvFailed(void* userData, XMPPTransport* transport)
{
    (void)userData;
    XMPPFireCallback(transport, XMPP_EV_RECV_FAILED);
    return 0;
}
