// The RoomTable: every discussion group (multi-user room) the client created
// or was invited to, keyed by room jid, with its name, owner and members.
// Records live for the whole run. The group-creation dialog and the main
// window add rooms (UI thread); chat windows and the main window look them up;
// the table's mutex (RoomTableMutex, made with the table at start-up by
// InitGlobals) serialises them with any other reader.
#ifndef VANTRI_ENGINE_ROOM_TABLE_H
#define VANTRI_ENGINE_ROOM_TABLE_H

#include <windows.h>

struct ListNode;

// One room member. All texts are heap texts.
struct RoomMemberItem {
    char* jid;
    char* affiliation;
    char* role;
};

// One room.
struct RoomRecord {
    char* roomJid;
    char* roomName;       // GBK
    unsigned char invite; // 1: the room was made with an invitation
    char* ownerJid;
    ListNode* members;    // RoomMemberItem list, owned by the record
};

// New member item with copies of the three texts (each may be NULL). NULL
// with ERR_MEMORY.
RoomMemberItem* RoomNewMemberItem(const char* jid, const char* affiliation, const char* role);

// Frees the three texts and the item; NULL is ignored. Fits ListFree.
void RoomFreeMemberItem(void* item);

// Adds a room. A NULL room jid does nothing. Under the table mutex, an unknown
// room jid gets a new record with copies of jid, name and owner, the invite
// flag, and the member list itself (the record takes it over). A known room
// keeps its record unchanged and the list stays the caller's. After the mutex
// is released, with invite 1 the invitation presence is sent
// (XMPPSendRoomInvite) with the arguments of this call. A failed mutex wait
// records ERR_TIMEOUT and neither stores nor sends.
void RoomAdd(const char* roomJid, const char* roomName, const char* ownerJid, ListNode* members,
             unsigned char invite);

// When the room is known, posts WM_IM_OPENROOM_NEW (flag set) or
// WM_IM_OPENROOM to the main window with the record's own room-jid text as
// lparam (the receiver must not free it). Unknown rooms post nothing.
void RoomNotifyOpen(const char* roomJid, int flag);

// The room's record (owned by the table) or NULL; NULL also when the mutex
// wait fails (ERR_TIMEOUT recorded).
RoomRecord* RoomFind(const char* roomJid);

#endif
