/*
 * precise_clock.cpp - the performance counter in milliseconds (see
 * precise_clock.h).
 */
#include "foundation/precise_clock.h"

#include <windows.h>

namespace {

// Stays 1.0 when the frequency query fails or reports zero, so SysPreciseMs never divides by zero.
INIT_ONCE g_preciseClockOnce = INIT_ONCE_STATIC_INIT;
LARGE_INTEGER g_preciseStart;
double g_countsPerMs = 1.0;

BOOL CALLBACK InitPreciseClock(PINIT_ONCE, PVOID, PVOID*)
{
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
        g_countsPerMs = (double)frequency.QuadPart / 1000.0;
    QueryPerformanceCounter(&g_preciseStart);
    return TRUE;
}

}  // namespace

double SysPreciseMs(void)
{
    // The first call on any thread records the start while others wait until it is set. A
    // frequency of 10,000,000 counts per second then reads as 10,000 counts per ms.
    InitOnceExecuteOnce(&g_preciseClockOnce, InitPreciseClock, NULL, NULL);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - g_preciseStart.QuadPart) / g_countsPerMs;
}
