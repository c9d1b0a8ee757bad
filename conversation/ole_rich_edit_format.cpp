/*
 * ole_rich_edit_format.cpp - character-format setters acting on the
 * selection through one CHARFORMATW record (Rich Edit 1.0 size), and the
 * line font appends take at the end.
 */
#include "conversation/ole_rich_edit.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "foundation/threads.h"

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

void COleRichEditCtrl::SetLineFont(const char* fontTable, const CHARFORMAT2W& font)
{
    free(m_lineFontTable);
    m_lineFontTable = fontTable != NULL ? SysStrDup(fontTable) : NULL;
    m_lineFont = font;
    m_lineFont.cbSize = sizeof(m_lineFont);
}

void COleRichEditCtrl::TakeLineFontBeforeAppend()
{
    CHARFORMAT2W format;
    memset(&format, 0, sizeof(format));
    GetSelectionCharFormat(format);
    BOOL linked = (format.dwMask & CFM_LINK) == 0 || (format.dwEffects & CFE_LINK) != 0;
    BOOL sameFont = (format.dwMask & (CFM_FACE | CFM_CHARSET)) == (CFM_FACE | CFM_CHARSET) &&
                    wcscmp(format.szFaceName, m_lineFont.szFaceName) == 0 &&
                    format.bCharSet == m_lineFont.bCharSet && format.bPitchAndFamily == m_lineFont.bPitchAndFamily;
    if (!linked && sameFont)
        return;
    // One format set for both: each set searches all the formats kept. The
    // face name's unused end is zeros, so that one line's format is the
    // next one's too.
    memset(&format, 0, sizeof(format));
    format.dwMask = CFM_LINK | (sameFont ? 0 : CFM_FACE | CFM_CHARSET);
    lstrcpynW(format.szFaceName, m_lineFont.szFaceName, LF_FACESIZE);
    format.bCharSet = m_lineFont.bCharSet;
    format.bPitchAndFamily = m_lineFont.bPitchAndFamily;
    SetSelectionCharFormat(format);
}
