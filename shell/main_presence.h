// The user's own presence as the main window shows it: what each status-menu
// command chooses, the look of the own entry in the contact tree and the
// status button's text (the presence each state sends is the engine's table,
// engine/own_presence.h). Plain data and functions; the commands themselves are CMAINDlg members
// (main_presence.cpp). UI thread only.
#ifndef VANTRI_SHELL_MAIN_PRESENCE_H
#define VANTRI_SHELL_MAIN_PRESENCE_H

#include <windows.h>

#include "classlib/text.h"

struct Account;

// Main window message: refresh the status button from the account state.

// One status-menu choice: the command, the account state it asks for, the
// away reason (0 when the choice is not "away") and the button's label.
struct StatusChoice {
    UINT command;
    int state;
    int awayReason;
    const wchar_t* label;
};

// The choice of a status-menu command (32779-32786); NULL for any other id.
const StatusChoice* StatusChoiceFor(UINT command);

// The own entry's look in the contact tree: offline 32930 and invisible 32937
// grayed (presence -1), busy 32929, away 32928, anything else 32931 (presence 1).
void OwnTreeLookFor(int state, int* treeState, int* presence);

// The status button's label of a state ("离线", "在线", "隐身", "忙碌",
// "离开"); "在线" for an unknown state. Static text.
const wchar_t* StatusLabelFor(int state);

// The own display name of account: the own contact's name, else the own
// bare jid (the account text before it is parsed); empty without either.
CString OwnDisplayName(const Account* account);

#endif
