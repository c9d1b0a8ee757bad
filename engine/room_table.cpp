// The room table: discussion-group rooms by room jid (RoomTable with its
// RoomTableMutex, both made by InitGlobals). RoomAdd and RoomFind run on the
// UI thread; the mutex serialises them with any other reader. The invitation
// of a new room is queued outside the lock.
#include "engine/room_table.h"

#include <stdlib.h>
#include "engine/client_context.h"
#include "engine/stanza_builders.h"
#include "engine/window_messages.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "foundation/mutex_guard.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

RoomMemberItem* RoomNewMemberItem(const char* jid, const char* affiliation, const char* role)
{
    RoomMemberItem* item = (RoomMemberItem*)calloc(1, sizeof(RoomMemberItem));
    if (!item) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    item->jid = StrDup(jid);
    item->affiliation = StrDup(affiliation);
    item->role = StrDup(role);
    if ((jid && !item->jid) || (affiliation && !item->affiliation) || (role && !item->role)) {
        RoomFreeMemberItem(item);
        return NULL;
    }
    return item;
}

void RoomFreeMemberItem(void* item)
{
    RoomMemberItem* member = (RoomMemberItem*)item;
    if (!member) return;
    free(member->jid);
    free(member->affiliation);
    free(member->role);
    free(member);
}

// Stores a new record for roomJid (table mutex held). false when it cannot.
static bool StoreRoom(const char* roomJid, const char* roomName, const char* ownerJid, ListNode* members,
                      unsigned char invite)
{
    RoomRecord* room = (RoomRecord*)calloc(1, sizeof(RoomRecord));
    if (!room) {
        SetError(ERR_MEMORY, NULL);
        return false;
    }
    room->roomJid = StrDup(roomJid);
    room->roomName = StrDup(roomName);
    room->ownerJid = StrDup(ownerJid);
    room->invite = invite;
    if (room->roomJid && (!roomName || room->roomName) && (!ownerJid || room->ownerJid) &&
        HashPut(RoomTable, roomJid, room, RoomTable->flags)) {
        room->members = members;
        return true;
    }
    free(room->roomJid);
    free(room->roomName);
    free(room->ownerJid);
    free(room);
    return false;
}

void RoomAdd(const char* roomJid, const char* roomName, const char* ownerJid, ListNode* members,
             unsigned char invite)
{
    if (!roomJid || !RoomTable) return;
    {
        SysMutexGuard guard(-1, RoomTableMutex);
        if (!guard.held()) return;
        if (!HashFind(RoomTable, roomJid)) StoreRoom(roomJid, roomName, ownerJid, members, invite);
    }
    if (invite == 1) XMPPSendRoomInvite(members, roomJid, roomName, ownerJid);
}

RoomRecord* RoomFind(const char* roomJid)
{
    if (!roomJid || !RoomTable) return NULL;
    SysMutexGuard guard(-1, RoomTableMutex);
    return guard.held() ? (RoomRecord*)HashFind(RoomTable, roomJid) : NULL;
}

void RoomNotifyOpen(const char* roomJid, int flag)
{
    RoomRecord* room = RoomFind(roomJid);
    if (!room) return;
    PostToMainWindow(flag ? WM_IM_OPENROOM_NEW : WM_IM_OPENROOM, 0, (LPARAM)room->roomJid);
}
