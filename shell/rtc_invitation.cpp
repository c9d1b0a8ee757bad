/*
 * rtc_invitation.cpp - the one invitation record.
 */
#include "shell/rtc_invitation.h"

#include <cstdlib>
#include <cstring>

#include "engine/account.h"
#include "engine/jid.h"
#include "engine/client_context.h"
#include "engine/stanza_builders.h"

RtcInvitation& RtcInvitationFields()
{
    // A function-local static, built on the first call and the same record for every caller
    // afterwards.
    static RtcInvitation fields;
    return fields;
}

BOOL RtcInvitationSetPeerJid(const char* jid)
{
    RtcInvitation& fields = RtcInvitationFields();
    // The old copy is freed first. For example, NULL clears the jid and returns TRUE, while a
    // failed _strdup leaves NULL and returns FALSE.
    free(fields.peerJid);
    fields.peerJid = jid != NULL ? _strdup(jid) : NULL;
    return jid == NULL || fields.peerJid != NULL;
}

const char* RtcOwnJid(void)
{
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    if (account == NULL) return NULL;
    // The parsed bare jid is preferred, and the raw account text is the fallback when parsing left
    // none.
    if (account->jidParts != NULL && account->jidParts->bareJid != NULL) return account->jidParts->bareJid;
    return account->jid;
}

BOOL RtcInvitationEndAccepted(BOOL whiteboard)
{
    RtcInvitation& fields = RtcInvitationFields();
    if (!fields.accepted) return FALSE;
    BOOL sent = FALSE;
    // When the peer ended first, no end message goes out and the flag is reset for the next
    // session. With no peer jid or no own jid nothing is sent either, yet accepted is still
    // cleared below.
    if (fields.peerEnded) {
        fields.peerEnded = 0;
    } else if (fields.peerJid != NULL && RtcOwnJid() != NULL) {
        if (whiteboard)
            XMPPSendWhiteboardAction(RtcOwnJid(), fields.peerJid, 1);
        else
            XMPPSendVideoAction(RtcOwnJid(), fields.peerJid, 1);
        sent = TRUE;
    }
    fields.accepted = 0;
    return sent;
}
