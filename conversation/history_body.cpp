// How the history shows a stored body (history_body.h).
#include "conversation/history_body.h"

#include <string.h>

bool HistoryBodyIsRtf(const char* body, int bodyType)
{
    if (body == NULL)
        return false;
    return bodyType == 1 || strncmp(body, "{\\rtf", 5) == 0;
}
