/*
 * incoming_message.h - what the chat window does with a message or action
 * that arrives, decided without the window: nothing (no body), nothing here
 * (a video or whiteboard invitation, the main window's), a notice line (a
 * shake, or the peer's end or refusal of a session), or the message under
 * a header: the body as RTF or escaped into the body template, whether a
 * receipt goes back, the header's name and time.
 *
 * CChat::ShowIncomingMessage (chat_incoming.cpp) acts on the record. Looks
 * senders up in the contact store; UI thread, as the store's other readers
 * of contact names.
 */
#ifndef VANTRI_CONVERSATION_INCOMING_MESSAGE_H
#define VANTRI_CONVERSATION_INCOMING_MESSAGE_H

#include <time.h>

#include "classlib/classlib.h"

struct MessageRecord;

enum IncomingKind {
    INCOMING_NOTHING,    // nothing shows and the window stays as it is
    INCOMING_INVITATION, // a video or whiteboard invitation: not the chat window's
    INCOMING_ACTION,     // a notice line
    INCOMING_MESSAGE,    // the message under the peer's header
};

// What the window shows for one record.
struct IncomingShow {
    IncomingKind kind = INCOMING_NOTHING;
    bool shake = false;            // action: the window shakes
    bool peerEnded = false;        // action: the peer ended or refused a video or whiteboard session
    CString notice;                // action: the notice text
    const char* body = NULL;       // message: the text that goes into the view
    bool plain = false;            // message: body goes in as plain text, not RTF
    const char* text = NULL;       // message: the text escaped into body (NULL when body is the record's RTF or plain)
    bool receipt = false;          // message: a direct message, whose sender waits for a receipt
    const char* headerName = NULL; // message: the header's name (borrowed from the store or the window)
    time_t time = 0;               // message: the header's time
    char* escaped = NULL;          // heap text body points at when the body was escaped
};

// Fills *out (IncomingShowClear frees it) for record (NULL allowed) in the
// window of peerName and peerJid (either may be NULL) at now. Action types
// are compared ignoring case; an unknown action shows like a message. A
// body that does not begin with "{\rtf" is escaped into the body template
// (plain text when that fails); an empty body shows nothing. The header
// names a room member (orgfrom) the store knows, else the peer; its time is
// the sending time of a message that waited, else the arrival, else now.
void IncomingShowMake(const MessageRecord* record, const char* peerName, const char* peerJid, time_t now,
                      IncomingShow* out);

// Frees the escaped body; the record can be filled again.
void IncomingShowClear(IncomingShow* show);

#endif
