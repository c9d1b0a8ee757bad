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
// line leaves font as it was; missing fields keep their values. FALSE when
// nothing was read.
BOOL ParseFontLine(const char* text, ChatFont* font);

// Reads "users\<account>\conf\font.dat" below the program folder (account as
// typed). A missing file or an empty first line leaves font as it was.
BOOL LoadFontSettings(const char* account, ChatFont* font);

#endif
