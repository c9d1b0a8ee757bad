// A wait of the tests for a listening socket: a peer that connects as soon
// as the other side listens waits for that state instead of retrying a
// refused connect on a guessed pause.
#ifndef VANTRI_TESTS_SUPPORT_PORT_WAIT_H
#define VANTRI_TESTS_SUPPORT_PORT_WAIT_H

#include <windows.h>

#include "tests/support/wait.h"

// True once something listens on port (any local address), looked up in the
// system's TCP table; waits up to limitMs while the calling thread's
// messages are dispatched (PumpUntil). It never connects, so the listener's
// one accept is left to the test.
bool WaitListening(int port, DWORD limitMs = TEST_WAIT_MS);

#endif
