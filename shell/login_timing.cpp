/*
 * Times one login with a single process-wide start held in an atomic double: LoginTimingStart sets
 * it and logs "enter", LoginTimingMark logs the elapsed milliseconds while the start is
 * non-negative, and LoginTimingEnd logs one last step and sets it back to -1.
 */
#include "shell/login_timing.h"

#include <atomic>

#include "engine/engine_ui.h"
#include "foundation/log_codes.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"

// Milliseconds of the start (SysPreciseMs); negative while no login is timed.
static std::atomic<double> g_loginStart(-1.0);

void LoginTimingStart(void)
{
    g_loginStart = SysPreciseMs();
    LoginTimingMark("enter");
}

void LoginTimingMark(const char* step)
{
    double start = g_loginStart;
    if (start < 0 || step == NULL)
        return;
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_LOGIN_TIMING, "login timing: %s +%.0f ms", step,
             SysPreciseMs() - start);
}

void LoginTimingEnd(const char* step)
{
    LoginTimingMark(step);
    g_loginStart = -1.0;
}
