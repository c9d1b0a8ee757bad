// The session id: the stream id of the current session, one text that the
// Account and the ClientContext share. The connection thread writes it (a
// stream header sets it, the end of the session clears it) while the send,
// dispatch and UI threads read it for log lines, log rows and URL templates:
// they read it only as a copy taken under its lock, never as the shared text.
// Any thread.
#ifndef VANTRI_ENGINE_SESSION_ID_H
#define VANTRI_ENGINE_SESSION_ID_H

#include <stddef.h>

// Room for a session id in the callers' buffers; a longer id is cut to fit.
#define SESSION_ID_BUFFER_SIZE 128

// Makes id (heap text, taken; NULL clears) the session id of the Account and
// the ClientContext, under the lock. The old text is released ten minutes
// later (DeferRelease), for anyone who still holds the shared pointer.
// Does nothing (id freed) without a ClientContext.
void SessionIdReplace(char* id);

// A heap copy of the session id; NULL when there is none, or with ERR_MEMORY.
// The caller frees it.
char* SessionIdCopy(void);

// true when there is a session id (read under the lock). Any thread.
bool SessionIdKnown(void);

// Test hook: when set, SessionIdReplace calls it first thing with the lock
// held, before it changes anything (a reader that honours the lock cannot
// run meanwhile).
extern void (*g_sessionIdReplacing)(void);

// Copies the session id into buffer (size bytes, cut to fit; "" when there
// is none) and returns buffer.
char* SessionIdCopyTo(char* buffer, size_t size);

#endif
