/*
 * skin_area.cpp - translucent areas.
 */
#include "uikit/skin_area.h"

#include "uikit/white_wash.h"

CArea::CArea(HWND dialog, const RECT& client, const RECT& given, int topPercent, int bottomPercent)
    : CControlBase(dialog, -1, client, given, L"", TRUE, FALSE, topPercent, bottomPercent, 0)
{
}

void CArea::Draw(HDC dc, int, int, int, int, int, int, BOOL)
{
    // The mouse, update rectangle and pressed state are ignored: the whole rectangle is washed on
    // every draw.
    BlendWhiteGradient(m_rect, dc, NULL, m_percentA, m_percentB);
}
