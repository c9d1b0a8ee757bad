// The chat font file (see font_settings.h).
#include "shell/font_settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

// A decimal number from low to high filling the whole field.
static bool ReadNumber(const char* field, int low, int high, int* value)
{
    // An empty or non-numeric field leaves end at field, and trailing text leaves *end nonzero. So
    // "12px" fails, while " 12" passes because strtol skips leading spaces.
    char* end = NULL;
    long number = strtol(field, &end, 10);
    if (end == field || *end != 0 || number < low || number > high)
        return false;
    *value = (int)number;
    return true;
}

BOOL ParseFontLine(const char* text, ChatFont* font)
{
    if (text == NULL || font == NULL)
        return FALSE;
    // Only the text up to the first CR or LF counts. An empty first line returns FALSE and leaves
    // font unchanged.
    size_t length = strcspn(text, "\r\n");
    if (length == 0)
        return FALSE;
    // A copy is made because splitting writes zeros over the tabs.
    char* line = (char*)malloc(length + 1);
    if (line == NULL) {
        SetError(ERR_MEMORY, NULL);
        return FALSE;
    }
    memcpy(line, text, length);
    line[length] = 0;
    char* fields[8] = {};
    int count = 0;
    char* cursor = line;
    // The loop reads at most eight fields and cuts each one at its tab. A line written by
    // FormatFontLine ends with a tab, and splitting stops right after cutting the eighth field
    // there.
    while (count < 8) {
        fields[count++] = cursor;
        char* tab = strchr(cursor, '\t');
        if (tab == NULL)
            break;
        *tab = 0;
        cursor = tab + 1;
    }
    if (count > 0 && fields[0][0] != 0) {
        CString face = CString::FromGbk(fields[0]);
        // The face must fit a LOGFONT face name with its terminating zero; a longer face keeps the
        // old one.
        if (face.GetLength() < LF_FACESIZE)
            font->face = face;
    }
    int size;
    if (count > 1 && ReadNumber(fields[1], 1, 10000, &size))
        font->size = size;
    BYTE* flags[3] = {&font->bold, &font->italic, &font->underline};
    // Each flag that is present is true only for exactly "TRUE". Anything else, "true" included,
    // clears it.
    for (int i = 0; i < 3; i++)
        if (count > 2 + i)
            *flags[i] = strcmp(fields[2 + i], "TRUE") == 0;
    int red, green, blue;
    // The colour changes only when all three components are valid.
    if (count > 7 && ReadNumber(fields[5], 0, 255, &red) && ReadNumber(fields[6], 0, 255, &green) &&
        ReadNumber(fields[7], 0, 255, &blue))
        font->colour = RGB(red, green, blue);
    free(line);
    // TRUE once a non-empty line was read, even if every field was rejected.
    return TRUE;
}

BOOL LoadFontSettings(const char* account, ChatFont* font)
{
    char* folder = AccountUserDir(account, "conf");
    char* path = folder != NULL ? StrPrintf("%s\\font.dat", folder) : NULL;
    char* text = path != NULL ? ReadWholeFile(path) : NULL;
    // A missing folder, path or file gives NULL text, so this returns FALSE and leaves font
    // unchanged.
    BOOL read = ParseFontLine(text, font);
    free(text);
    free(path);
    free(folder);
    return read;
}

char* FormatFontLine(const ChatFont& font)
{
    // The buffer allows two GBK bytes per character, and size minus one keeps a terminating zero.
    char face[LF_FACESIZE * 2 + 1] = {};
    font.face.CopyToCodePage(CP_GBK, face, sizeof(face) - 1);
    const char* yes = "TRUE";
    const char* no = "FALSE";
    // For the default font this gives 宋体, 90, three FALSE and 0, 0, 0, each followed by a tab.
    return StrPrintf("%s\t%d\t%s\t%s\t%s\t%d\t%d\t%d\t", face, font.size, font.bold ? yes : no,
                     font.italic ? yes : no, font.underline ? yes : no, GetRValue(font.colour),
                     GetGValue(font.colour), GetBValue(font.colour));
}

int SaveFontSettings(const char* account, const ChatFont& font, HANDLE lock)
{
    char* folder = NULL;
    char* path = NULL;
    char* temporary = NULL;
    char* line = NULL;
    FILE* file = NULL;
    SysMutexGuard guard(-1, lock); // released on the way out
    int result = guard.result();
    // When the lock is not taken, nothing is read or written.
    if (result < 0)
        return result;
    folder = AccountUserDir(account, "conf");
    path = folder != NULL ? StrPrintf("%s\\font.dat", folder) : NULL;
    temporary = path != NULL ? StrPrintf("%s.new", path) : NULL;
    line = FormatFontLine(font);
    // A NULL folder or path also leaves temporary NULL, so this one check covers all of them.
    if (temporary == NULL || line == NULL) {
        result = ERR_MEMORY;
        SetError(ERR_MEMORY, NULL);
        goto done;
    }
    // The new line goes to a file of its own first, so that a failed write
    // leaves the old settings whole.
    file = _wfopen(CString::FromGbk(temporary), L"w");
    if (file == NULL) {
        result = ERR_FILE_CREATE;
        SetError(ERR_FILE_CREATE, temporary);
        goto done;
    }
    // Either failure deletes the temporary file and records ERR_FILE_WRITE with its name.
    if (fputs(line, file) < 0 || fclose(file) != 0) {
        file = NULL;
        FileDelete(temporary);
        result = ERR_FILE_WRITE;
        SetError(ERR_FILE_WRITE, temporary);
        goto done;
    }
    file = NULL;
    // If the rename fails, the temporary file is removed and the old font.dat stays.
    if (!FileMove(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        FileDelete(temporary);
        result = ERR_FILE_WRITE;
        SetError(ERR_FILE_WRITE, path);
    }
// This is the single exit that frees every buffer. The guard releases the lock when it goes out of
// scope.
done:
    if (file != NULL)
        fclose(file);
    free(line);
    free(temporary);
    free(path);
    free(folder);
    return result;
}
