// The iq dispatcher and the result handlers. Every answer whose id is a
// pending IqRequest runs the handler of the request's kind; an iq that matches
// no request is a push (file-transfer signal, delivery receipt, server ping,
// photo update). The login chain is a sequence of such handlers: each stores
// what its answer carries, sends the next request and fires the events the
// logon waits for. Everything here runs on the connection (receive) thread.
#ifndef VANTRI_ENGINE_IQ_DISPATCHER_H
#define VANTRI_ENGINE_IQ_DISPATCHER_H

#include <windows.h>
#include <msxml2.h>

struct IqRequest;
struct RosterContact;
struct RosterStore;
struct ChatWindowRef;
class TiXmlElement;

// Posts a message to a chat window (the engine knows chat windows only as the
// opaque ChatWindowRef handles of the ChatWindowTable). Set at start-up by the
// conversation subsystem; while it is NULL receipts reach no window. Called on
// the receive thread: it posts, never sends (engine/engine_ui.h). Returns
// TRUE when the message was queued (the window then owns lparam).
typedef BOOL (*ChatWindowPoster)(ChatWindowRef* chat, UINT message, WPARAM wParam, LPARAM lParam);
extern ChatWindowPoster g_postToChatWindow;

// The first presence of a session.
#define XMPP_FIRST_PRESENCE "<presence><priority>8</priority></presence>"

// Takes the request of id (may be NULL) out of the pending table and runs its
// kind's handler, then frees it; an iq without a request is checked for the
// senddata and message_status pushes. In every case a ping get is answered and
// a vCard photo push is stored.
void XMPPOnIq(IXMLDOMDocument2* document, const char* id);

// Queues "</stream:stream>" (unless QuitFlag is set) and disconnects through
// the XMPP object. The error paths of the login chain.
void XMPPCloseAndDisconnect(void);

// A GBK text (the account, the resource) as UTF-8 and XML-escaped, for the
// login stanzas. New heap text ("" for NULL), NULL when memory is short.
char* XMPPLoginValue(const char* gbk);

// Login chain (first login; after a resume it stops after the auth result).
void XMPPOnAuthFields(IXMLDOMDocument2* document, IqRequest* request);
void XMPPOnAuthResult(IXMLDOMDocument2* document, IqRequest* request);
void XMPPOnDiscoItems(IXMLDOMDocument2* document, IqRequest* request);
void XMPPOnGroupTree(IXMLDOMDocument2* document, IqRequest* request);
void XMPPOnAllUsers(IXMLDOMDocument2* document, IqRequest* request);
void XMPPOnRoster(IXMLDOMDocument2* document, IqRequest* request);

// Adds the text of every group item of the (possibly packed) answer's query
// to store as a group path.
void XMPPAddGroupPaths(IXMLDOMDocument2* document, RosterStore* store);

// A new contact (state offline) from an answer item's jid, name and
// subscription ("to" 1, "from" 2, "both" 3, any case; else 0), store path
// "/" + jid. NULL when the item has no jid or memory is short.
RosterContact* XMPPContactFromItem(const TiXmlElement* item);

// Stores the roster items of a "result" answer (friends by subtype
// "myfriends", the others in the department tree, all offered to the
// all-users table) and returns 1; any other answer closes the stream and
// returns 0.
int XMPPParseRoster(IXMLDOMDocument2* document);

// Other result handlers, by request kind.
void XMPPOnRosterRefresh(IXMLDOMDocument2* document, IqRequest* request);  // 15
void XMPPOnRosterChange(IXMLDOMDocument2* document, IqRequest* request);   // 14, 16
void XMPPOnAllGroups(IXMLDOMDocument2* document, IqRequest* request);      // 12
void XMPPOnGroupUsers(IXMLDOMDocument2* document, IqRequest* request);     // 13
void XMPPOnVCard(IXMLDOMDocument2* document, IqRequest* request);          // 5
void XMPPOnVCardSet(IXMLDOMDocument2* document, IqRequest* request);       // 8
void XMPPOnUserConfig(IXMLDOMDocument2* document, IqRequest* request);     // 11
void XMPPOnModuleList(IXMLDOMDocument2* document, IqRequest* request);     // 9

// A file-transfer signal (request may be NULL): needs the sendid of
// /iq/query; the record goes to the request's callback when it has one,
// otherwise to the inbound queue.
void XMPPOnSendData(IXMLDOMDocument2* document, IqRequest* request);

// A delivery receipt: posts WM_IM_MSGREACHED with a heap copy of the send id
// to the sender's open chat window (nothing when none is open).
void XMPPOnMessageStatus(IXMLDOMDocument2* document);

// Stores the photo of /iq/vCard/PHOTO (TYPE and BINVAL) as the avatar of the
// bare jid of jid: the own avatar when jid is NULL or equals the own bare jid
// (ignoring case) and contactOnly is false, else a contact's avatar (pushes).
void XMPPStoreVCardPhoto(IXMLDOMDocument2* document, const char* jid, bool contactOnly);

#endif
