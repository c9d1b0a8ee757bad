// The chat font file (see font_settings.h).
#include "shell/font_settings.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "foundation/foundation.h"

BOOL ParseFontLine(const char* text, ChatFont* font)
{
    if (text == NULL || font == NULL)
        return FALSE;
    size_t length = strcspn(text, "\r\n");
    if (length == 0)
        return FALSE;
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
    while (count < 8) {
        fields[count++] = cursor;
        char* tab = strchr(cursor, '\t');
        if (tab == NULL)
            break;
        *tab = 0;
        cursor = tab + 1;
    }
    if (count > 0 && fields[0][0] != 0)
        font->face = CString::FromGbk(fields[0]);
    if (count > 1)
        font->size = atoi(fields[1]);
    BYTE* flags[3] = {&font->bold, &font->italic, &font->underline};
    for (int i = 0; i < 3; i++)
        if (count > 2 + i)
            *flags[i] = strcmp(fields[2 + i], "TRUE") == 0;
    if (count > 7)
        font->colour = RGB(atoi(fields[5]), atoi(fields[6]), atoi(fields[7]));
    free(line);
    return TRUE;
}

BOOL LoadFontSettings(const char* account, ChatFont* font)
{
    char* folder = AccountUserDir(account, "conf");
    char* path = folder != NULL ? StrPrintf("%s\\font.dat", folder) : NULL;
    char* text = path != NULL ? ReadWholeFile(path) : NULL;
    BOOL read = ParseFontLine(text, font);
    free(text);
    free(path);
    free(folder);
    return read;
}
