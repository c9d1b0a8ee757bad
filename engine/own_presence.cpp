// The own states' presence stanzas (see own_presence.h).
#include "engine/own_presence.h"

#include <stddef.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/stanza_builders.h"

// One row of the table: an own state and the presence type or show it sends, NULL for the
// attribute left out.
struct OwnPresence {
    int status;
    const char* type;
    const char* show;
};

// Online has no row, so it gets neither type nor show.
static const OwnPresence kOwnPresences[] = {
    {ACCOUNT_STATUS_OFFLINE, "unavailable", NULL},
    {ACCOUNT_STATUS_INVISIBLE, "invisible", NULL},
    {ACCOUNT_STATUS_BUSY, NULL, "dnd"},
    {ACCOUNT_STATUS_AWAY, NULL, "away"},
};

void OwnPresenceOf(int status, const char** type, const char** show)
{
    *type = NULL;
    *show = NULL;
    // The loop visits every row without stopping; the statuses in the table all differ, so at most
    // one row matches.
    for (const OwnPresence& presence : kOwnPresences) {
        if (presence.status == status) {
            *type = presence.type;
            *show = presence.show;
        }
    }
}

int XMPPSendStatusPresence(int status)
{
    const Account* account = EngineCurrentAccount();
    const char* type;
    const char* show;
    OwnPresenceOf(status, &type, &show);
    // The text is NULL when there is no Account or no settings, and goes to XMPPSendPresence as
    // such.
    const char* text = account != NULL && account->settings != NULL ? account->settings->statusText : NULL;
    return XMPPSendPresence(text, type, show);
}

int XMPPSendOwnPresence(void)
{
    const Account* account = EngineCurrentAccount();
    return account != NULL ? XMPPSendStatusPresence(account->status) : 0;
}
