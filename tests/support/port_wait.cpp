// Waits for a listening socket (see port_wait.h).
#include "tests/support/port_wait.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

// True when the TCP table shows a listener on port.
static bool Listening(int port)
{
    ULONG size = 0;
    GetTcpTable(NULL, &size, FALSE);
    std::vector<char> buffer(size + 4096);
    size = (ULONG)buffer.size();
    MIB_TCPTABLE* table = (MIB_TCPTABLE*)buffer.data();
    if (GetTcpTable(table, &size, FALSE) != NO_ERROR)
        return false;
    for (DWORD i = 0; i < table->dwNumEntries; i++)
        if (table->table[i].dwState == MIB_TCP_STATE_LISTEN && ntohs((u_short)table->table[i].dwLocalPort) == port)
            return true;
    return false;
}

bool WaitListening(int port, DWORD limitMs)
{
    return PumpUntil([port] { return Listening(port); }, limitMs);
}
