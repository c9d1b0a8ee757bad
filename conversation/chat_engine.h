/*
 * chat_engine.h - what a chat session (chat_session.h) asks of the engine,
 * the contact stores and the configuration, and of the window's edits that
 * make the outgoing text. The session reaches them only through these two
 * interfaces: ChatRealEngine() carries the engine's calls out
 * (chat_engine.cpp), CChat fills ChatTextMaker with its input box and its
 * hidden scratch edit; tests fill both with fakes.
 *
 * Threads: the UI thread (the stores are read there, as the main window
 * reads them).
 */
#ifndef VANTRI_CONVERSATION_CHAT_ENGINE_H
#define VANTRI_CONVERSATION_CHAT_ENGINE_H

#include "classlib/classlib.h"
#include "conversation/outgoing_message.h"

struct MessageRecord;
struct RosterContact;
struct ChatFont;

class ChatEngine {
public:
    virtual ~ChatEngine() {}
    // --- the stores ------------------------------------------------------------
    // The contact of jid in the contact store; NULL when it knows none. The
    // record stays the store's.
    virtual const RosterContact* FindContact(const char* jid) = 0;
    // Whether jid is a discussion group of the room table.
    virtual bool IsRoom(const char* jid) = 0;
    // --- the account and the line ------------------------------------------------
    // Whether the line to the server is up.
    virtual bool LineUp() = 0;
    // Why the account may not send now (barred, offline), OUTGOING_OK when it may.
    virtual OutgoingRefusal SenderRefusal() = 0;
    // The own name as headers show it (new heap GBK text; NULL when there is
    // no account).
    virtual char* OwnName() = 0;
    // The own bare jid (the account's; NULL when none).
    virtual const char* OwnBareJid() = 0;
    // --- what goes out -----------------------------------------------------------
    // Queues message to peerJid; idOut (CHAT_MESSAGE_ID_SIZE bytes) gets its
    // id, "" when nothing went out.
    virtual void SendChat(const OutgoingMessage* message, const char* peerJid, char* idOut) = 0;
    // Queues the delivery receipt of record (the engine's one receipt sender).
    virtual void SendReceipt(const MessageRecord* record) = 0;
    // Queues a window shake to peerJid.
    virtual void SendShake(const char* peerJid) = 0;
    // --- the message log -----------------------------------------------------------
    // Writes the row of a sent message (echo: the RTF echoed) to peerJid;
    // false when there was nothing to write it with (no account, no echo).
    virtual bool LogSent(const char* peerJid, const char* echo) = 0;
    // --- the configuration ----------------------------------------------------------
    virtual bool EnterSends() = 0;    // Enter alone sends
    virtual bool CleanSession() = 0;  // closing the window empties the view
    // --- the account's rights and files -----------------------------------------------
    virtual bool HasAccount() = 0;
    // Whether the account may create discussion groups.
    virtual bool MayCreateGroups() = 0;
    // Takes the note that the screen capture saved a picture: true once per picture.
    virtual bool TakeCapture() = 0;
    // Writes the chat font to the account's font file (under lock).
    virtual void SaveFont(const ChatFont& font, HANDLE lock) = 0;
    // The picture file of jid's avatar, "" when it has none.
    virtual CString AvatarFile(const char* jid) = 0;
    // --- the stored history (UI thread) -----------------------------------------------
    // The rows of the stored history with peerJid (*rows) and its full pages
    // (*fullPages); false (both 0) without an account.
    virtual bool HistoryCount(const char* peerJid, int* rows, int* fullPages) = 0;
    // Reads page (from 1) of it, each row to row(data, columns, values,
    // names) with the message log's columns in table order.
    virtual void HistoryPage(int page, const char* peerJid, int (*row)(void*, int, char**, char**), void* data) = 0;
};

// The engine's calls (one for the process).
ChatEngine* ChatRealEngine();

// What the session asks of the edits that make the outgoing text: the input
// box and the hidden scratch edit that turns smileys into face codes.
class ChatTextMaker {
public:
    virtual ~ChatTextMaker() {}
    // The input's RTF (new heap text of *length bytes) when the input holds
    // text; NULL when it holds none.
    virtual char* InputRtf(int* length) = 0;
    // Why the input's objects cannot go out in the RTF form (rtfForm) or the
    // plain one; OUTGOING_OK when they can.
    virtual OutgoingRefusal CheckObjects(bool rtfForm) = 0;
    // Turns the input (its RTF inputRtf) into what goes out: *send the RTF to
    // send, *echo the indented RTF to echo (heap texts the caller frees; NULL
    // when empty), *text the message's text with face codes for smileys.
    virtual void MakeText(const char* inputRtf, int inputLength, char** send, int* sendLength, char** echo,
                          int* echoLength, CString* text) = 0;
    // The input as it stands now: its RTF's length and its object count.
    virtual void InputNow(int* rtfLength, int* objects) = 0;
};

#endif
