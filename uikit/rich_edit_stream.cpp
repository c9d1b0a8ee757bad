/*
 * Feeds EM_STREAMIN from a RichEditStreamSource: each call copies the smaller of wanted and the
 * bytes left, and a position at or past the length reports 0.
 */
#include "uikit/rich_edit_stream.h"

#include <string.h>

DWORD CALLBACK RichEditStreamSourceRead(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got)
{
    RichEditStreamSource* source = (RichEditStreamSource*)cookie;
    LONG left = source->length - source->position;
    LONG count = wanted < left ? wanted : left;
    if (count > 0) {
        memcpy(buffer, source->bytes + source->position, (size_t)count);
        source->position += count;
    }
    *got = count > 0 ? count : 0;
    return 0;
}
