/*
 * charset.cpp - GBK to UTF-8 with GNU libiconv: one converter per call, one
 * conversion of the whole text into a buffer of five times its length; the
 * UTF-16 conversions with the platform's code-page functions.
 *
 * Used by the stanza builders, the transfers and the webmail client. Safe
 * from any thread.
 */
#include "foundation/charset.h"

#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>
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
    /* CP936, not libiconv's GBK: that lacks the euro sign 0x80 (and the
       user-defined areas) that the platform's code page 936 has, so a text
       with "\x80" would not convert at all. */
    iconv_t converter = iconv_open("UTF-8", "CP936");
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

char* WideToCodePage(unsigned codePage, const wchar_t* text, int length)
{
    if (text == NULL) return NULL;
    if (length < 0) length = (int)wcslen(text);
    /* UTF-8 and UTF-7 take no default character */
    bool takesDefault = codePage != CP_UTF8 && codePage != CP_UTF7;
    int needed = length > 0 ? WideCharToMultiByte(codePage, 0, text, length, NULL, 0, takesDefault ? "?" : NULL, NULL)
                            : 0;
    if (needed < 0 || needed > 0x7FFFFFFE) needed = 0;
    char* out = (char*)SysAllocZero(needed + 1);
    if (out == NULL) return NULL;
    if (needed > 0)
        WideCharToMultiByte(codePage, 0, text, length, out, needed, takesDefault ? "?" : NULL, NULL);
    return out;
}

bool WideFitsCodePage(unsigned codePage, const wchar_t* text, int length)
{
    if (text == NULL) return false;
    if (length < 0) length = (int)wcslen(text);
    if (length == 0) return true;
    if (codePage == CP_UTF8) {
        /* only a lone surrogate has no UTF-8 form */
        for (int i = 0; i < length; i++) {
            if (IS_HIGH_SURROGATE(text[i]) && i + 1 < length && IS_LOW_SURROGATE(text[i + 1]))
                i++;
            else if (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i]))
                return false;
        }
        return true;
    }
    BOOL usedDefault = FALSE;
    int needed = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, length, NULL, 0, NULL, &usedDefault);
    return needed > 0 && !usedDefault;
}

char* WideToRtfEscaped(const wchar_t* text, int length)
{
    static const char digits[] = "0123456789abcdef";
    if (text == NULL) return NULL;
    if (length < 0) length = (int)wcslen(text);
    /* the longest escape of one unit: "\u-32768?" */
    if (length > 0x7FFFFFFE / 9 - 1) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* out = (char*)SysAllocZero(length * 9 + 1);
    if (out == NULL) return NULL;
    char* next = out;
    for (int i = 0; i < length; i++) {
        char bytes[4];
        BOOL usedDefault = FALSE;
        int count = IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i])
                        ? 0
                        : WideCharToMultiByte(CHARSET_GBK, WC_NO_BEST_FIT_CHARS, &text[i], 1, bytes, sizeof(bytes),
                                              NULL, &usedDefault);
        if (count > 0 && !usedDefault) {
            for (int b = 0; b < count; b++) {
                unsigned char c = (unsigned char)bytes[b];
                *next++ = '\\';
                *next++ = '\'';
                *next++ = digits[c / 16];
                *next++ = digits[c % 16];
            }
        } else {
            next += sprintf(next, "\\u%d?", (int)(short)text[i]);
        }
    }
    *next = 0;
    return out;
}

wchar_t* CodePageToWide(unsigned codePage, const char* text, int length)
{
    if (text == NULL) return NULL;
    if (length < 0) length = (int)strlen(text);
    int needed = length > 0 ? MultiByteToWideChar(codePage, 0, text, length, NULL, 0) : 0;
    if (needed < 0 || needed > 0x3FFFFFFE) needed = 0;
    wchar_t* out = (wchar_t*)SysAllocZero((needed + 1) * (int)sizeof(wchar_t));
    if (out == NULL) return NULL;
    if (needed > 0)
        MultiByteToWideChar(codePage, 0, text, length, out, needed);
    return out;
}

char* WideToGbk(const wchar_t* text, int length)
{
    return WideToCodePage(CHARSET_GBK, text, length);
}

wchar_t* GbkToWide(const char* text, int length)
{
    return CodePageToWide(CHARSET_GBK, text, length);
}
