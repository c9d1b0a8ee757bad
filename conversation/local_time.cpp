/*
 * local_time.cpp - local calendar time through the 64-bit C runtime call, so
 * stored times past 2038 convert on both targets.
 */
#include "conversation/local_time.h"

#include <time.h>

bool ConversationLocalTime(long long t, struct tm* out)
{
    __time64_t value = (__time64_t)t;
    return _localtime64_s(out, &value) == 0;
}
