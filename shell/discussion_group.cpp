// Discussion groups the user makes (see discussion_group.h).
#include "shell/discussion_group.h"

#include <stdlib.h>

#include "engine/account.h"
#include "engine/engine_ui.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_id.h"
#include "foundation/log.h"
#include "foundation/strings.h"
#include "foundation/log_codes.h"
#include "shell/own_account.h"

// Log code of a group made here.

BOOL DiscussionGroupAddMemberOnce(char** guard, ListNode** members, const char* jid)
{
    if (guard == NULL || *guard == NULL || members == NULL || jid == NULL)
        return FALSE;
    char* mark = StrPrintf(";%s;", jid);
    BOOL added = FALSE;
    if (mark != NULL && StrIFind(*guard, mark) == NULL) {
        RoomMemberItem* item = RoomNewMemberItem(jid, "member", "participant");
        ListNode* node = item != NULL ? ListAppend(*members, item) : NULL;
        char* longer = node != NULL ? StrAppend(*guard, mark) : NULL;
        if (node == NULL) {
            RoomFreeMemberItem(item);
        } else {
            if (*members == NULL)
                *members = node;
            if (longer != NULL)
                *guard = longer;
            added = TRUE;
        }
    }
    free(mark);
    return added;
}

char* DiscussionGroupCreate(const char* name, const char* const* jids, int count)
{
    Account* account = EngineCurrentAccount();
    const char* own = OwnBareJidOf(account);
    RoomMemberItem* owner = own != NULL ? RoomNewMemberItem(own, "owner", "moderator") : NULL;
    ListNode* members = owner != NULL ? ListAppend(NULL, owner) : NULL;
    char* guard = members != NULL ? StrPrintf(";%s;", own) : NULL;
    char* roomJid = NULL;
    int others = 0;
    if (guard == NULL)
        goto done;
    for (int i = 0; i < count; i++)
        if (DiscussionGroupAddMemberOnce(&guard, &members, jids[i]))
            others++;
    if (others > 0) {
        const char* domain = account->jidParts != NULL ? account->jidParts->domain : NULL;
        char idText[24];
        roomJid = StrPrintf("%s@%s", StanzaIdFormat(NewId64(), idText), domain != NULL ? domain : "");
    }
    if (roomJid == NULL)
        goto done;
    RoomAdd(roomJid, name, account->jid, members, 1);
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_DISCUSSION_GROUP_MADE,
             "discussion group %s made with %d members", roomJid, others + 1);
    // The server passes the invitation to the other members only: the main
    // window opens the new group here as an invitation would, so that it gets
    // its entry under "讨论组" and its window.
    RoomNotifyOpen(roomJid, 1);
done:
    // The table keeps the list of a new room; otherwise it is still ours.
    RoomRecord* room = roomJid != NULL ? RoomFind(roomJid) : NULL;
    if (members == NULL)
        RoomFreeMemberItem(owner); // not listed (NULL is ignored)
    else if (room == NULL || room->members != members)
        ListFree(members, RoomFreeMemberItem);
    free(guard);
    return roomJid;
}

char* DepartmentGroupCreate(const char* path)
{
    RosterGroup* group = path != NULL ? RosterFindGroup(path) : NULL;
    char* joined = group != NULL ? RosterGroupMemberJids(group) : NULL;
    char** jids = joined != NULL ? StrSplit(joined, ";") : NULL;
    free(joined);
    int count = StrSplitCount(jids);
    char* roomJid = NULL;
    if (count > 1) {
        // Only the people the contact store knows.
        const char** known = (const char**)calloc((size_t)count, sizeof(char*));
        int kept = 0;
        for (int i = 0; known != NULL && i < count; i++)
            if (RosterFindByJid(jids[i]) != NULL)
                known[kept++] = jids[i];
        if (known != NULL)
            roomJid = DiscussionGroupCreate(path, known, kept);
        free(known);
    }
    StrSplitFree(jids);
    return roomJid;
}
