// Discussion groups the user makes: the member list (the user as owner and
// moderator, then each participant once as member and participant), the room
// recorded with its invitation, and the room opened here as an invitation
// would open it. The creation dialog (a chat window's command) and the main
// window's department command ("添加讨论组") both make their groups here.
// UI thread; the contact store and the room table take their own locks.
#ifndef VANTRI_SHELL_DISCUSSION_GROUP_H
#define VANTRI_SHELL_DISCUSSION_GROUP_H

#include <windows.h>

#include "foundation/list.h"

// Appends ";" + jid + ";" to *guard and a member item {jid, "member",
// "participant"} to *members, unless the guard holds that mark already
// (ASCII case ignored). *members may start as NULL (it becomes the new
// list). TRUE when appended; FALSE when the guard had it, for a NULL
// argument, or when memory is short (nothing appended then).
BOOL DiscussionGroupAddMemberOnce(char** guard, ListNode** members, const char* jid);

// Makes a new discussion group named name (GBK): the room jid is a fresh
// 64-bit id in upper-case hexadecimal at the account's domain; the user is
// owner and moderator, then each of the count jids (GBK) in order is a member
// and participant, once, the user's own bare jid skipped. The room is
// recorded with its invitation (RoomAdd, invite set) and opened here as an
// invitation would (RoomNotifyOpen, new). Returns the room jid (heap text,
// the caller frees it); NULL, with nothing sent, without an account, when no
// jid other than the user's remains, or when memory is short.
char* DiscussionGroupCreate(const char* name, const char* const* jids, int count);

// The department command: the direct members of the contact store's group at
// path (GBK, "/"-separated). With more than one of them, a new discussion
// group named by the path holds the user and each of those members the
// contact store knows (DiscussionGroupCreate). Returns the room jid (heap
// text, the caller frees it); NULL when the group is missing, has fewer than
// two direct members, or none but the user remains.
char* DepartmentGroupCreate(const char* path);

#endif
