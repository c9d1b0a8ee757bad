// The logon dialog's version text (see logon_version.h).
#include "shell/logon_version.h"

#include "classlib/text_font.h"
#include "engine/xmpp_connection.h"

const int LOGON_VERSION_LEFT = 234;
const int LOGON_VERSION_TOP = 25;
const int LOGON_VERSION_BOTTOM = 43;
const int LOGON_VERSION_MARGIN = 4;
// The two-level macro makes the argument expand before L## pastes it, so
// WIDEN(VANTRI_CLIENT_VERSION) widens the version's string literal, not the macro's name.
#define WIDEN2(text) L##text
#define WIDEN(text) WIDEN2(text)

const wchar_t* LogonVersionText(void)
{
    return WIDEN(VANTRI_CLIENT_VERSION) L"（" WIDEN(VANTRI_CLIENT_BUILD) L"）";
}
// Batched with other sources in a unity build: the helpers end here.
#undef WIDEN
#undef WIDEN2

RECT LogonVersionPlace(HDC dc, const wchar_t* text, int clientWidth)
{
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ChineseTextCharset(ANSI_CHARSET),
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, L"Arial");
    HGDIOBJ old = font != NULL ? SelectObject(dc, font) : NULL;
    RECT need = {0, 0, 0, 0};
    DrawTextW(dc, text, -1, &need, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (old != NULL)
        SelectObject(dc, old);
    if (font != NULL)
        DeleteObject(font);
    RECT place = {LOGON_VERSION_LEFT, LOGON_VERSION_TOP, clientWidth - LOGON_VERSION_MARGIN, LOGON_VERSION_BOTTOM};
    // Example: client width 334 gives right 330, leaving 96 px from x 234. A text 110 px wide then
    // starts at x 220, and one wider than 330 starts at 0.
    if (place.right - place.left < need.right)
        place.left = place.right - need.right > 0 ? place.right - need.right : 0;
    return place;
}
