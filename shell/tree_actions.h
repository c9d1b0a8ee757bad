/*
 * tree_actions.h - what a double-click on a person in one of the contact
 * trees does (CDifferentHighTreeCtrl, CTreeCtrlBT): open a chat, show the
 * history, or open a webmail folder in the browser. The windows that carry
 * these actions (the main window, the history viewer) fill the hooks when
 * they are made; an empty hook does nothing. UI thread only.
 */
#ifndef VANTRI_SHELL_TREE_ACTIONS_H
#define VANTRI_SHELL_TREE_ACTIONS_H

#include "classlib/classlib.h"

struct TreeActionHooks {
    // Opens or shows the chat with a contact (jid, its tree path) or, with
    // isRoom, the discussion group whose room jid is jid.
    void (*openChat)(const char* jid, const char* path, const CString& name, BOOL isRoom);
    // The history viewer shows the jid's conversation; NULL while no viewer exists.
    void (*showHistory)(const char* jid);
};

// The hooks of the process (all empty at start).
extern TreeActionHooks g_treeActions;

// Whether jid is the logged-in account's own (bare jids compared ignoring
// ASCII case). FALSE for NULL or before an account exists.
BOOL TreeIsOwnJid(const char* jid);

// The single-sign-on address of a webmail folder: "http://host:port<prefix>
// /mailmain?type=login&md5sid=..." with the key, node, domain and folder
// (mbtype); without "http://" when host already begins with "http" (any
// case). Node, domain and folder are percent-encoded. New heap text, NULL for
// a NULL host or key or with ERR_MEMORY; the caller frees it.
char* BuildWebmailFolderUrl(const char* host, int port, const char* prefix, const char* key, const char* node,
                            const char* domain, const char* folder);

// The webmail's own page for the account (the mailbox): as above without
// the folder part, "...&domain=<domain>&style=enterprise".
char* BuildWebmailMailboxUrl(const char* host, int port, const char* prefix, const char* key, const char* node,
                             const char* domain);

// Opens the account's webmail folder in the browser (uikit/browser_link.h)
// once the key has been fetched off this thread (shell/webmail_key_task.h):
// nothing when there is no key; a failed open is logged at level 1 with
// logCode. Returns at once.
void TreeOpenWebmailFolder(const char* folder, int logCode);
// The same for the mailbox's main page (the main window's mail button).
void OpenWebmailMailbox(int logCode);

// The double-click on a person, by the tree's mode: TREE_MODE_CHAT opens the
// chat (the room named by key with roomEntries; never the own jid),
// TREE_MODE_HISTORY shows the jid's history, TREE_MODE_WEBMAIL opens the
// folder named by key.
void TreeRunDoubleClick(int mode, BOOL roomEntries, const char* jid, const char* key, const CString& name,
                        int logCode);

#endif
