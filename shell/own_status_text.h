// What a new own status text, typed into the main window's status element,
// does: it becomes the status text of the user's settings (saved in
// user.xml) and goes to the server in a presence by the account's status.
// The status element hands the text over through its hook (uikit/skin_edit.h),
// which the main window sets at start-up. UI thread.
#ifndef VANTRI_SHELL_OWN_STATUS_TEXT_H
#define VANTRI_SHELL_OWN_STATUS_TEXT_H

struct Account;

// When account has its user settings: converts text (UTF-16) to GBK and then
// to UTF-8 (the empty text when no converter can be had), stores it as the
// settings' status text, saves the settings and sends the own presence with
// it (XMPPSendOwnPresence). Returns true when it did, false for a NULL text,
// no account or no settings (nothing changed).
bool OwnStatusTextStore(Account* account, const wchar_t* text);

#endif
