// Driving the real client's contact tree, contact dialogs and chat windows
// from another process, as a user's clicks and keys reach them: skin element
// clicks and menu commands posted to a window, mouse clicks at a contact
// tree's row, the add-friend and delete-friend dialogs, typing into a chat
// window's input box. Part of the end-to-end support (client_e2e_support.h);
// every wait has an upper bound and watches state.
#ifndef VANTRI_SHELL_TESTS_APP_CLIENT_E2E_CONTACTS_H
#define VANTRI_SHELL_TESTS_APP_CLIENT_E2E_CONTACTS_H

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "shell/tests/app/client_e2e_support.h"

// The n-th (from 0) item at one level, starting with first; NULL past the end.
HTREEITEM Nth(HWND tree, HTREEITEM first, int n);
// Makes item the selected one (the tree notifies its owner); false when it
// is NULL or the tree refuses.
bool SelectTreeItem(HWND tree, HTREEITEM item);


// The main window's contact tree (control 6000 of the panel 10040), and its
// discussion-group tree (inside the scroll frame 1014, which took its id).
HWND MainContactTree(HWND main);
HWND MainGroupTree(HWND main);
// Opens the entry item of the discussion-group tree as a double-click does
// (the tree opens its selected entry); false when it cannot be selected.
bool OpenGroupEntry(HWND groupTree, HTREEITEM item);

// The item texts (as TreeItemTexts gives them) without their
// "[online/total]" counts.
std::vector<std::wstring> WithoutCounts(const std::vector<std::wstring>& texts);

// Rows of a list view; a y inside the first row of a report list.
int ListRows(HWND list);
int FirstRowY(HWND list);
// Ticks the first row of a list with check boxes as a user would (a click
// on the row, then Space); false when it is not ticked at the bound.
bool TickFirstRow(HWND list);

// Opens "添加好友" with the main window's add-friend button. The department
// tree comes a few seconds after the login; until then the button answers
// with a box, which is closed and the button pressed again. The dialog, or
// NULL.
HWND OpenAddFriend(const ClientJob& job, HWND main);

// Clicks item (a friend) in the main window's contact tree and chooses
// "删除好友" from the menu; the confirmation dialog, or NULL.
HWND OpenDeleteFriend(const ClientJob& job, HWND main, HTREEITEM item);

// Makes the discussion group name with the peer of a chat (peerName, shown
// so in the contact tree, peerJid) and one more member of the directory
// (memberName), as a user does: the peer's chat opened from the main
// window's tree, its discussion-group button, in the "创建讨论组" dialog the
// member picked in the tree and added, the name typed, created. true once
// the dialog has closed; else false with *why (the step that failed).
bool CreateDiscussionGroup(const ClientJob& job, HWND main, const wchar_t* peerName, const wchar_t* peerJid,
                           const wchar_t* memberName, const std::wstring& name, std::string* why);

// The chat window's rich edit of id (the view 13400 or the input 13500),
// not its scroll frame; NULL when missing.
HWND ChatRichEdit(HWND chat, int id);

// Types text into an edit as keys would (WM_CHAR, posted), then Enter when
// enter is true (PressEnter).
void TypeText(HWND edit, const std::wstring& text, bool enter);
// Posts a press of Enter: the key-down (on which a chat window sends), then
// the key-up.
void PressEnter(HWND edit);

#endif
