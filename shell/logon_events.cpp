// The logon's engine callbacks. They run on the connection thread with the
// event table's mutex held; what they change in the client state they change
// there, and everything the user sees is posted to the logon dialog through
// g_logonWindow (engine/engine_ui.h). They stay registered after the dialog
// has gone: then the post finds no window, and the logged-in-once flag keeps
// the failure callbacks quiet.
#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/xmpp_transport.h"
#include "foundation/foundation.h"
#include "shell/connection_ui.h"
#include "shell/login_timing.h"
#include "shell/logon_dlg.h"
#include "shell/shell_messages.h"
#include "foundation/log_codes.h"

static void PostLogonEvent(LogonEvent event, LPARAM detail = 0)
{
    HWND logon = g_logonWindow;
    if (logon != NULL)
        PostMessageW(logon, WM_SHELL_LOGON_EVENT, (WPARAM)event, detail);
}

// The socket's local IPv4 address ("???.???.???.???" when it cannot be
// read) and port into the Account.
static void StoreLocalAddress(ClientContext* context)
{
    Account* account = context->account;
    unsigned long address = 0;
    int port = 0;
    char* text = NULL;
    if (XMPPTransportLocalEndpoint(&context->xmpp.connection.transport, &address, &port) == 0) {
        const unsigned char* octets = (const unsigned char*)&address;
        text = StrPrintf("%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    } else {
        text = StrDup("???.???.???.???");
        port = 0;
    }
    if (text == NULL)
        return;
    free(account->localAddress);
    account->localAddress = text;
    account->localPort = port;
}

// Event 0: the server accepted the login.
static int OnLoginAccepted(void*, void*)
{
    LoginTimingMark("login accepted");
    ClientContext* context = g_clientContext;
    Account* account = context->account;
    context->online = true;
    context->loggedInOnce = true;
    account->status = g_logonChosenStatus.load();
    context->requestedStatus = (int)g_logonChosenStatus;
    StoreLocalAddress(context);
    if (context->reconnecting) {
        ShowLoggedInTip();
        return 0;
    }
    AccountSetName(account, StrDup(account->jidParts != NULL ? account->jidParts->node : NULL));
    AccountOpenUserData(account);
    if (account->avatar == NULL) {
        account->avatar = (AvatarInfo*)SysAllocZero(sizeof(AvatarInfo));
    }
    if (account->avatar != NULL)
        AvatarLoad(account->avatar, account->jidParts != NULL ? account->jidParts->bareJid : account->jid);
    if (account->settings == NULL) {
        account->settings = (UserSettings*)SysAllocZero(sizeof(UserSettings));
        if (account->settings != NULL)
            account->settings->maxFileMb = -1;
    }
    if (account->settings != NULL)
        UserSettingsLoad(account->jidParts != NULL ? account->jidParts->bareJid : account->jid, account->settings);
    XMPPRequestUserConfig();
    ShowLoggedInTip();
    ScheduleAllGroupRequest();
    return 0;
}

// Event 51: the connection ended; before the roster arrived the input view
// comes back.
static int OnConnectionEnded(void*, void*)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_CONNECTION_END, "connection end");
    ClientContext* context = g_clientContext;
    if (context->loggedInOnce && !context->online && !context->loginRefused)
        PostLogonEvent(LOGON_EVENT_RESTORE_INPUT);
    return 0;
}

// Events 1 and 2: the server refused the login or found it in conflict.
static int OnRefused(LogonEvent event)
{
    ClientContext* context = g_clientContext;
    if (context->loggedInOnce)
        return 0;
    context->loginRefused = true;
    XMPPClearSessionId();
    PostLogonEvent(event);
    return 0;
}
static int OnAuthFailed(void*, void*) { return OnRefused(LOGON_EVENT_AUTH_FAILED); }
static int OnAuthConflict(void*, void*) { return OnRefused(LOGON_EVENT_AUTH_CONFLICT); }

// Event 13: the server cannot log this client in (argument: the reason). The
// logon says what is missing. A login that got this far before the roster
// (a directory refused after the authentication) has not completed: no
// reconnect loop retries it.
static int OnLoginImpossible(void*, void* reason)
{
    ClientContext* context = g_clientContext;
    if (context->loggedInOnce && g_logonWindow == NULL)
        return 0;   // a later reconnect: the engine's log has it
    context->loginRefused = true;
    context->loggedInOnce = false;
    XMPPClearSessionId();
    PostLogonEvent(LOGON_EVENT_LOGIN_IMPOSSIBLE, (LPARAM)reason);
    return 0;
}

// Event 4: the roster arrived; the dialog closes itself with success.
static int OnRosterLoaded(void*, void*)
{
    LoginTimingMark("roster loaded");
    PostLogonEvent(LOGON_EVENT_ROSTER_LOADED);
    Account* account = g_clientContext->account;
    RosterContact* own = RosterFindByJid(account->jidParts != NULL ? account->jidParts->bareJid : account->jid);
    if (own != NULL && own->name != NULL) {
        char* name = StrDup(own->name);
        if (name != NULL)
            AccountSetName(account, name);
    }
    return 0;
}

void RegisterLogonCallbacks(void)
{
    XMPPSetCallback(OnLoginAccepted, NULL, XMPP_EV_LOGIN_OK);
    XMPPSetCallback(OnConnectionEnded, NULL, XMPP_EV_CONNECTION_END);
    XMPPSetCallback(OnAuthFailed, NULL, XMPP_EV_AUTH_FAILED);
    XMPPSetCallback(OnAuthConflict, NULL, XMPP_EV_AUTH_CONFLICT);
    XMPPSetCallback(OnLoginImpossible, NULL, XMPP_EV_LOGIN_IMPOSSIBLE);
}

void RegisterRosterLoadedCallback(void)
{
    XMPPSetCallback(OnRosterLoaded, NULL, XMPP_EV_ROSTER_LOADED);
}
