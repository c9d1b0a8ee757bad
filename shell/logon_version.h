// The logon dialog's version text: what it says and where it goes.
#ifndef VANTRI_SHELL_LOGON_VERSION_H
#define VANTRI_SHELL_LOGON_VERSION_H

#include <windows.h>

// The version and build as the logon shows them: "2.0.0（201202021021）".
// The caller frees nothing (static text).
const wchar_t* LogonVersionText(void);

// The place (client coordinates) of text in the version label's font
// ("Arial", height 12): rows 25 to 43 from x 234, ending 4 pixels inside a
// client area clientWidth wide, moved left as far as the whole text needs.
// dc measures the text (its selected font is restored). Cannot fail; a text
// wider than the client area starts at x 0.
RECT LogonVersionPlace(HDC dc, const wchar_t* text, int clientWidth);

#endif
