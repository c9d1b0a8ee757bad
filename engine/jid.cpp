// JidParse: "node@domain/resource" into bare jid, resource, node and domain.
// Stateless; used on every thread.
#include "engine/jid.h"

#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "foundation/foundation.h"

// New heap copy of length bytes of text; NULL with ERR_MEMORY recorded.
static char* CopyRange(const char* text, size_t length)
{
    // The allocation is zeroed, so the extra byte already ends the copy and memcpy need not write
    // a terminator.
    char* copy = (char*)SysAllocZero((int)length + 1);
    if (copy != NULL)
        memcpy(copy, text, length);
    return copy;
}

JidParts* JidParse(const char* text)
{
    if (text == NULL)
        return NULL;
    JidParts* parts = (JidParts*)SysAllocZero(sizeof(JidParts));
    if (parts == NULL)
        return NULL;
    // Only the first "/" splits, so "a@b/c/d" gives the bare jid "a@b" and the resource "c/d".
    const char* slash = strchr(text, '/');
    size_t bareLength = slash != NULL ? (size_t)(slash - text) : strlen(text);
    parts->bareJid = CopyRange(text, bareLength);
    if (parts->bareJid == NULL)
        goto failed;
    if (slash != NULL) {
        parts->resource = StrDup(slash + 1);
        if (parts->resource == NULL)
            goto failed;
    }
    {
        // The "@" is looked for in the bare copy only, so one inside the resource never makes a
        // node: "b/x@y" gives domain "b" and no node.
        const char* at = strchr(parts->bareJid, '@');
        if (at != NULL) {
            parts->node = CopyRange(parts->bareJid, (size_t)(at - parts->bareJid));
            parts->domain = StrDup(at + 1);
        } else {
            parts->domain = StrDup(parts->bareJid);
        }
        // A single test covers both copies: a failed node copy or a failed domain copy leads to
        // the same cleanup.
        if ((at != NULL && parts->node == NULL) || parts->domain == NULL)
            goto failed;
    }
    return parts;

failed:
    // The record was zeroed, so fields not yet filled are NULL and freeing them does nothing.
    JidPartsFree(parts);
    return NULL;
}

void JidPartsFree(JidParts* parts)
{
    if (parts == NULL)
        return;
    free(parts->bareJid);
    free(parts->resource);
    free(parts->node);
    free(parts->domain);
    free(parts);
}

bool JidIsSafeFolderName(const char* text)
{
    // "." and ".." hold no refused character, so they are turned away by name.
    if (text == NULL || text[0] == '\0' || strcmp(text, ".") == 0 || strcmp(text, "..") == 0)
        return false;
    for (const unsigned char* p = (const unsigned char*)text; *p != 0; p++) {
        // A lead byte with nothing after it falls through and is tested like any single byte.
        if (IsDBCSLeadByteEx(CHARSET_GBK, *p) && p[1] != 0) {
            p++; // a double-byte character: its trail byte may look like "\\" or "|"
            continue;
        }
        if (*p < 0x20 || strchr("\\/:*?\"<>|", *p) != NULL)
            return false;
    }
    return true;
}

char* JidBareCopy(const char* jid)
{
    // The copy is cut at the first "/", so "a@b/r" becomes "a@b"; a failed StrDup gives NULL.
    char* bare = jid != NULL ? StrDup(jid) : NULL;
    char* slash = bare != NULL ? strchr(bare, '/') : NULL;
    if (slash != NULL)
        *slash = 0;
    return bare;
}
