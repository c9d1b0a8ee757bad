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

// Bytes of the GBK character at p (2 for a valid pair, else 1).
static int CharBytes(const char* p)
{
    return IsGbkPair(p) ? 2 : 1;
}

int TransferFitSavePath(char* path, int limit)
{
    if (path == NULL || limit < 0)
        return -1;
    int length = (int)strlen(path);
    if (length <= limit)
        return 0;
    // The last part starts after the last separator (trail bytes skipped).
    int name = 0;
    for (int i = 0; path[i] != 0; i += CharBytes(path + i))
        if (path[i] == '\\' || path[i] == '/')
            name = i + 1;
    const char* dot = strrchr(path + name, '.');
    int extension = dot != NULL && dot != path + name && strlen(dot) <= 16 ? (int)strlen(dot) : 0;
    int stemEnd = length - extension;
    // Whole characters of the stem that fit before the extension.
    int keep = name, room = limit - extension;
    for (int i = name; i < stemEnd;) {
        int step = CharBytes(path + i);
        if (i + step > room || i + step > stemEnd)
            break;
        i += step;
        keep = i;
    }
    if (keep == name)
        return -1;
    memmove(path + keep, path + stemEnd, (size_t)extension + 1);
    return 0;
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
    // Dots and spaces at the end go (no GBK trail byte is a dot or a space).
    length = strlen(start);
    while (length > 0 && (start[length - 1] == '.' || start[length - 1] == ' ')) length--;
    result = (char*)malloc(length + 2);
    if (result == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* out = result;
    memcpy(out, start, length);
    out[length] = 0;
    bool prefix = length == 0 || IsDeviceName(out);
    if (prefix) *out++ = '_';
    for (size_t i = 0; i < length; i++) {
        const char* p = start + i;
        if (i + 1 < length && IsGbkPair(p)) {
            *out++ = p[0];
            *out++ = p[1];
            i++;
            continue;
        }
        unsigned char c = (unsigned char)*p;
        // A lone lead byte is no character of the name either.
        bool lone = IsDBCSLeadByteEx(936, c) != FALSE;
        *out++ = (c < 32 || lone || strchr("<>\"|?*", c)) ? '_' : (char)c;
    }
    *out = 0;
    TransferFitSavePath(result, TRANSFER_NAME_MAX);
    return result;
}
