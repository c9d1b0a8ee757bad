// The default name of a received file, made from the name the peer offered:
// the peer's text must not choose the folder the file lands in.
#include "conversation/transfer.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

// True when stem (the name up to its first dot) names a device.
static bool IsDeviceName(const char* name)
{
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    size_t stem = strcspn(name, ".");
    for (const char* device : devices)
        if (strlen(device) == stem && _strnicmp(name, device, stem) == 0) return true;
    if (stem == 4 && (_strnicmp(name, "COM", 3) == 0 || _strnicmp(name, "LPT", 3) == 0) && isdigit((unsigned char)name[3]))
        return true;
    return false;
}

char* TransferSafeFileName(const char* offered)
{
    const char* name = offered ? offered : "";
    char* result;
    size_t length;
    // Only the last part of a path: GBK trail bytes may equal "\\", so the
    // text is walked character by character.
    const char* start = name;
    for (const char* p = name; *p; p++) {
        if (IsDBCSLeadByteEx(936, (BYTE)*p) && p[1]) {
            p++;
            continue;
        }
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    }
    length = strlen(start);
    result = (char*)malloc(length + 2);
    if (result == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* out = result;
    if (length == 0 || IsDeviceName(start) || strspn(start, ". ") == length) *out++ = '_';
    for (const char* p = start; *p; p++) {
        if (IsDBCSLeadByteEx(936, (BYTE)*p) && p[1]) {
            *out++ = *p++;
            *out++ = *p;
            continue;
        }
        unsigned char c = (unsigned char)*p;
        *out++ = (c < 32 || strchr("<>\"|?*", c)) ? '_' : (char)c;
    }
    *out = 0;
    return result;
}
