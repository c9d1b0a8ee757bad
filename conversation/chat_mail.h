// The chat window's mail command: the webmail page that composes a mail to
// the peer, opened in the system browser with the account's single-sign-on
// key. UI thread (the key is fetched off it, shell/webmail_key_task.h).
#ifndef VANTRI_CONVERSATION_CHAT_MAIL_H
#define VANTRI_CONVERSATION_CHAT_MAIL_H
#include "foundation/log_codes.h"

struct Account;

// Log code of a browser that did not start.

// The compose page's address for account, key and peerJid: the webmail host
// (with "http://" in front unless it already starts with "http" in any
// case), port and path prefix, then "/mailmain?type=login&..." with the key,
// the account's node and domain and the peer as percent-encoded values.
// New heap text (the caller frees it); NULL without an account, a jid or a
// webmail host, or with ERR_MEMORY.
char* ChatComposeMailAddress(const Account* account, const char* key, const char* peerJid);

// Runs the command: the key is fetched off this thread; once it has come the
// address goes to the browser (a failure is logged with
// LOG_CODE_CHAT_MAIL_BROWSER), without a key nothing happens. Non-zero when the
// fetch started.
int ChatComposeMail(const char* peerJid);

#endif
