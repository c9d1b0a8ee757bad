// What the contact dialogs share: their common skin images and the closing
// steps of a modeless skinned dialog, and the entry points other windows call.
// UI thread only.
#ifndef VANTRI_SHELL_CONTACT_DIALOGS_H
#define VANTRI_SHELL_CONTACT_DIALOGS_H

#include "classlib/classlib.h"
#include "uikit/skin_dlg.h"

// The image buttons' pictures of the contact dialogs.
#define CONTACT_BUTTON_NORMAL L"ChatDlgSkin\\Normal.png"
#define CONTACT_BUTTON_HOVER L"ChatDlgSkin\\Hover.png"
#define CONTACT_BUTTON_DOWN L"ChatDlgSkin\\Down.png"
#define CONTACT_BUTTON_DISABLED L"ChatDlgSkin\\Disable.png"
// Mask colour of the pickers' tree glyphs.
#define CONTACT_TREE_MASK RGB(240, 246, 248)

// Adds a 61-pixel image button of the contact dialogs with its caption.
void AddContactButton(CSkinDlg& skin, int id, int x, int y, int height, LPCWSTR caption);

// Gives dialog the client's window icon (big and small).
void SetContactDialogIcon(CWnd* dialog);

// Closes a modeless skinned dialog: marks its skin as closing, gives the
// main-window role back to the main dialog and destroys the window (the
// dialog deletes itself when its window is gone).
void CloseSkinnedDialog(CWnd* dialog, CSkinDlg& skin);

// The main window's add-friend command: with the department tree not loaded
// yet, the message "部门结构尚未完全载入，请稍后再添加好友"; otherwise the open
// add-friend dialog is shown, or a new one made (owner: mainDialog) and
// shown. Returns the dialog, NULL when none is shown.
class CFind;
CFind* ShowAddFriendDialog(CWnd* mainDialog);

// The contact menu's delete command for the friend jid (GBK): asks with the
// confirmation dialog (modal); on OK removes the friend from the contact
// store's friends and from the server roster. TRUE when it was removed.
BOOL DeleteFriendWithConfirmation(const char* jid);

// A chat window's discussion-group command: chatJid (GBK) is the peer of a
// one-to-one chat, or the room of a room chat (roomMode). For a one-to-one
// chat a user whom the server forbids new discussion groups gets
// "您被禁止建立新的讨论组" and no dialog. Otherwise a modeless creation
// dialog (owner: the chat window) is made and shown. Returns it, or NULL.
class CGDGroups;
CGDGroups* ShowGroupCreation(CWnd* chatWindow, const char* chatJid, BOOL roomMode);

#endif
