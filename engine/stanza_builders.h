// The stanza builders: every stanza the windows and the engine send after
// login (chat messages, presences, receipts, file-transfer signals, actions,
// vCard, directory and roster requests, room invitations, pings) and the
// authentication digest. Each builder formats its stanza, XML-escapes every
// value that comes from users or files (bodies, status texts, file names, room
// and group names), registers a pending iq request where an answer is
// expected, and queues the text on the ClientContext's connection; nothing is
// queued while QuitFlag is set. Every builder frees what it allocated and
// returns 0 (a stanza that cannot be built is dropped silently).
// Texts passed in must already be UTF-8, except where a builder says it
// converts from GBK. "Account text" is the Account's jid as typed at logon.
// Threads: any thread (UI, receive, transfer threads).
#ifndef VANTRI_ENGINE_STANZA_BUILDERS_H
#define VANTRI_ENGINE_STANZA_BUILDERS_H

#include "engine/iq_request_table.h"
#include "engine/xmpp_event_table.h"

struct ListNode;

// Size of the caller's buffer that receives a chat message's id.
#define CHAT_MESSAGE_ID_SIZE 128

// Chat message from ownJid to peerJid with body (escaped here). With zip 1
// the body is the packed (ZipBase64) text and orglen its unpacked length. The
// new StanzaId is copied into idOut (at most 127 characters and a NUL) when
// idOut is not NULL.
int XMPPSendChatMessage(char* idOut, const char* peerJid, const char* ownJid, const char* body, int zip, int orglen);

// Presence with optional type and show, and an optional status text (escaped).
int XMPPSendPresence(const char* status, const char* type, const char* show);

// Delivery receipt ("reach") of messageId to the message's sender.
int XMPPSendMessageReached(const char* messageId, const char* senderJid, const char* ownJid);

// File-transfer signals of transfer id transferId between ownJid and peerJid.
// fileName (UTF-8) is escaped here.
int XMPPSendDataStart(const char* transferId, const char* peerJid, const char* ownJid, const char* fileName, int size);
int XMPPSendDataAccept(const char* transferId, const char* peerJid, const char* ownJid, int port);
int XMPPSendDataReject(const char* transferId, const char* peerJid, const char* ownJid);
int XMPPSendDataCancel(const char* transferId, const char* peerJid, const char* ownJid);

// Action messages (the vtraction element) from ownJid to peerJid: shake;
// video or "closevideo" when ending; whiteboard or "closewhiteboard" when
// ending; and the refusal of a session offered by the peer: "Refusevideo"
// when video is non-zero, else "Refusewhiteboard".
int XMPPSendShake(const char* ownJid, const char* peerJid);
int XMPPSendVideoAction(const char* ownJid, const char* peerJid, int ending);
int XMPPSendWhiteboardAction(const char* ownJid, const char* peerJid, int ending);
int XMPPSendRefuseAction(const char* peerJid, const char* ownJid, int video);

// Automatic reply to peerJid for the Account's state: away with reason 10, 11
// or 12, or busy, sends the canned text (GBK, converted to UTF-8) as a chat
// message; any other state sends nothing.
int XMPPSendAutoReply(const char* ownJid, const char* peerJid);

// Keep-alive ping from the account text to the own domain.
int XMPPSendPing(void);

// Requests (each registers an IqRequest of its kind first).
int XMPPRequestUserConfig(void);
// vCard of contactJid, or the own card when contactJid is NULL; callback and
// userData run when the answer has been stored, and also when the server
// answered with an error (it holds no vCard: nothing is stored then).
int XMPPRequestVCard(const char* contactJid, IqRequestCallback callback, void* userData);
// The server's module list (vt:iq:module) from the account text; callback
// and userData run on the receive thread once the answer's modules are in
// the server-module list. Nothing is sent while quitting or without an account.
int XMPPRequestModuleList(IqRequestCallback callback, void* userData);
// Publishes the own photo: MIME type and base64 picture.
int XMPPSetVCardPhoto(const char* mimeType, const char* base64Image);
int XMPPRequestAllGroups(void);
// Users of the department groupFullName (GBK, converted and escaped here).
// Registers callback and userData for XMPP_EV_GROUP_USERS first.
int XMPPRequestGroupUsers(const char* groupFullName, XMPPEventCallback callback, void* userData);
// Adds (sets) or deletes roster items: jidList holds jids separated by ";".
int XMPPSetUserRoster(const char* jidList);
int XMPPDelUserRoster(const char* jidList);
// Roster refresh: registers OnRosterRefreshed for XMPP_EV_ROSTER_REFRESHED,
// then sends the roster query.
int XMPPRequestRosterRefresh(void);
// Event callback of the refresh: posts WM_IM_ROSTERREFRESH to the main window
// and queues the refreshrosterstate query. Returns 0.
int OnRosterRefreshed(void* userData, void* argument);

// Invitation presence of room roomJid named roomName (GBK, converted and
// escaped here) from the account text, with one item per RoomMemberItem of
// members (the owner, compared ignoring case, as owner and moderator).
int XMPPSendRoomInvite(ListNode* members, const char* roomJid, const char* roomName, const char* ownerJid);

// The authentication digest: 40 lower-case hex characters of the SHA-1 of
// the session id followed by the password, both taken in UTF-8 (the password
// is GBK and converted here). New heap text the caller frees; NULL for a NULL
// argument or with ERR_MEMORY. Build it when sending; never keep it.
char* XMPPAuthDigest(const char* sessionId, const char* password);

#endif
