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

// Offset of the last part of path (after the last separator; GBK trail
// bytes are skipped).
static int NamePart(const char* path)
{
    int name = 0;
    for (int i = 0; path[i] != 0; i += CharBytes(path + i))
        if (path[i] == '\\' || path[i] == '/')
            name = i + 1;
    return name;
}

// Makes the last part of path (starting at name) one the system saves under
// the name shown: the dots and spaces that end it go (no GBK trail byte is a
// dot or a space), and a name that is then empty or a device gets "_" in
// front. The buffer must hold one byte more than path. Returns the new
// length of path.
static int KeepNameSafe(char* path, int name)
{
    int length = (int)strlen(path);
    while (length > name && (path[length - 1] == '.' || path[length - 1] == ' '))
        length--;
    path[length] = 0;
    if (length == name || IsDeviceName(path + name)) {
        memmove(path + name + 1, path + name, (size_t)(length - name) + 1);
        path[name] = '_';
        length++;
    }
    return length;
}

// Cuts the stem of the last part (from name) so that path has at most limit
// bytes, as TransferFitSavePath says. 0, or -1 with path unchanged.
static int CutName(char* path, int name, int limit)
{
    int length = (int)strlen(path);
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

int TransferFitSavePath(char* path, int limit)
{
    if (path == NULL || limit < 0)
        return -1;
    int name = NamePart(path);
    // A cut can leave a device name ("nul" and spaces before ".txt") or a
    // name of dots: each cut is checked, and a "_" that the check puts in
    // front may need one more cut. The buffer holds the original path, which
    // is longer than every cut one, so there is room for the "_".
    while ((int)strlen(path) > limit) {
        if (CutName(path, name, limit) < 0)
            return -1;
        KeepNameSafe(path, name);
    }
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
    length = strlen(start);
    // Room for a "_" in front.
    result = (char*)malloc(length + 2);
    if (result == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* out = result;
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
    KeepNameSafe(result, 0);
    TransferFitSavePath(result, TRANSFER_NAME_MAX);
    return result;
}
