// The default name of a received file, made from the name the peer offered:
// the peer's text must not choose the folder the file lands in.
#include "engine/transfer.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/foundation.h"

// True when the name's stem names a device. The system reads the stem as the
// name up to its first dot without the spaces that end it: "CON .txt" and
// "CONIN$ " open devices as "CON" and "CONIN$" do.
static bool IsDeviceName(const char* name)
{
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    size_t stem = strcspn(name, ".");
    while (stem > 0 && name[stem - 1] == ' ') stem--;
    for (const char* device : devices)
        if (strlen(device) == stem && _strnicmp(name, device, stem) == 0) return true;
    if (stem == 4 && (_strnicmp(name, "COM", 3) == 0 || _strnicmp(name, "LPT", 3) == 0) && isdigit((unsigned char)name[3]))
        return true;
    return false;
}

// True when p starts a GBK double-byte character: a lead byte followed by a
// valid trail byte (0x40-0x7E, 0x80-0xFE). A lead byte before anything else
// stands alone, and the byte after it ("/", ":", a NUL) is read on its own.
static bool IsGbkPair(const char* p)
{
    unsigned char trail = (unsigned char)p[1];
    return IsDBCSLeadByteEx(936, (BYTE)p[0]) && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFE));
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
        if (IsGbkPair(p)) {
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
        if (IsGbkPair(p)) {
            *out++ = *p++;
            *out++ = *p;
            continue;
        }
        unsigned char c = (unsigned char)*p;
        // A lone lead byte is no character of the name either.
        bool lone = IsDBCSLeadByteEx(936, c) != FALSE;
        *out++ = (c < 32 || lone || strchr("<>\"|?*", c)) ? '_' : (char)c;
    }
    *out = 0;
    return result;
}
