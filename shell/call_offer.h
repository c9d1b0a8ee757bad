// A peer's video or whiteboard offer as it arrives in a chat message (the
// "video" and "whiteboard" actions): the invitation fields it fills for the
// session control and the invitation dialog (rtc_invitation.h). A plain
// function over the contact store; the main window's message handler calls
// it before the session control looks at the invitation. UI thread.
#ifndef VANTRI_SHELL_CALL_OFFER_H
#define VANTRI_SHELL_CALL_OFFER_H

struct RtcInvitation;

// Fills fields from an offer of from (the full address) whose bare jid is
// senderBare: the peer label is the contact's name (its jid when it has
// none) + "(" + jid + ")" for a known contact, else from itself; the peer
// jid is the contact's jid, else from; the whiteboard flag is whiteboard;
// a video offer's waiting text becomes "正在与" + label + "视频" (a
// whiteboard offer leaves it as it was). FALSE when the peer jid could not
// be copied (it is cleared then); the other fields are set all the same.
bool CallOfferNote(RtcInvitation* fields, const char* from, const char* senderBare, bool whiteboard);

#endif
