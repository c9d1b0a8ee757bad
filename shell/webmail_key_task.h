/*
 * webmail_key_task.h - the webmail sign-on key for a page address, fetched
 * off the UI thread. Every webmail page the client opens (the mailbox, a
 * folder, one mail, the compose page, an approval or mail notice) needs a
 * fresh key from the webmail server, and that request may take up to the
 * webmail time-outs (engine/webmail.h). So the key is fetched on a short
 * worker thread and what the caller does with it runs back on the thread
 * that asked, through a message-only window of this unit on that thread:
 * the window never waits for the webmail host.
 *
 * Threads: the functions are called on a UI thread (one that runs a message
 * loop); done and the page builder run on it too. The worker only fetches
 * the key and posts; a context the worker cannot hand back (the thread's
 * window gone) is released on the worker.
 */
#ifndef VANTRI_UIKIT_WEBMAIL_KEY_TASK_H
#define VANTRI_UIKIT_WEBMAIL_KEY_TASK_H

#include <windows.h>

// What runs on the asking thread once the fetch ended: key is the session key,
// or NULL when none could be had (no webmail host, network, a refused reply).
// The key is freed after the call.
typedef void (*WebmailKeyDone)(void* context, const char* key);
// Frees a caller's context (may be NULL: nothing to free).
typedef void (*WebmailKeyRelease)(void* context);

// Starts fetching the key on a worker thread; later done(context, key) runs on
// this thread, then release(context). TRUE when the worker runs; FALSE when
// it, its record or this thread's window could not be made (release has then
// run, done never runs).
BOOL WebmailFetchKeyLater(WebmailKeyDone done, WebmailKeyRelease release, void* context);

// Builds a page address from the key (key may be NULL): a new heap GBK text,
// or NULL to open nothing. Runs on the asking thread.
typedef char* (*WebmailPageBuilder)(void* context, const char* key);

// Fetches the key as above, then opens the address build gives in the
// browser (OpenInBrowser, uikit/browser_link.h, a failure logged with
// logCode), then release(context). TRUE and FALSE as WebmailFetchKeyLater.
BOOL WebmailOpenPageLater(WebmailPageBuilder build, WebmailKeyRelease release, void* context, int logCode);

// WebmailOpenPageLater of link (UTF-16) with the key appended (nothing
// appended without a key): how a slide-in notice opens a webmail link
// (CTaskbarNotifier::SetWebmailLinkOpener).
void WebmailOpenLinkLater(const wchar_t* link, int logCode);

// Fetches started and not yet finished (done and release not yet run): tests
// wait for 0.
int WebmailKeyFetchesPending(void);

// Replaces WebmailGetMd5Sid as the key's source (tests); it runs on the
// worker and returns a heap text or NULL. NULL restores WebmailGetMd5Sid.
typedef char* (*WebmailKeySource)(void);
void SetWebmailKeySource(WebmailKeySource source);

#endif
