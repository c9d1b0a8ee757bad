// The invitation fields of a peer's offer (call_offer.h).
#include "shell/call_offer.h"

#include <stdlib.h>

#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "shell/rtc_invitation.h"

bool CallOfferNote(RtcInvitation* fields, const char* from, const char* senderBare, bool whiteboard)
{
    // Without a bare jid, no contact is looked up, and the offer is labelled with from as it
    // stands.
    RosterContact* contact = senderBare != NULL ? RosterFindByJid(senderBare) : NULL;
    CString peer = CString::FromGbk(from);
    if (contact != NULL)
        peer = CString::FromGbk(contact->name != NULL ? contact->name : contact->jid) + L"(" +
               CString::FromGbk(contact->jid) + L")";
    fields->whiteboard = whiteboard ? 1 : 0;
    if (!whiteboard)
        fields->waitingText = L"正在与" + peer + L"视频";
    fields->peerLabel = peer;
    const char* jid = contact != NULL ? contact->jid : from;
    free(fields->peerJid);
    fields->peerJid = jid != NULL ? StrDup(jid) : NULL;
    // True when there was no jid to copy, or when the copy succeeded.
    return jid == NULL || fields->peerJid != NULL;
}
