// A presence as the main window receives it from the engine's dispatcher
// threads (WM_IM_PRESENCE): what it changes in the stores (the contact's
// record, the account's public address, the room table) and what the
// contact tree, the contact panel and the online notice must show of it.
// Plain functions; the main window's handler (main_inbound.cpp) calls them
// and does only the showing. UI thread.
#ifndef VANTRI_SHELL_INBOUND_PRESENCE_H
#define VANTRI_SHELL_INBOUND_PRESENCE_H

struct JidParts;
struct PresenceRecord;
struct RosterContact;

// What the main window shows of one presence. Texts are heap copies freed by
// InboundPresenceClear; jid lives in the parsed sender held here.
struct InboundPresence {
    JidParts* parts;        // the parsed sender
    const char* jid;        // its bare jid
    bool own;               // another resource of the own account
    bool subscription;      // a subscription request or answer: nothing to show
    bool unavailable;       // type "unavailable"
    RosterContact* contact; // the known contact (updated in place), or NULL
    bool setUserState;      // jid's tree entries take userState, userPresence
    int userState, userPresence;
    bool setOwnState; // the own tree entry takes ownState, ownPresence
    int ownState, ownPresence;
    bool refreshStatusButton; // the status button is refreshed (WM_MAIN_REFRESH_STATUS)
    bool updateCaption;       // an open chat window of jid updates caption and state icon
    bool showStatusText;      // the panel shows statusText on jid's entries
    char* statusText;         // GBK, NULL for none
    char* onlineNotice;       // the online notice's text ("上线通知"), or NULL
};

// Reads record and updates the stores:
// - a subscription request or answer (type "subscribe", "subscribed",
//   "unsubscribe" or "unsubscribed") is no presence: nothing changes and
//   subscription is set, telling the window to show nothing;
// - another resource of the own account: the account's public address and
//   port become the presence's client address and port; the own entry
//   shows the account state (online while the account is offline) and the
//   own status text of the user settings;
// - "unavailable" from anyone else: jid's entries go offline; a known
//   contact's state becomes offline and its seen flag is set;
// - any other type from a known contact: its status text, state (invisible,
//   busy for show "dnd", away for show "away", else online), seen flag,
//   resource and addresses are stored; the own entry is shown again from
//   the account state (unless offline) with the status button, jid's entries
//   show the contact's state and status text, and the online notice text
//   is made when OnlineNoticeDue says so (setting SYS_POPUP_ONLINE_NOTIFY).
// Returns 0; ERR_INVALID_MESSAGE when the sender cannot be parsed (presence
// then holds nothing to clear). The record stays the caller's.
int InboundPresenceRead(const PresenceRecord* record, InboundPresence* presence);

// A discussion group's presence (namespace
// "http://jabber.org/protocol/muc#user") from roomJid: a known room is
// announced (RoomNotifyOpen flag 0); an unknown one with member items is
// added to the room table (which takes record's members) and announced
// with flag 1. Returns what happened.
enum { PRESENCE_ROOM_NONE = 0, PRESENCE_ROOM_ANNOUNCED, PRESENCE_ROOM_ADDED };
int InboundPresenceNoteRoom(PresenceRecord* record, const char* roomJid);

// Frees presence's texts and parsed sender.
void InboundPresenceClear(InboundPresence* presence);

#endif
