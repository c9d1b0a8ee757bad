// The shared session id under its lock (see session_id.h).
#include "engine/session_id.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"

// Every function below reads or changes the shared text only between SysOnceLockEnter and
// SysOnceLockLeave on this lock, so a reader never sees a text while it is being swapped.
static SysOnceLock s_sessionIdLock = SYS_ONCE_LOCK_INIT;

void (*g_sessionIdReplacing)(void) = NULL;

// The shared text (the Account's; the ClientContext's while there is no
// Account); the lock is held.
static const char* SharedText(const ClientContext* context)
{
    return context->account != NULL ? context->account->sessionId : context->sessionId;
}

// Points both the ClientContext and its Account, if any, at id, and releases whatever text either
// held before.
void SessionIdReplace(char* id)
{
    ClientContext* context = g_clientContext;
    // id has been taken over, so it is freed here when there is nowhere to store it.
    if (context == NULL) {
        free(id);
        return;
    }
    SysOnceLockEnter(&s_sessionIdLock);
    if (g_sessionIdReplacing != NULL)
        g_sessionIdReplacing();
    char* old = context->sessionId;
    Account* account = context->account;
    // Example: the context holds NULL and the Account holds "a": old becomes "a" and is released
    // after the lock. If the context holds "x" and the Account holds "y", then "y" is released
    // here and "x" after the lock, so neither text is lost.
    if (account != NULL) {
        if (old == NULL)
            old = account->sessionId;
        else if (account->sessionId != NULL && account->sessionId != old)
            DeferRelease(account->sessionId, free);   // not shared after all
        account->sessionId = id;
    }
    context->sessionId = id;
    SysOnceLockLeave(&s_sessionIdLock);
    // Released outside the lock and only later, so a thread still holding the old pointer keeps a
    // readable text for a while.
    if (old != NULL)
        DeferRelease(old, free);
}

char* SessionIdCopy(void)
{
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return NULL;
    SysOnceLockEnter(&s_sessionIdLock);
    const char* shared = SharedText(context);
    // The copy is made while the lock is held, so a replace cannot release the text during StrDup;
    // NULL from StrDup reaches the caller like "no id".
    char* copy = shared != NULL ? StrDup(shared) : NULL;
    SysOnceLockLeave(&s_sessionIdLock);
    return copy;
}

bool SessionIdKnown(void)
{
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return false;
    SysOnceLockEnter(&s_sessionIdLock);
    bool known = SharedText(context) != NULL;
    SysOnceLockLeave(&s_sessionIdLock);
    return known;
}

char* SessionIdCopyTo(char* buffer, size_t size)
{
    // With size 0 there is no room even for the terminator, so the buffer is left untouched.
    if (buffer == NULL || size == 0)
        return buffer;
    buffer[0] = '\0';
    ClientContext* context = g_clientContext;
    if (context == NULL)
        return buffer;
    SysOnceLockEnter(&s_sessionIdLock);
    const char* shared = SharedText(context);
    if (shared != NULL) {
        // Example: with size 128 and a 200-character id, 127 bytes are copied and buffer[127] ends
        // the text; a shorter id is zero-padded by strncpy.
        strncpy(buffer, shared, size - 1);
        buffer[size - 1] = '\0';
    }
    SysOnceLockLeave(&s_sessionIdLock);
    return buffer;
}
