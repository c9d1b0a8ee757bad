/*
 * Paints the header itself into an off-screen CSkinMemDC, which copies the result to the screen
 * when it goes out of scope. The client area is filled with m_bkColour and BlendWhiteRows is
 * applied over it. Each item then gets a one-pixel white divider at its right edge and its text in
 * a 16-pixel font. OnEraseBkgnd does nothing because OnPaint covers the whole client area.
 */
#include "uikit/skin_header_ctrl.h"

#include "classlib/text_font.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/white_wash.h"

BEGIN_MESSAGE_MAP(CSkinHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CSkinHeaderCtrl::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    return FALSE;
}

void CSkinHeaderCtrl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CSkinMemDC buffer(&dc, client);
    buffer.FillSolidRect(&client, m_bkColour);
    BlendWhiteRows(buffer.m_hDC, client, 127, 127 + 77);
    CFont font;
    LOGFONTW lf = {};
    lf.lfHeight = 16;
    lf.lfCharSet = ChineseTextCharset(ANSI_CHARSET);
    font.CreateFontIndirect(&lf);
    HFONT oldFont = buffer.SelectObject(font.m_hObject);
    buffer.SetBkMode(TRANSPARENT);
    int count = GetItemCount();
    for (int i = 0; i < count; i++) {
        CRect item;
        if (!GetItemRect(i, &item))
            continue;
        // The divider is the item's last pixel column, inset 2 pixels at the top and bottom. For a
        // 20-pixel item it is 16 pixels tall; items 4 pixels tall or less get no divider.
        CRect line(item.right - 1, item.top + 2, item.right, item.bottom - 2);
        if (line.Height() > 0)
            buffer.FillSolidRect(&line, RGB(255, 255, 255));
        wchar_t text[260] = {};
        HDITEMW hd = {};
        hd.mask = HDI_TEXT;
        hd.pszText = text;
        hd.cchTextMax = 260;
        // An item whose text cannot be read keeps its divider but gets no text.
        if (!GetItem(i, &hd))
            continue;
        CRect textRect = item;
        textRect.DeflateRect(2, 2);
        buffer.DrawText(text, -1, &textRect, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    // The old font goes back before the CFont is destroyed, so the font is never deleted while it
    // is selected.
    buffer.SelectObject(oldFont);
}
