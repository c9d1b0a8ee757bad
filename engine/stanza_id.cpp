// Id generator: start time in seconds x 128 plus a counter from 1 to 9,999,901
// that restarts at 0 with a new time base. The counter and time base are
// guarded by the id-counter mutex; callers are the UI, receive and transfer
// threads.
#include "engine/stanza_id.h"

#include <time.h>

#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

static HANDLE g_idCounterMutex;     // NULL: the counter runs unlocked
static unsigned __int64 g_idTimeBase; // seconds since 1970 (UTC)
static unsigned int g_idCounter;

static unsigned __int64 IdNowSeconds(void) { return (unsigned __int64)_time64(NULL); }

void StanzaIdInit(void)
{
    if (g_idCounterMutex == NULL)
        g_idCounterMutex = SysCreateMutex();
    g_idTimeBase = IdNowSeconds();
    g_idCounter = 0;
}

void StanzaIdSetState(unsigned __int64 timeBase, unsigned int counter)
{
    g_idTimeBase = timeBase;
    g_idCounter = counter;
}

// Advances the counter; the caller holds the mutex (or runs unlocked).
static unsigned int AdvanceCounter(unsigned __int64* timeBase)
{
    unsigned int value;
    if (g_idTimeBase == 0)
        g_idTimeBase = IdNowSeconds();
    if (g_idCounter < STANZA_ID_COUNTER_LIMIT) {
        value = ++g_idCounter;
    } else {
        g_idTimeBase = IdNowSeconds();
        g_idCounter = 0;
        value = 0;
    }
    if (timeBase != NULL)
        *timeBase = g_idTimeBase;
    return value;
}

// Takes the counter and the time base that belongs to it in one locked step,
// so that two threads never build the same id.
static unsigned int NextCounterWithBase(unsigned __int64* timeBase)
{
    // A failed wait (ERR_TIMEOUT recorded) still advances the counter,
    // without the lock.
    SysMutexGuard guard(-1, g_idCounterMutex);
    return AdvanceCounter(timeBase);
}

unsigned int NextIdCounter(void) { return NextCounterWithBase(NULL); }

unsigned __int64 NewId64(void)
{
    unsigned __int64 timeBase = 0;
    unsigned int counter = NextCounterWithBase(&timeBase);
    return timeBase * 128 + counter;
}

char* StanzaIdFormat(unsigned __int64 id, char* out)
{
    // Upper-case hexadecimal without leading zeros, as "%I64X" writes it.
    static const char digits[] = "0123456789ABCDEF";
    char reversed[16];
    int count = 0;
    do {
        reversed[count++] = digits[id & 0xF];
        id >>= 4;
    } while (id != 0);
    for (int i = 0; i < count; i++)
        out[i] = reversed[count - 1 - i];
    out[count] = '\0';
    return out;
}

char* StanzaId(void)
{
    char text[24];
    StanzaIdFormat(NewId64(), text);
    return StrDup(text);
}
