// The floor under the user's wait for a file transfer, as the transfer
// benchmark sets it beside the wait it measured: the pauses a transfer makes
// on purpose and the quickest copy of the same bytes over the same kind of
// channel in the same run.
#ifndef VANTRI_CONVERSATION_BENCH_TRANSFER_WAIT_FLOOR_H
#define VANTRI_CONVERSATION_BENCH_TRANSFER_WAIT_FLOOR_H

#include "engine/transfer.h"

// The wait's floor in ms: beforeMs (what the transfer waits on purpose before
// its data phase), then the longer of the fastest of the count copies in
// copyMs (ms; one that was not measured is negative and does not count) and
// the sender's end pause, then the receiver's close pause. The end pause
// starts at the sender's last send, while the receiver may still be taking
// the last bytes, so it may run during the data phase; the close pause only
// after it.
inline double TransferWaitFloorMs(double beforeMs, const double* copyMs, int count)
{
    double fastest = -1;
    for (int i = 0; i < count; i++)
        if (copyMs[i] >= 0 && (fastest < 0 || copyMs[i] < fastest))
            fastest = copyMs[i];
    double data = fastest > TRANSFER_END_PAUSE_MS ? fastest : TRANSFER_END_PAUSE_MS;
    return beforeMs + data + TRANSFER_CLOSE_PAUSE_MS;
}

#endif
