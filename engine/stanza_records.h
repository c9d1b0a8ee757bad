// The records of received stanzas: MessageRecord (a message stanza),
// PresenceRecord (a presence stanza) and SendDataRecord (a file-transfer
// signal, filled by the iq dispatcher), and the readers that make the first two
// from a parsed stanza. Every text field is a heap text in the system ANSI code
// page (GBK; bodyUtf8 UTF-8) or NULL. Records are made on the receive thread, travel to the UI
// thread inside window messages (dispatch queues) and are freed by whoever
// holds them last; no record is shared by two threads at once.
#ifndef VANTRI_ENGINE_STANZA_RECORDS_H
#define VANTRI_ENGINE_STANZA_RECORDS_H

#include <windows.h>
#include <msxml2.h>

struct ListNode;

// One received message stanza.
struct MessageRecord {
    char* body;          // text of /message/body, unpacked when it came compressed
    char* bodyRtf;       // the body's characters that GBK cannot hold kept: its text escaped
                         // for RTF (WideToRtfEscaped); NULL when body holds it all
    char* bodyUtf8;      // the same text in UTF-8; NULL when body holds it all
    char* errorCode;     // "code" of /message[@type="error"]/error[@code]
    char* errorText;     // text of that error node
    char* from;
    char* orgfrom;       // first sender of a relayed (room) message
    char* id;
    char* lang;          // xml:lang
    char* time;          // the server's send time as text
    char* to;
    char* subject;
    char* thread;
    char* actionType;    // attributes of /message/vtraction
    char* actionSid;
    char* actionSubtype;
    char* actionParam1;  // texts of /message/vtraction/param1..3
    char* actionParam2;
    char* actionParam3;
    char* type;
    char* subtype;
    char* mbtype;
    char* msgid;
    char* url;
    __int64 arrivalTime; // seconds since 1970 (UTC) when the record was made
    __int64 sentTime;    // seconds since 1970 (UTC) of the server's delay stamp (a message that
                         // waited in offline storage: when it was sent); 0 without one
    int zip;             // 1 when the body was sent compressed
    int orglen;          // announced length of the uncompressed body
};

// One received presence stanza.
struct PresenceRecord {
    char* from;
    char* show;
    char* type;
    char* status;
    int priority;        // /presence/priority, or defaulted from type and show
    char* mucNamespace;  // "http://jabber.org/protocol/muc#user" or NULL
    ListNode* members;   // RoomMemberItem list of the muc#user items
    char* ownerJid;      // jid of the last item with affiliation "owner"
    char* roomName;      // roomname attribute
    int itemCount;       // number of members
    int statusCode;      // "code" of /presence/x/status
    int login;           // 1 when /presence has a login attribute
    char* clientAddr;    // the sender's public address
    int clientPort;
    char* localAddr;     // the sender's LAN address
    int localPort;
};

// Results of a file-transfer signal.
enum SendDataResult {
    SEND_DATA_ACCEPT = 0,
    SEND_DATA_REJECT = 1,
    SEND_DATA_START = 2,
    SEND_DATA_CANCEL = 3
};

// One file-transfer signal from a peer.
struct SendDataRecord {
    char* from;
    char* to;
    char* fileName;
    int result;          // SendDataResult
    int port;
    int start;
    int size;
    char* sendId;
};

// Reads a message stanza into a new record (never NULL unless the heap is
// exhausted: then NULL with ERR_MEMORY). Missing parts stay NULL; a body
// marked compress="zip" with an orglen is unpacked (it stays packed when it
// does not unpack). A body with characters GBK cannot hold (they are "?" in
// body) also comes as bodyRtf and bodyUtf8, which keep them. The stamp of a child "delay" (urn:xmpp:delay) or "x"
// (jabber:x:delay) gives sentTime. Free with MessageRecordFree.
MessageRecord* ParseMessageStanza(IXMLDOMDocument2* document);

// The time of a delay stamp as seconds since 1970 (UTC): the form of
// urn:xmpp:delay ("2024-03-05T08:09:10Z", with optional fractions of a second
// and a "+hh:mm"/"-hh:mm" offset in place of "Z") and the legacy form of
// jabber:x:delay ("20240305T08:09:10", UTC). 0 for NULL or anything else.
__int64 XMPPDelayStampSeconds(const char* stamp);

// Reads a presence stanza into a new record (NULL only with ERR_MEMORY).
// Clear with PresenceRecordClear, then free() the record.
PresenceRecord* ParsePresenceStanza(IXMLDOMDocument2* document);

// Frees every text of the record, not the record; NULL is ignored.
void MessageRecordClear(MessageRecord* record);
// MessageRecordClear and free of the record; NULL is ignored. Its signature
// fits ListFree, so it also frees pending-message lists.
void MessageRecordFree(void* record);

// Frees the texts and the member list (each item with RoomFreeMemberItem);
// the record itself stays. NULL is ignored.
void PresenceRecordClear(PresenceRecord* record);
// PresenceRecordClear and free of the record; NULL is ignored.
void PresenceRecordFree(PresenceRecord* record);

// New zero-filled record (NULL with ERR_MEMORY).
SendDataRecord* SendDataRecordNew(void);
// Frees send id, from, to and file name, then the record; NULL is ignored.
void SendDataRecordFree(SendDataRecord* record);

#endif
