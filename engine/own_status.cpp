// The own state's changes by the status menu and the reconnection (see
// own_status.h).
#include "engine/own_status.h"

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/own_presence.h"
#include "engine/reconnect.h"
#include "engine/xmpp_connection.h"
#include "engine/xmpp_event_table.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"

// The offline presence's moment before the stream ends.
#define OWN_STATUS_OFFLINE_PAUSE_MS 1000

void OwnStatusAnnounce(int state)
{
    XMPPSendStatusPresence(state);
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_OWN_PRESENCE, "own presence %d sent", state);
}

OwnStatusStep OwnStatusChoose(ClientContext* context, int state, int awayReason)
{
    Account* account = context->account;
    // The requested status is stored before any check, so a choice made while offline is what
    // OwnStatusRestore applies after the next login.
    context->requestedStatus = state;
    if (state == ACCOUNT_STATUS_AWAY)
        account->awayReason = awayReason;
    for (;;) {
        int current = account->status;
        if (current == ACCOUNT_STATUS_OFFLINE)
            return OWN_STATUS_NEEDS_LINE;
        if (current == state && state != ACCOUNT_STATUS_AWAY)
            return OWN_STATUS_KEPT;
        // The connection thread may write the state between the read and this exchange; a failed
        // exchange loops back, so if the line went offline meanwhile the choice returns
        // OWN_STATUS_NEEDS_LINE instead of writing, for example, busy over offline.
        if (account->status.compare_exchange_strong(current, state)) {
            OwnStatusAnnounce(state);
            return OWN_STATUS_ANNOUNCED;
        }
    }
}

void OwnStatusReconnect(ClientContext* context)
{
    context->offlineByChoice = false;
    XMPPSetCallback(OnConnected, context->mainWindow.load(), XMPP_EV_LOGIN_OK);
    // Set before the restart so a ReconnectMain running meanwhile returns early instead of
    // starting a second attempt.
    context->connThreadActive = true;
    XMPPConnectionRestart(&context->xmpp.connection);
}

bool OwnStatusGoOffline(ClientContext* context)
{
    // Set before the exchange, so the reconnect loop and watchdog stop even when the state was
    // offline already.
    context->offlineByChoice = true;
    if (context->account->status.exchange(ACCOUNT_STATUS_OFFLINE) == ACCOUNT_STATUS_OFFLINE)
        return false;
    OwnStatusAnnounce(ACCOUNT_STATUS_OFFLINE);
    return true;
}

void OwnStatusCloseLine(ClientContext* context)
{
    // Nothing signals this event, so the pumping wait lasts the whole pause; when it cannot be
    // made the line closes with no pause.
    HANDLE pause = CreateEventW(NULL, TRUE, FALSE, NULL);
    if (pause != NULL) {
        SysWaitPumping(pause, OWN_STATUS_OFFLINE_PAUSE_MS);
        CloseHandle(pause);
    }
    XMPPConnectionClose(&context->xmpp.connection);
}

void OwnStatusExit(ClientContext* context)
{
    context->offlineByChoice = true;
    XMPPConnectionClose(&context->xmpp.connection);
}

int OwnStatusAfterReconnect(int requested)
{
    // The range test takes the states from OFFLINE to AWAY as one unbroken run of values; anything
    // outside, such as a request never made, becomes online.
    return requested >= ACCOUNT_STATUS_OFFLINE && requested <= ACCOUNT_STATUS_AWAY ? requested : ACCOUNT_STATUS_ONLINE;
}

int OwnStatusRestore(ClientContext* context)
{
    Account* account = context->account;
    // When the line is down again the current state comes back unchanged and nothing is announced.
    if (!context->xmpp.connection.connected)
        return account->status;
    int state = OwnStatusAfterReconnect(context->requestedStatus);
    account->status = state;
    OwnStatusAnnounce(state);
    ShowLoggedInTip();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_APPLY_STATUS, "apply requested status %d",
             state);
    return state;
}

// This file's own macros end here (sources may be compiled in batches).
#undef OWN_STATUS_OFFLINE_PAUSE_MS
