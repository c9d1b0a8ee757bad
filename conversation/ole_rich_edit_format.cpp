/*
 * ole_rich_edit_format.cpp - character-format setters acting on the
 * selection through one CHARFORMATW record (Rich Edit 1.0 size).
 */
#include "conversation/ole_rich_edit.h"

#include <string.h>

void COleRichEditCtrl::ApplySelectionFormat(CHARFORMATW& format)
{
    format.cbSize = sizeof(CHARFORMATW);
    SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
}

void COleRichEditCtrl::SetBold()
{
    m_selFormat.dwMask = CFM_BOLD;
    m_selFormat.dwEffects = m_bold == 1 ? (m_selFormat.dwEffects | CFE_BOLD) : (m_selFormat.dwEffects & ~CFE_BOLD);
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetItalic()
{
    m_selFormat.dwMask = CFM_ITALIC;
    m_selFormat.dwEffects = m_italic ? (m_selFormat.dwEffects | CFE_ITALIC) : (m_selFormat.dwEffects & ~CFE_ITALIC);
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetUnderline()
{
    m_selFormat.dwMask = CFM_UNDERLINE;
    m_selFormat.dwEffects =
        m_underline ? (m_selFormat.dwEffects | CFE_UNDERLINE) : (m_selFormat.dwEffects & ~CFE_UNDERLINE);
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetFontFace(LPCWSTR face)
{
    if (face == NULL)
        return;
    m_selFormat.cbSize = sizeof(CHARFORMATW);
    SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&m_selFormat);
    m_selFormat.dwMask |= CFM_FACE;
    lstrcpynW(m_selFormat.szFaceName, face, LF_FACESIZE);
    m_faceName = face;
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetFontColor(COLORREF color)
{
    m_selFormat.dwMask = CFM_COLOR;
    m_selFormat.dwEffects &= ~CFE_AUTOCOLOR;
    m_selFormat.crTextColor = color;
    m_textColor = color;
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetFontSize(int tenthsOfPoint)
{
    m_selFormat.cbSize = sizeof(CHARFORMATW);
    SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&m_selFormat);
    m_selFormat.dwMask = CFM_SIZE;
    m_selFormat.yHeight = tenthsOfPoint * 2;
    m_fontSize = tenthsOfPoint;
    ApplySelectionFormat(m_selFormat);
}
