/*
 * charset.cpp - GBK to UTF-8 with GNU libiconv: one converter per call, one
 * conversion of the whole text into a buffer of five times its length.
 *
 * Used by the stanza builders, the transfers and the webmail client. Safe
 * from any thread.
 */
#include "foundation/charset.h"

#include <iconv.h>
#include <stdlib.h>
#include <string.h>
#include "foundation/thread_error.h"
#include "foundation/threads.h"

char* GbkToUtf8(const char* text)
{
    size_t length = text != NULL ? strlen(text) : 0;
    if (length == 0) return (char*)SysAllocZero(1);
    if (length > 0x7FFFFFFF / 5 - 1) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    /* every GBK character gives at most three UTF-8 bytes: room for the NUL stays */
    size_t room = 5 * length;
    char* out = (char*)SysAllocZero((int)room);
    if (out == NULL) return NULL;
    iconv_t converter = iconv_open("UTF-8", "GBK");
    if (converter == (iconv_t)-1) {
        free(out);
        SetError(CHARSET_ERR_INVALID, NULL);
        return NULL;
    }
    const char* in = text;
    size_t inLeft = length;
    char* next = out;
    size_t outLeft = room - 1;
    size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
    iconv_close(converter);
    if (result == (size_t)-1 || inLeft != 0) {
        free(out);
        SetError(CHARSET_ERR_INVALID, NULL);
        return NULL;
    }
    return out;
}
