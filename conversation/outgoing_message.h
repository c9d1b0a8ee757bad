/*
 * outgoing_message.h - what the chat window sends, decided without the
 * window: whether the user may send, the form a peer takes (RTF for peers
 * of this client and rooms, UTF-8 plain text for others), the body that
 * goes out (packed from CHAT_ZIP_THRESHOLD bytes of RTF on, refused past
 * the server's stanza limit), whether the message is echoed, the receipt
 * table's entry and mark, the message-log row with its timer, and whether
 * a window shake goes out.
 *
 * CChat::OnSendMessage (chat_send.cpp) reads its input box and acts on the
 * results; CChat::OnShake (chat_incoming.cpp) on the shake's. UI thread
 * (the log text uses the RTF converter); the rest are pure or call the
 * engine's sender.
 */
#ifndef VANTRI_CONVERSATION_OUTGOING_MESSAGE_H
#define VANTRI_CONVERSATION_OUTGOING_MESSAGE_H

#include <stddef.h>

#include <vector>

struct Account;
struct RosterContact;
struct MessageLogEntry;

// Bytes of RTF from which a message is sent compressed.
#define CHAT_ZIP_THRESHOLD 10241
// Bytes a message body may have: the server ends the connection of a
// stanza larger than it takes (Prosody's default: 256 KiB for the stanza).
#define CHAT_BODY_LIMIT (240 * 1024)
// Input RTF shorter than this with a blank text is not echoed.
#define CHAT_BLANK_RTF_LIMIT 230

// Why a message stays in the input box.
enum OutgoingRefusal {
    OUTGOING_OK = 0,
    OUTGOING_BARRED,             // the server bars this account from sending
    OUTGOING_OFFLINE,            // the client is not online
    OUTGOING_PICTURE_UNREADABLE, // an object is neither a smiley nor a readable picture
    OUTGOING_PICTURES_TOO_LARGE, // the pictures alone, packed, pass CHAT_BODY_LIMIT
    OUTGOING_TOO_LARGE,          // the packed message passes CHAT_BODY_LIMIT
    OUTGOING_NOT_CARRIED,        // plain text with a character UTF-8 in XML cannot carry, or nothing left
};

// Least time between two window shakes the user sends, in ms.
#define CHAT_SHAKE_INTERVAL_MS 4000

// What the shake button does.
enum OutgoingShake {
    OUTGOING_SHAKE_NOTHING,   // a room, or a peer the contact store does not know
    OUTGOING_SHAKE_PEER_AWAY, // the peer is offline or invisible: a notice says so
    OUTGOING_SHAKE_TOO_OFTEN, // the last shake went out CHAT_SHAKE_INTERVAL_MS or less ago
    OUTGOING_SHAKE_SEND,      // the shake goes out
};

// The shake of a window (a room or not) with contact (NULL: unknown), the
// last shake sent at lastShakeTime (ms clock; 0: none yet), at now.
OutgoingShake OutgoingShakeVerdict(bool isRoom, const RosterContact* contact, long long lastShakeTime, long long now);

// The refusal of an account (NULL: none yet) that is or is not online:
// OUTGOING_BARRED before OUTGOING_OFFLINE; OUTGOING_OK when it may send.
OutgoingRefusal OutgoingCheckSender(const Account* account, bool online);

// Writes the log line of a picture or size refusal and returns the text of
// the message box that tells the user (NULL for OUTGOING_OK).
const wchar_t* OutgoingRefusalReport(OutgoingRefusal refusal);

// Whether a peer takes RTF: a contact (contact not NULL) whose last
// presence had no resource or "VantriClient" (case ignored); else a room.
bool OutgoingPeerTakesRtf(const RosterContact* contact, bool isRoom);

// The refusal for the input's pictures, given their RTF groups (length
// bytes): OUTGOING_PICTURES_TOO_LARGE when from CHAT_ZIP_THRESHOLD bytes on
// they cannot be packed or pack past CHAT_BODY_LIMIT, else OUTGOING_OK.
OutgoingRefusal OutgoingCheckPictureGroups(const char* groups, size_t length);

// The body of one message as it goes out.
struct OutgoingMessage {
    char* body = NULL;      // heap: RTF, packed RTF or UTF-8 text; NULL: nothing goes out
    int zip = 0;            // 1: body is RTF packed with ZipBase64
    int originalLength = 0; // bytes of the RTF before packing (zip only)
};

// Builds *out (OutgoingMessageClear frees it). rtfForm: sendRtf (length
// bytes) goes out as it is up to CHAT_ZIP_THRESHOLD - 1 bytes, packed from
// there (unpacked when packing fails); OUTGOING_TOO_LARGE when the packed
// body passes CHAT_BODY_LIMIT (out stays empty). Plain form: plainText (the
// input's UTF-16 text, smileys as codes) without picture marks in UTF-8,
// every character as the input shows it; OUTGOING_NOT_CARRIED (out stays
// empty) when it holds a character UTF-8 in an XML stream cannot carry (a
// lone surrogate, a control character other than tab, CR and LF, U+FFFE,
// U+FFFF) or when nothing is left to send (pictures only). An empty or
// NULL text leaves no body, without a refusal. NULL texts are allowed.
OutgoingRefusal OutgoingMessageMake(bool rtfForm, const char* sendRtf, int sendLength, const wchar_t* plainText,
                                    OutgoingMessage* out);

// Frees the body; NULL is allowed.
void OutgoingMessageClear(OutgoingMessage* message);

// Queues the message from ownJid to peerJid (XMPPSendChatMessage); idOut
// (CHAT_MESSAGE_ID_SIZE bytes) gets its id. Nothing goes out, idOut is
// empty and 0 is returned when there is no body; else the sender's result.
int OutgoingMessageSend(const OutgoingMessage* message, const char* peerJid, const char* ownJid, char* idOut);

// Whether a sent message is echoed into the view: not when its text (the
// input's text, face codes for smileys) is blank and the input holds
// nothing else: its RTF shorter than CHAT_BLANK_RTF_LIMIT, or no object.
bool OutgoingEchoes(const wchar_t* text, int inputRtfLength, int inputObjects);

// The receipt table's value for a message whose header line ends at
// headerPosition in a view that holds marks receipt marks (the table counts
// positions without them); -1 when no receipt is to be waited for: no
// header (position 0 or less) or no message id.
int OutgoingReceiptPosition(int headerPosition, const char* messageId, int marks);

// Where the receipt mark of a message goes in the view: position is its
// receipt table value (counted without marks), marks the places of the
// marks already in the view, counted the same way, ascending. Returns the
// end of the message's header line, position - 1, moved on by the marks
// before it (their count in *shift), or -1 (shift untouched) when the
// message has no such place (position 2 or less).
int OutgoingReceiptMarkAt(const std::vector<int>& marks, int position, int* shift);

// Records the mark of the message at position (as above) among marks,
// keeping them in order.
void OutgoingReceiptMarkAdd(std::vector<int>* marks, int position);

// Fills *entry with the log row of echo (the RTF echoed, sent by account
// to peerJid in session sessionId) and returns true; false (nothing to log)
// when account or echo is NULL. The entry's texts are borrowed, except its
// plain text, which *plain holds as new heap text for the caller to free
// after the insert (NULL when it could not be made: the entry then has "").
bool OutgoingLogEntry(const Account* account, const char* peerJid, const char* sessionId, const char* echo,
                      MessageLogEntry* entry, char** plain);

// One tick of the log timer (every 300 ms after a send, *logTick starts at
// 1): true when the waiting row is due now (from the second tick of a
// window's first row on; the counter then starts again, so a later row is
// due on its first tick). Advances *logTick.
bool OutgoingLogTick(int* logTick);

#endif
