// Waits on a state while the calling thread's messages are dispatched.
#include "tests/support/wait.h"

// Dispatches the queued messages one by one; with done given, stops as soon
// as it holds after a message (a state may come and go within one batch)
// and answers true then.
static bool DispatchQueued(MessageFilter filter, const std::function<bool()>* done)
{
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) {
        if (filter == NULL || !filter(&message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done != NULL && (*done)())
            return true;
    }
    return false;
}

void PumpPending(MessageFilter filter) { DispatchQueued(filter, NULL); }

bool PumpUntil(const std::function<bool()>& done, DWORD limitMs, MessageFilter filter)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (done() || DispatchQueued(filter, &done))
            return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs)
            return false;
        // Wakes at once for input or a posted message; otherwise looks at the
        // state again soon, since other threads change it without a message.
        DWORD left = limitMs - elapsed;
        MsgWaitForMultipleObjects(0, NULL, FALSE, left < 10 ? left : 10, QS_ALLINPUT);
    }
}
