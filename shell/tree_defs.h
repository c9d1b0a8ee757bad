/*
 * tree_defs.h - what the contact trees, the tree panel and the main window
 * share: the messages between them and the presence states an item shows.
 */
#ifndef VANTRI_SHELL_TREE_DEFS_H
#define VANTRI_SHELL_TREE_DEFS_H

#include "shell/shell_messages.h"

// Presence states of a contact-tree item.
#define TREE_STATE_AWAY 32928
#define TREE_STATE_BUSY 32929
#define TREE_STATE_OFFLINE 32930
#define TREE_STATE_ONLINE 32931
#define TREE_STATE_INVISIBLE 32937

// Presence argument of SetUserState.
#define TREE_PRESENCE_ONLINE 1
#define TREE_PRESENCE_OFFLINE (-1)

// Double-click modes of the trees.
#define TREE_MODE_CHAT 0
#define TREE_MODE_HISTORY 1
#define TREE_MODE_WEBMAIL 2

// The text of an empty group's one child.
#define TREE_PLACEHOLDER_TEXT L"\xFF08\x7A7A\xFF09"

#endif
