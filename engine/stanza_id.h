// Generator of the 64-bit ids that name stanzas, pending requests, file
// transfers, new rooms and headline serial numbers. Called from the UI thread,
// the receive thread and transfer threads; serialised by its own mutex.
//
// An id is a run base in its upper bits and a counter in its low
// STANZA_ID_COUNTER_BITS bits. The base is drawn from the system's random
// source when the generator starts and whenever the counter runs out, so
// two clients started in the same second, or one client restarted after
// using many ids, never hand out the same ones; the clock alone would give
// both the same base.
#ifndef VANTRI_ENGINE_STANZA_ID_H
#define VANTRI_ENGINE_STANZA_ID_H

#include <windows.h>

// The counter restarts at 0 with a new base once it reaches this value.
#define STANZA_ID_COUNTER_LIMIT 9999901
// Bits below the base: the counter's whole range fits in them.
#define STANZA_ID_COUNTER_BITS 24

// Creates the id-counter mutex (once) and draws a new base; the counter
// starts again. Called by InitGlobals; a failed mutex leaves the counter
// unlocked (ERR_CREATE_MUTEX recorded).
void StanzaIdInit(void);

// Sets the base (its low 40 bits are used) and the counter (the next
// NextIdCounter returns counter + 1, or 0 with a new base when counter is at
// the limit). For tests.
void StanzaIdSetState(unsigned __int64 base, unsigned int counter);

// A new base: 40 bits from the system's random source (RtlGenRandom), never
// 0. When that source fails the bits come from the clocks, the process and
// thread ids mixed together.
unsigned __int64 StanzaIdRandomBase(void);

// Next value of the counter: 1, 2, ... up to STANZA_ID_COUNTER_LIMIT; the call
// after that draws a new base and returns 0. A failed mutex wait records
// ERR_TIMEOUT and still advances the counter.
unsigned int NextIdCounter(void);

// base << STANZA_ID_COUNTER_BITS | NextIdCounter(), in 64 bits.
unsigned __int64 NewId64(void);

// Writes the "%I64X" form of id (upper-case hex, no leading zeros) into out,
// which must hold at least 17 characters. Returns out.
char* StanzaIdFormat(unsigned __int64 id, char* out);

// New heap text: the "%I64X" form of a fresh NewId64 value; NULL with
// ERR_MEMORY when allocation fails. The caller frees it.
char* StanzaId(void);

#endif
