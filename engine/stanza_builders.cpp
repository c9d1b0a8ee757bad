// The stanza builders of messages, presences, receipts, file-transfer signals
// and actions, the room invitation, the ping and the authentication digest.
// The builders of iq requests that expect an answer are in iq_builders.cpp.
// Every value placed in a stanza is XML-escaped, so that no text from a user,
// a file, a peer or the command line can change the stanza's structure.
// Called from the UI, receive and transfer threads.
#include "engine/stanza_builders.h"
#include "engine/stanza_builder_util.h"

#include <stdlib.h>
#include <string.h>
#include "engine/account.h"
#include "engine/chat_outbox.h"
#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/send_queue.h"
#include "engine/stanza_id.h"
#include "foundation/charset.h"
#include "foundation/digest.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"

// A contact that runs this client (its last presence named "VantriClient",
// or none came yet, as the chat window decides) answers receipts; rooms and
// other peers do not.
static bool PeerAnswersReceipts(const char* peerJid)
{
    // A contact with no resource counts as answering, because the chat window decides the same way
    // before any presence has come.
    if (!peerJid) return false;
    // The roster lock is held for the lookup and the resource test, since contact points into the
    // shared store.
    RosterStoreLock();
    RosterContact* contact = RosterFindByJid(peerJid);
    bool answers = contact && (!contact->resource || StrICompare(contact->resource, "VantriClient") == 0);
    RosterStoreUnlock();
    return answers;
}

int XMPPSendChatMessage(char* idOut, const char* peerJid, const char* ownJid, const char* body, int zip, int orglen)
{
    if (idOut) idOut[0] = 0;
    if (BuilderQuitting()) return 0;
    // The id is used in the stanza, in the outbox entry and in idOut, so it is generated once here
    // and freed at the end.
    char* id = StanzaId();
    EscapedValues v(peerJid, ownJid, body);
    // If the id or an escape fails, nothing is queued and idOut stays empty; the function still
    // returns 0.
    if (id && v.ok) {
        char* text = zip ? StrPrintf("<message type=\"chat\" id=\"%s\" to=\"%s\" from=\"%s\" compress=\"zip\" "
                                     "orglen=\"%d\"><body>%s</body></message>",
                                     id, v[0], v[1], orglen, v[2])
                         : StrPrintf("<message type=\"chat\" id=\"%s\" to=\"%s\" from=\"%s\"><body>%s</body></message>",
                                     id, v[0], v[1], v[2]);
        // Kept until its receipt comes, for a resend after a dropped line.
        if (text && PeerAnswersReceipts(peerJid)) ChatOutboxAdd(id, text);
        // ChatOutboxAdd runs before queueing, so the text is already in the outbox when the send
        // thread writes it and reports it to ChatOutboxWritten.
        BuilderQueue(text);
        if (idOut) {
            // The id is cut to CHAT_MESSAGE_ID_SIZE - 1 characters and always terminated.
            strncpy(idOut, id, CHAT_MESSAGE_ID_SIZE - 1);
            idOut[CHAT_MESSAGE_ID_SIZE - 1] = 0;
        }
    }
    free(id);
    return 0;
}

static bool Given(const char* text)
{
    // An empty text counts as absent: it adds neither an attribute nor an element.
    return text && text[0];
}

int XMPPSendPresence(const char* status, const char* type, const char* show)
{
    if (BuilderQuitting()) return 0;
    EscapedValues v(status, type, show);
    if (!v.ok) return 0;
    // Example: type NULL, show "away", status "" gives <presence><show>away</show></presence>; the
    // values come from v, so they are escaped.
    char* text = StrPrintf("<presence%s%s%s>%s%s%s%s%s%s</presence>", Given(type) ? " type=\"" : "", Given(type) ? v[1] : "",
                           Given(type) ? "\"" : "", Given(show) ? "<show>" : "", Given(show) ? v[2] : "",
                           Given(show) ? "</show>" : "", Given(status) ? "<status>" : "", Given(status) ? v[0] : "",
                           Given(status) ? "</status>" : "");
    BuilderQueue(text);
    return 0;
}

int XMPPSendMessageReached(const char* messageId, const char* senderJid, const char* ownJid)
{
    if (BuilderQuitting()) return 0;
    EscapedValues v(senderJid, ownJid, messageId);
    // The iq id comes from the registered request, not from StanzaId; v[0] is the sender, so the
    // receipt is addressed back to whoever sent the message.
    IqRequest* request = v.ok ? XMPPNewRequest(IQ_SEND_DATA, NULL, NULL) : NULL;
    if (!request) return 0;
    BuilderQueue(StrPrintf("<iq id=\"%s\" type=\"set\" to=\"%s\" from=\"%s\"><query xmlns=\"vt:iq:message_status\" "
                           "result=\"reach\" sendid=\"%s\"></query></iq>",
                           request->idText, v[0], v[1], v[2]));
    return 0;
}

int XMPPSendDataStart(const char* transferId, const char* peerJid, const char* ownJid, const char* fileName, int size)
{
    if (BuilderQuitting()) return 0;
    EscapedValues v(peerJid, ownJid, transferId, fileName);
    IqRequest* request = v.ok ? XMPPNewRequest(IQ_SEND_DATA, NULL, NULL) : NULL;
    if (!request) return 0;
    // start is always 0: the announcement is always for the whole file, from its first byte.
    BuilderQueue(StrPrintf("<iq id=\"%s\" type=\"set\" to=\"%s\" from=\"%s\"><query xmlns=\"vt:iq:senddata\" "
                           "result=\"startsend\" sendid=\"%s\" filename=\"%s\" start=\"%d\" size=\"%d\"></query></iq>",
                           request->idText, v[0], v[1], v[2], v[3], 0, size));
    return 0;
}

// A senddata signal that expects no answer; extra is placed after sendid.
static int SendDataSignal(const char* result, const char* transferId, const char* peerJid, const char* ownJid,
                          const char* extra)
{
    // Unlike the senddata start, these signals register no request, because no answer is expected,
    // so a fresh stanza id is used.
    if (BuilderQuitting()) return 0;
    char* id = StanzaId();
    EscapedValues v(peerJid, ownJid, transferId);
    if (id && v.ok)
        BuilderQueue(StrPrintf("<iq id=\"%s\" type=\"set\" to=\"%s\" from=\"%s\"><query xmlns=\"vt:iq:senddata\" "
                               "result=\"%s\" sendid=\"%s\"%s></query></iq>",
                               id, v[0], v[1], result, v[2], extra));
    free(id);
    return 0;
}

int XMPPSendDataAccept(const char* transferId, const char* peerJid, const char* ownJid, int port)
{
    // extra is escaped by no one, so only this formatted number goes into it; a space, port=,
    // quotes and the digits of any int fit in 32 bytes.
    char extra[32];
    wsprintfA(extra, " port=\"%d\"", port);
    return SendDataSignal("accept", transferId, peerJid, ownJid, extra);
}

int XMPPSendDataReject(const char* transferId, const char* peerJid, const char* ownJid)
{
    return SendDataSignal("reject", transferId, peerJid, ownJid, "");
}

int XMPPSendDataCancel(const char* transferId, const char* peerJid, const char* ownJid)
{
    return SendDataSignal("cancelsend", transferId, peerJid, ownJid, "");
}

// An action message (vtraction of the given type) from ownJid to peerJid.
static int SendAction(const char* ownJid, const char* peerJid, const char* type)
{
    if (BuilderQuitting()) return 0;
    char* id = StanzaId();
    EscapedValues v(peerJid, ownJid);
    if (id && v.ok)
        BuilderQueue(StrPrintf("<message xmlns=\"jabber:client\" id=\"%s\" to=\"%s\" from=\"%s\"><vtraction "
                               "type=\"%s\"/></message>",
                               id, v[0], v[1], type));
    free(id);
    return 0;
}

int XMPPSendShake(const char* ownJid, const char* peerJid)
{
    return SendAction(ownJid, peerJid, "shake");
}

int XMPPSendVideoAction(const char* ownJid, const char* peerJid, int ending)
{
    return SendAction(ownJid, peerJid, ending ? "closevideo" : "video");
}

int XMPPSendWhiteboardAction(const char* ownJid, const char* peerJid, int ending)
{
    return SendAction(ownJid, peerJid, ending ? "closewhiteboard" : "whiteboard");
}

int XMPPSendRefuseAction(const char* peerJid, const char* ownJid, int video)
{
    // The parameters come in peer-then-own order but are passed on in SendAction's own-then-peer
    // order.
    return SendAction(ownJid, peerJid, video ? "Refusevideo" : "Refusewhiteboard");
}

// The canned replies, in UTF-8 (the same bytes as their GBK texts converted).
static const char* AutoReplyText(const Account* account)
{
    // Busy takes precedence over the away reasons; the texts are fixed UTF-8 bytes, so they need
    // no escaping before XMPPSendChatMessage escapes the body.
    if (account->status == ACCOUNT_STATUS_BUSY) return "\xE6\x88\x91\xE7\x8E\xB0\xE5\xBF\x99,\xE4\xB8\x80\xE4\xBC\x9A\xE5\x86\x8D\xE8\x81\x8A"; // 我现忙,一会再聊
    if (account->status != ACCOUNT_STATUS_AWAY) return NULL;
    switch (account->awayReason) {
    case AWAY_REASON_REPLY1: // 您好,我现在有事不在
        return "\xE6\x82\xA8\xE5\xA5\xBD,\xE6\x88\x91\xE7\x8E\xB0\xE5\x9C\xA8\xE6\x9C\x89\xE4\xBA\x8B\xE4\xB8\x8D\xE5\x9C\xA8";
    case AWAY_REASON_REPLY2: // 工作中,请勿打扰
        return "\xE5\xB7\xA5\xE4\xBD\x9C\xE4\xB8\xAD,\xE8\xAF\xB7\xE5\x8B\xBF\xE6\x89\x93\xE6\x89\xB0";
    case AWAY_REASON_REPLY3: // 我去吃饭了,一会再聊
        return "\xE6\x88\x91\xE5\x8E\xBB\xE5\x90\x83\xE9\xA5\xAD\xE4\xBA\x86,\xE4\xB8\x80\xE4\xBC\x9A\xE5\x86\x8D\xE8\x81\x8A";
    }
    return NULL;
}

int XMPPSendAutoReply(const char* ownJid, const char* peerJid)
{
    const Account* account = BuilderAccount();
    const char* reply = account ? AutoReplyText(account) : NULL;
    // The reply goes out as an ordinary chat message, so it gets a new id and is kept in the
    // outbox like any other message.
    if (reply) XMPPSendChatMessage(NULL, peerJid, ownJid, reply, 0, 0);
    return 0;
}

int XMPPSendPing(void)
{
    const Account* account = BuilderAccount();
    if (BuilderQuitting() || !account) return 0;
    // The domain from jidParts is the ping's target; if jidParts is missing, v[1] is an empty
    // text.
    char* id = StanzaId();
    EscapedValues v(account->jid, account->jidParts ? account->jidParts->domain : NULL);
    char* text = id && v.ok ? StrPrintf("<iq from=\"%s\" to=\"%s\" id=\"%s\" type=\"get\"><ping "
                                        "xmlns=\"urn:xmpp:ping\"/></iq>",
                                        v[0], v[1], id)
                            : NULL;
    // The ping watches the line while a new stream logs in too.
    XMPPSendLoginRaw(text);
    // A NULL text makes XMPPSendLoginRaw return 1 and queue nothing; the queue holds its own copy,
    // so text is freed here in either case.
    free(text);
    free(id);
    return 0;
}

// One item of the invitation's member block (values escaped for single quotes).
static char* InviteItem(const RoomMemberItem* item, const char* ownerJid)
{
    // Single quotes delimit the item's attributes, so apostrophes are escaped as well.
    char* jid = BuilderEscape(item->jid, true);
    if (!jid) return NULL;
    // The owner match ignores case, so two spellings of the same JID that differ only in case
    // still make the owner the moderator.
    bool owner = item->jid && ownerJid && StrICompare(item->jid, ownerJid) == 0;
    char* text = StrPrintf("<item jid='%s' affiliation='%s' role='%s'/>", jid, owner ? "owner" : "member",
                           owner ? "moderator" : "participant");
    free(jid);
    return text;
}

int XMPPSendRoomInvite(ListNode* members, const char* roomJid, const char* roomName, const char* ownerJid)
{
    const Account* account = BuilderAccount();
    if (BuilderQuitting() || !account) return 0;
    char* nameUtf8 = GbkToUtf8(roomName);
    // Only a given name that fails to convert stops the invitation; a NULL name goes on as an
    // empty roomname.
    if (roomName && !nameUtf8) return 0; // not GBK: nothing is sent
    EscapedValues v(account->jid, roomJid, nameUtf8);
    free(nameUtf8);
    if (!v.ok) return 0;
    char* block = StrDup("<x xmlns='http://jabber.org/protocol/muc#user'>");
    // The loop stops once block is NULL: a failed item or append frees the block, so the whole
    // invitation is dropped rather than sent with missing members.
    for (ListNode* node = ListHead(members); node && block; node = node->next) {
        char* item = InviteItem((const RoomMemberItem*)node->value, ownerJid);
        char* longer = item ? StrAppend(block, item) : NULL;
        if (!longer) free(block);
        block = longer;
        free(item);
    }
    // Example: two members give <x xmlns='...#user'><item .../><item .../></x>, which follows the
    // muc element inside the presence.
    char* closed = block ? StrAppend(block, "</x>") : NULL;
    if (!closed) {
        free(block);
        return 0;
    }
    BuilderQueue(StrPrintf("<presence from=\"%s\" to=\"%s\" roomname=\"%s\"><x "
                           "xmlns=\"http://jabber.org/protocol/muc\"/>%s</presence>",
                           v[0], v[1], v[2], closed));
    free(closed);
    return 0;
}

char* XMPPAuthDigest(const char* sessionId, const char* password)
{
    if (!sessionId || !password) return NULL;
    char* id = GbkToUtf8(sessionId);
    char* secret = GbkToUtf8(password);
    // The digest input is the session id followed directly by the password, both as UTF-8, with no
    // separator.
    char* joined = (id && secret) ? StrPrintf("%s%s", id, secret) : NULL;
    char* hex = NULL;
    if (joined) {
        unsigned char digest[SHA1_DIGEST_SIZE] = {0};
        Sha1Digest(joined, (int)strlen(joined), digest);
        hex = (char*)calloc(SHA1_DIGEST_SIZE * 2 + 1, 1);
        if (hex) {
            static const char digits[] = "0123456789abcdef";
            for (int i = 0; i < SHA1_DIGEST_SIZE; i++) {
                // Each byte becomes two lowercase hex digits, high nibble first: 0x3F gives "3f",
                // so the result has SHA1_DIGEST_SIZE * 2 characters.
                hex[2 * i] = digits[digest[i] >> 4];
                hex[2 * i + 1] = digits[digest[i] & 15];
            }
        } else {
            SetError(ERR_MEMORY, NULL);
        }
        // The raw digest and the joined text are wiped before they are freed, and so is the
        // converted password below, so they do not stay in freed memory.
        SecureZeroMemory(digest, sizeof(digest));
        SecureZeroMemory(joined, strlen(joined));
    }
    if (secret) SecureZeroMemory(secret, strlen(secret));
    free(joined);
    free(secret);
    free(id);
    return hex;
}
