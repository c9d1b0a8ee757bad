// Id generator: a random run base above a counter from 1 to 9,999,901 that
// restarts at 0 with a new base. The counter and base are guarded by the
// id-counter mutex; callers are the UI, receive and transfer threads.
#include "engine/stanza_id.h"

#include <ntsecapi.h>
#include <time.h>

#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

static HANDLE g_idCounterMutex; // NULL: the counter runs unlocked
static unsigned __int64 g_idBase; // 0 until the first id: then drawn
static unsigned int g_idCounter;

#define STANZA_ID_BASE_MASK ((1ULL << (64 - STANZA_ID_COUNTER_BITS)) - 1)

// splitmix64's finaliser: spreads every input bit over the result.
static unsigned __int64 MixBits(unsigned __int64 x)
{
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

unsigned __int64 StanzaIdRandomBase(void)
{
    unsigned __int64 bits = 0;
    if (!RtlGenRandom(&bits, sizeof(bits))) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        bits = MixBits((unsigned __int64)counter.QuadPart ^ ((unsigned __int64)_time64(NULL) << 20));
        bits = MixBits(bits ^ ((unsigned __int64)GetCurrentProcessId() << 32) ^ GetCurrentThreadId());
        bits = MixBits(bits ^ GetTickCount() ^ (unsigned __int64)(ULONG_PTR)&counter);
    }
    bits &= STANZA_ID_BASE_MASK;
    return bits != 0 ? bits : 1;
}

void StanzaIdInit(void)
{
    if (g_idCounterMutex == NULL)
        g_idCounterMutex = SysCreateMutex();
    SysMutexGuard guard(-1, g_idCounterMutex);
    g_idBase = StanzaIdRandomBase();
    g_idCounter = 0;
}

void StanzaIdSetState(unsigned __int64 base, unsigned int counter)
{
    g_idBase = base & STANZA_ID_BASE_MASK;
    g_idCounter = counter;
}

// Advances the counter; the caller holds the mutex (or runs unlocked).
static unsigned int AdvanceCounter(unsigned __int64* base)
{
    unsigned int value;
    if (g_idBase == 0)
        g_idBase = StanzaIdRandomBase();
    if (g_idCounter < STANZA_ID_COUNTER_LIMIT) {
        value = ++g_idCounter;
    } else {
        g_idBase = StanzaIdRandomBase();
        g_idCounter = 0;
        value = 0;
    }
    if (base != NULL)
        *base = g_idBase;
    return value;
}

// Takes the counter and the base that belongs to it in one locked step, so
// that two threads never build the same id.
static unsigned int NextCounterWithBase(unsigned __int64* base)
{
    // A failed wait (ERR_TIMEOUT recorded) still advances the counter,
    // without the lock.
    SysMutexGuard guard(-1, g_idCounterMutex);
    return AdvanceCounter(base);
}

unsigned int NextIdCounter(void) { return NextCounterWithBase(NULL); }

unsigned __int64 NewId64(void)
{
    unsigned __int64 base = 0;
    unsigned int counter = NextCounterWithBase(&base);
    return base << STANZA_ID_COUNTER_BITS | counter;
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
