/*
 * ole_rich_edit_format.cpp - character-format setters acting on the
 * selection through one CHARFORMATW record (Rich Edit 1.0 size), and the
 * line font appends take at the end.
 */
#include "conversation/ole_rich_edit.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "docformat/rtf_transform.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// Every setter funnels through here; the cbSize is forced to the Rich Edit 1.0 record size, so
// fields past CHARFORMATW are never sent.
void COleRichEditCtrl::ApplySelectionFormat(CHARFORMATW& format)
{
    format.cbSize = sizeof(CHARFORMATW);
    SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
}

void COleRichEditCtrl::SetBold()
{
    // Only the bold bit is applied because the mask names just CFM_BOLD. Bold is set only when
    // m_bold equals exactly 1; any other value clears it.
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
    // The selection's current format is read first and CFM_FACE is added to the mask it returns,
    // so every attribute that was uniform in the selection is set again along with the new face.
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
    // Auto colour is cleared because while CFE_AUTOCOLOR is set the rich edit ignores crTextColor.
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
    // yHeight is in twips (1/20 pt), so tenths are doubled: 105 (10.5 pt) becomes 210.
    m_selFormat.yHeight = tenthsOfPoint * 2;
    m_fontSize = tenthsOfPoint;
    ApplySelectionFormat(m_selFormat);
}

void COleRichEditCtrl::SetLineFont(const char* fontTable, const CHARFORMAT2W& font)
{
    // Ownership: the previous table is freed and a copy of the new one is kept, so the caller
    // keeps its own string.
    free(m_lineFontTable);
    m_lineFontTable = fontTable != NULL ? SysStrDup(fontTable) : NULL;
    m_lineFont = font;
    m_lineFont.cbSize = sizeof(m_lineFont);
}

void COleRichEditCtrl::TakeFontBeforeAppend(const CHARFORMAT2W& font)
{
    CHARFORMAT2W format;
    memset(&format, 0, sizeof(format));
    GetSelectionCharFormat(format);
    // The link counts as on when the selection's link state is mixed (CFM_LINK absent from the
    // mask) or set. The font counts as the same only when face and charset are both uniform and
    // equal to the wanted font.
    BOOL linked = (format.dwMask & CFM_LINK) == 0 || (format.dwEffects & CFE_LINK) != 0;
    BOOL sameFont = (format.dwMask & (CFM_FACE | CFM_CHARSET)) == (CFM_FACE | CFM_CHARSET) &&
                    wcscmp(format.szFaceName, font.szFaceName) == 0 && format.bCharSet == font.bCharSet &&
                    format.bPitchAndFamily == font.bPitchAndFamily;
    if (!linked && sameFont)
        return;
    // One format set for both: each set searches all the formats kept. The
    // face name's unused end is zeros, so that one line's format is the
    // next one's too.
    memset(&format, 0, sizeof(format));
    // CFM_LINK with a zero dwEffects clears the link; face and charset are only sent when they
    // differ.
    format.dwMask = CFM_LINK | (sameFont ? 0 : CFM_FACE | CFM_CHARSET);
    lstrcpynW(format.szFaceName, font.szFaceName, LF_FACESIZE);
    format.bCharSet = font.bCharSet;
    format.bPitchAndFamily = font.bPitchAndFamily;
    SetSelectionCharFormat(format);
}

// Returns a malloc'd copy of the append without its font table and points *font at the format to
// apply, or NULL when no known table matched. An unknown table is handed back in *newTable for
// LearnTableFont.
char* COleRichEditCtrl::WithoutKnownFontTable(const char* bytes, int length, int* outLength, const CHARFORMAT2W** font,
                                              char** newTable)
{
    *outLength = 0;
    *font = NULL;
    *newTable = NULL;
    if (m_lineFontTable != NULL) {
        char* line = RtfWithoutFontTable(bytes, length, m_lineFontTable, outLength);
        if (line != NULL) {
            *font = &m_lineFont;
            return line;
        }
    }
    int from = 0, to = 0;
    if (!m_learnTableFonts || !RtfLoneFontTable(bytes, length, &from, &to))
        return NULL;
    size_t tableLength = (size_t)(to - from);
    for (int i = 0; i < m_tableFontCount; i++) {
        const char* table = m_tableFonts[i].table;
        if (strlen(table) != tableLength || memcmp(table, bytes + from, tableLength) != 0)
            continue;
        // The table stands at [from, to): the text is what is around it.
        char* text = (char*)malloc((size_t)length - tableLength + 1);
        if (text == NULL) {
            SetError(ERR_MEMORY, NULL); // this append goes in with its table
            return NULL;
        }
        memcpy(text, bytes, (size_t)from);
        memcpy(text + from, bytes + to, (size_t)(length - to));
        *outLength = length - (int)tableLength;
        text[*outLength] = 0;
        *font = &m_tableFonts[i].font;
        return text;
    }
    if (m_tableFontCount < TABLE_FONTS) {
        *newTable = (char*)calloc(tableLength + 1, 1);
        if (*newTable != NULL)
            memcpy(*newTable, bytes + from, tableLength);
        else
            SetError(ERR_MEMORY, NULL); // this append goes in with its table
    }
    return NULL;
}

bool COleRichEditCtrl::FontAt(long at, CHARFORMAT2W* font)
{
    memset(font, 0, sizeof(*font));
    font->cbSize = sizeof(*font);
    // Out of range, the result is false and *font stays zeroed apart from cbSize.
    if (at < 0 || GetTextLengthEx(GTL_NUMCHARS) <= at)
        return false;
    CHARFORMAT2W read;
    memset(&read, 0, sizeof(read));
    // Reading one character moves the selection. Afterwards the caret is left at the end of the
    // text, not where it was.
    SetSel(at, at + 1);
    DWORD mask = GetSelectionCharFormat(read);
    SetSel(-1, -1);
    if ((mask & (CFM_FACE | CFM_CHARSET)) != (CFM_FACE | CFM_CHARSET) || read.szFaceName[0] == 0)
        return false;
    lstrcpynW(font->szFaceName, read.szFaceName, LF_FACESIZE);
    font->bCharSet = read.bCharSet;
    font->bPitchAndFamily = read.bPitchAndFamily;
    return true;
}

void COleRichEditCtrl::LearnTableFont(char* table, long at)
{
    // The character at at took the table's font, the table naming no other
    // font the text could switch to.
    CHARFORMAT2W font;
    // The table is freed here when it is not kept, so this method owns it in every case.
    if (m_tableFontCount >= TABLE_FONTS || !FontAt(at, &font)) {
        free(table);
        return;
    }
    TableFont& kept = m_tableFonts[m_tableFontCount++];
    kept.table = table;
    kept.font = font;
}
