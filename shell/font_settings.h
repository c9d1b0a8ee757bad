// The chat font of the application object and its file font.dat in the
// per-user "conf" folder: one line "face\tsize\tbold\titalic\tunderline\tred\t
// green\tblue"; bold, italic and underline are true when the field is
// exactly "TRUE".
#ifndef VANTRI_SHELL_FONT_SETTINGS_H
#define VANTRI_SHELL_FONT_SETTINGS_H

#include <windows.h>

#include "classlib/classlib.h"

struct ChatFont {
    CString face = L"宋体";
    int size = 90;
    BYTE bold = 0, italic = 0, underline = 0;
    COLORREF colour = RGB(0, 0, 0);
};

// Reads the first line of a font.dat text (GBK) into font. An empty first
// line leaves font as it was; missing fields, and fields that are not what
// they should be (a size that is not a number from 1 to 10000, a colour
// component that is not a number from 0 to 255, a face longer than a font
// name can be), keep their values. FALSE when nothing was read.
BOOL ParseFontLine(const char* text, ChatFont* font);

// The font.dat line of font in GBK: eight fields, each followed by a tab, no
// line break. New heap text (the caller frees it), NULL with ERR_MEMORY.
char* FormatFontLine(const ChatFont& font);

// Writes font to "users\<account>\conf\font.dat" below the program folder
// under lock (a mutex; NULL counts as taken), replacing the file only once
// the whole line is written. 0, ERR_TIMEOUT (lock failed, nothing written)
// or a file error (recorded; the old file stays).
int SaveFontSettings(const char* account, const ChatFont& font, HANDLE lock);

// Reads "users\<account>\conf\font.dat" below the program folder (account as
// typed). A missing file or an empty first line leaves font as it was.
BOOL LoadFontSettings(const char* account, ChatFont* font);

#endif
