/*
 * rtc_invitation.h - the state of the one video or whiteboard invitation or
 * session of the client: what the peer's action messages fill in (waiting
 * text, peer label and jid, whiteboard flag) and the flags the session
 * control, the invitation and video dialogs and the chat windows share.
 * The application object shows these fields as its own members; the
 * session control and the conversation windows reach them here. UI thread only.
 */
#ifndef VANTRI_SHELL_RTC_INVITATION_H
#define VANTRI_SHELL_RTC_INVITATION_H

#include <windows.h>

#include "classlib/text.h"

struct RtcInvitation {
    CString waitingText;       // shown while a video invitation waits
    CString peerLabel;         // the peer's name followed by its jid in parentheses
    char* peerJid = NULL;      // heap jid (GBK) of the peer, NULL when none
    BYTE sessionRunning = 0;   // an RTC session runs
    BYTE whiteboard = 0;       // the invitation or session is a whiteboard (else video)
    BYTE videoSession = 0;     // a video session is active
    BYTE incoming = 0;         // the session was offered by the peer
    BYTE inviteSent = 0;       // the own invitation waits for the peer
    BYTE peerEnded = 0;        // the peer ended or refused the session first
    BYTE accepted = 0;         // a session was accepted: it ends with an end message
};

// The process's one invitation record (made on first use, never freed).
RtcInvitation& RtcInvitationFields();

// Replaces the peer jid by a heap copy of jid (NULL clears it). FALSE when
// the copy cannot be made (the jid is then cleared).
BOOL RtcInvitationSetPeerJid(const char* jid);

// The own bare jid the session's action messages come from (the account's
// parsed jid, else the account text); NULL before login. Not a copy.
const char* RtcOwnJid(void);

// Sends the end of the accepted session to the peer ("closevideo", or
// "closewhiteboard" when whiteboard is set) unless the peer ended it first;
// then clears the peer-ended and accepted flags. Nothing when no session
// was accepted. TRUE when an end message was queued.
BOOL RtcInvitationEndAccepted(BOOL whiteboard);

#endif
