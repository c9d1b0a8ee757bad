// Telling the sender's chat window that a chat message did not reach its
// peer: the server answered it with an error (the outbox keeps it for a later
// try, chat_outbox.h), or the outbox gave up on it after its last write went
// unanswered. The engine posts a ChatDeliveryNotice to the peer's chat window
// (WM_IM_MSGFAILED, engine/window_messages.h), or to the main window when the
// peer has none (it opens one); the window writes a notice line naming the
// message's start. Threads: the connection thread reports; the window frees the record.
#ifndef VANTRI_ENGINE_CHAT_DELIVERY_H
#define VANTRI_ENGINE_CHAT_DELIVERY_H

#include <windows.h>

#include "engine/window_messages.h"

// Log code of the report's entry.

// One message that did not reach its peer. Texts are heap texts in the ANSI
// code page (GBK) or NULL.
struct ChatDeliveryNotice {
    char* peer;       // the jid the message went to
    char* id;         // the message's id
    char* body;       // its body as the chat window sent it (RTF or plain text); NULL when unknown
    char* condition;  // the server's error condition; NULL when the outbox gave up without one
    int kept;         // 1: the outbox writes it again later; 0: given up
    int arrived;      // 1: no failure: a message given up earlier was answered after all (kept 0)
};

// Frees the texts and the record; NULL is ignored.
void ChatDeliveryNoticeFree(ChatDeliveryNotice* notice);

// The body of a chat message stanza as this client writes it (UTF-8,
// XML-escaped, packed when compress="zip" with orglen) as a new GBK text;
// NULL when the stanza has no body or memory is short.
char* ChatStanzaBody(const char* stanza);

// Logs that message id to peer did not reach it (with the server's condition,
// when known) and posts a notice with its body (GBK, RTF or plain text; NULL
// when unknown) to the peer's chat window, or to the main window when the
// peer has no chat window; with neither only the log has it. Any thread; the
// caller keeps its texts.
void ChatDeliveryReport(const char* peer, const char* id, const char* body, const char* condition, bool kept);

// Logs that message id to peer, given up earlier, was answered after all and
// posts a notice (arrived 1) as ChatDeliveryReport does.
void ChatDeliveryReportArrived(const char* peer, const char* id, const char* body);

#endif
