// Commands written as URLs of the client's own scheme, "vantri://<command>/?
// key=value&key=value": the parser, the jid lookup and the one command there
// is ("chat": open or focus the chat with a known contact). The text comes
// from the client's own command line or from the launcher's WM_COPYDATA; the
// main window converts it to ANSI, strips one pair of enclosing quotes and
// hands it here. No percent-decoding or other unescaping is applied.
// UI thread (RunUrlCommand reaches the main window); the parser is pure.
#ifndef VANTRI_SHELL_URL_COMMAND_H
#define VANTRI_SHELL_URL_COMMAND_H

#include "foundation/list.h"

struct RosterContact;

// One parameter of a command: key and value, both heap texts.
struct UrlParam {
    char* key;
    char* value;
};

// A parsed command: the command text and its parameters in order (a list of
// UrlParam*, NULL when there are none).
struct UrlCommand {
    char* command;
    ListNode* params;
};

// Frees one UrlParam (its texts and the pair); NULL does nothing. Has the
// list's free-function shape.
void FreeUrlParam(void* param);

// Frees a command returned by ParseSchemeUrl: its text, its parameter list
// and the record. NULL does nothing.
void FreeUrlCommand(UrlCommand* command);

// Parses text, which must begin with "vantri://" exactly (case-sensitive).
// Without a "/" after the scheme the whole rest is the command and there are
// no parameters; otherwise the command ends at that "/" and the parameters
// start after the first "?" that follows it. Parameters are split at "&",
// each at its first "="; parts without "=" are skipped. Writes terminators
// into text where it splits it, so the caller passes a copy it owns.
// Result: a new UrlCommand (free with FreeUrlCommand), or NULL for a NULL
// text, another scheme, or when memory runs out (ERR_MEMORY recorded).
UrlCommand* ParseSchemeUrl(char* text);

// New heap copy of the value of the first parameter whose key is "jid"
// (ASCII case ignored), or NULL when there is none (or for NULL). The caller
// frees it.
char* SchemeUrlGetJid(const UrlCommand* command);

// The contact a "chat" command names: the command is "chat" (ASCII case
// ignored), it has a jid and the contact store knows that jid. Otherwise
// NULL. The record stays owned by its store.
RosterContact* UrlCommandChatContact(const UrlCommand* command);

// Runs a parsed command: for a chat command naming a known contact the main
// window opens or focuses the chat with it (CMAINDlg::OpenChat with the
// contact's jid, store path and name, shown). Unknown commands, a missing jid,
// an unknown contact or no main window do nothing. Returns 0. The caller
// still owns and frees command.
int RunUrlCommand(UrlCommand* command);

#endif
