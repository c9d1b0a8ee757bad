/*
 * delivery_notice.h - the notice line of a chat message that did not reach
 * its peer (engine/chat_delivery.h): it names the start of the message, and
 * says whether it will be sent again, was given up, or arrived after all. Pure functions on GBK
 * text; UI thread (RTF bodies go through the converter, as ChatLogText).
 */
#ifndef VANTRI_CONVERSATION_DELIVERY_NOTICE_H
#define VANTRI_CONVERSATION_DELIVERY_NOTICE_H

// Characters of a message's start that a notice quotes.
#define CHAT_DELIVERY_QUOTE_CHARS 12

// The start of a message body (RTF or plain GBK text) for a notice: its text
// with every run of white space as one space, without white space at either
// end, cut to CHAT_DELIVERY_QUOTE_CHARS characters followed by "…" when it is
// longer. New heap GBK text; "" for a NULL or empty body; NULL with
// ERR_MEMORY.
char* ChatMessageStart(const char* body);

struct ChatDeliveryNotice;

// What a notice says of its message.
enum ChatDeliveryNoticeKind {
    CHAT_NOTICE_GIVEN_UP = 0, // not delivered, given up
    CHAT_NOTICE_KEPT,         // not delivered, sent again later
    CHAT_NOTICE_ARRIVED,      // given up earlier, but it arrived after all
};

// The notice text (GBK) for a message with body (NULL when unknown):
// kept: "消息“<start>”未能送达，稍后将重新发送。"; given up:
// "消息“<start>”未能送达对方。"; arrived: "消息“<start>”已送达对方。";
// without a start the same with "一条消息" in place of the quoted message.
// New heap text; NULL with ERR_MEMORY.
char* ChatDeliveryNoticeText(const char* body, ChatDeliveryNoticeKind kind);

// The kind of the engine's notice.
ChatDeliveryNoticeKind ChatDeliveryNoticeKindOf(const ChatDeliveryNotice* notice);

#endif
