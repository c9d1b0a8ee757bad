// Generator of the 64-bit ids that name stanzas, pending requests, file
// transfers, new rooms and headline serial numbers. Called from the UI thread,
// the receive thread and transfer threads; serialised by its own mutex.
#ifndef VANTRI_ENGINE_STANZA_ID_H
#define VANTRI_ENGINE_STANZA_ID_H

#include <windows.h>

// The counter restarts at 0 with a new time base once it reaches this value.
#define STANZA_ID_COUNTER_LIMIT 9999901

// Creates the id-counter mutex and takes the time base (seconds since 1970,
// UTC). Called once by InitGlobals; a failed mutex leaves the counter unlocked
// (ERR_CREATE_MUTEX recorded).
void StanzaIdInit(void);

// Sets the time base and the counter (the next NextIdCounter returns counter +
// 1, or 0 with a new time base when counter is at the limit). For tests.
void StanzaIdSetState(unsigned __int64 timeBase, unsigned int counter);

// Next value of the counter: 1, 2, ... up to STANZA_ID_COUNTER_LIMIT; the call
// after that takes a new time base and returns 0. A failed mutex wait records
// ERR_TIMEOUT and still advances the counter.
unsigned int NextIdCounter(void);

// time base * 128 + NextIdCounter(), in 64 bits.
unsigned __int64 NewId64(void);

// Writes the "%I64X" form of id (upper-case hex, no leading zeros) into out,
// which must hold at least 17 characters. Returns out.
char* StanzaIdFormat(unsigned __int64 id, char* out);

// New heap text: the "%I64X" form of a fresh NewId64 value; NULL with
// ERR_MEMORY when allocation fails. The caller frees it.
char* StanzaId(void);

#endif
