// Waits of the tests: on a state the code under test sets, never on a
// guessed time. While they wait they dispatch the calling thread's messages,
// so that windows on that thread go on painting and answering; on a thread
// without windows that costs nothing.
#ifndef VANTRI_TESTS_SUPPORT_WAIT_H
#define VANTRI_TESTS_SUPPORT_WAIT_H

#include <windows.h>

#include <functional>

// How long a test waits for a state by default: long enough for a slow
// machine under Wine; a state that does not come fails only after it.
const DWORD TEST_WAIT_MS = 60000;

// A filter a message passes before it is dispatched (e.g. the class
// library's PreTranslateMessage): true when it has dealt with the message.
typedef bool (*MessageFilter)(MSG* message);

// Asks done() until it answers true or limitMs have passed, dispatching the
// calling thread's queued messages in between, at least once, and asking
// again after each one, so that a state a window holds only for a moment is
// seen (each message is offered to filter first, when one is given).
// Returns done()'s last answer: false means the state never came within the
// limit.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = TEST_WAIT_MS, MessageFilter filter = NULL);

// Dispatches the messages queued for the calling thread now, then returns.
void PumpPending(MessageFilter filter = NULL);

#endif
