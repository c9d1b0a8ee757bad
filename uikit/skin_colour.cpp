/*
 * Keeps the skin colour in one file-static value, read and replaced here.
 */
#include "uikit/skin_colour.h"

static COLORREF g_appSkinColour = 0xC18F37;

COLORREF GetAppSkinColour()
{
    return g_appSkinColour;
}

void SetAppSkinColour(COLORREF colour)
{
    g_appSkinColour = colour;
}
