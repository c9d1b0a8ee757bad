/*
 * splitter_wnd.cpp - the splitter bars: drag limits, the tracked drag with
 * its own message loop, moving the controls, and painting. UI thread only.
 */
#include "uikit/splitter_wnd.h"

#include <algorithm>

#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/white_wash.h"

namespace {

// Inverts rect of dc through a half-tone brush; drawing it twice erases it.
void InvertTrackRect(HDC dc, const RECT& rect)
{
    static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    // The bitmap and brush are created and deleted on every call, so nothing is kept between the
    // drawing and the erasing call.
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = ::CreatePatternBrush(bitmap);
    HGDIOBJ old = ::SelectObject(dc, brush);
    ::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATINVERT);
    ::SelectObject(dc, old);
    ::DeleteObject(brush);
    ::DeleteObject(bitmap);
}

} // namespace

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CySplitterWnd, CSplitterBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CSplitterBar::ControlRect(UINT id, CRect* rect) const
{
    // Controls that are missing from the dialog are skipped by callers through the FALSE result.
    HWND control = ::GetDlgItem(m_dialog->m_hWnd, id);
    if (control == NULL)
        return FALSE;
    ::GetWindowRect(control, rect);
    // Window rectangles are in screen coordinates; every layout step here works in the dialog's
    // client coordinates.
    m_dialog->ScreenToClient(rect);
    return TRUE;
}

BOOL CSplitterBar::GetDragLimits(int* lowest, int* highest) const
{
    if (m_dialog == NULL || m_dialog->m_hWnd == NULL)
        return FALSE;
    // Worked out in dialog client coordinates, answered in screen ones.
    CRect client;
    m_dialog->GetClientRect(&client);
    int low = (m_vertical ? client.left : client.top) + m_firstMargin;
    int high = (m_vertical ? client.right : client.bottom) - m_secondMargin;
    CRect r;
    // The limit is the greatest near edge of the first controls plus the margin, and the least far
    // edge of the second controls minus it: with a client of 0 to 500, margins of 10, a first
    // control at left 20 and a second ending at 480, the range is 30 to 470.
    for (UINT id : m_firstIds)
        if (ControlRect(id, &r))
            low = std::max(low, (int)(m_vertical ? r.left : r.top) + m_firstMargin);
    for (UINT id : m_secondIds)
        if (ControlRect(id, &r))
            high = std::min(high, (int)(m_vertical ? r.right : r.bottom) - m_secondMargin);
    CPoint origin(0, 0);
    m_dialog->ClientToScreen(&origin);
    *lowest = low + (m_vertical ? origin.x : origin.y);
    *highest = high + (m_vertical ? origin.x : origin.y);
    // FALSE when the controls leave no room between the limits, which stops a drag before it
    // starts.
    return low < high;
}

CRect CSplitterBar::BarInDialog() const
{
    CRect bar;
    GetWindowRect(&bar);
    m_dialog->ScreenToClient(&bar);
    return bar;
}

void CSplitterBar::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    int lowest, highest;
    // A press while another window holds the capture, or with no room to move, starts no drag.
    if (::GetCapture() != NULL || !GetDragLimits(&lowest, &highest))
        return;
    const MSG* current = GetCurrentMessage();
    // The message's screen position is used because the limits and the cursor clip are in screen
    // coordinates.
    CPoint press(current->pt);
    // The cursor keeps the press point's distance from the bar's near edge.
    CRect bar;
    GetWindowRect(&bar);
    CRect clip = bar;
    if (m_vertical) {
        int within = press.x - bar.left;
        clip.left = within + lowest;
        // Keeps the whole bar between the limits; ClipCursor's right edge is exclusive, hence the
        // + 1. For example, a press 3 pixels into a 6-pixel bar with limits 130 and 470 clips the
        // cursor to 133 through 467, so the bar's left edge stays between 130 and 464.
        clip.right = within + highest - bar.Width() + 1;
    } else {
        int within = press.y - bar.top;
        clip.top = within + lowest;
        clip.bottom = within + highest - bar.Height() + 1;
    }
    ::ClipCursor(&clip);
    TrackDrag(press);
}

void CSplitterBar::TrackDrag(CPoint press)
{
    SetCapture();
    // The track rectangle is drawn on the dialog's DC because it moves across the dialog, outside
    // the bar's own window.
    HDC dc = ::GetDC(m_dialog->m_hWnd);
    CRect start = BarInDialog();
    CRect tracked = start;
    InvertTrackRect(dc, tracked);
    int offset = 0;
    BOOL quit = FALSE;
    MSG msg;
    // The loop also ends when another window takes the capture.
    while (::GetCapture() == m_hWnd) {
        // WM_QUIT (or a failed read) ends the drag; the quit is posted again after cleanup so the
        // outer message loop still exits.
        if (::GetMessageW(&msg, NULL, 0, 0) <= 0) {
            quit = TRUE;
            break;
        }
        BOOL ends = FALSE;
        // The release counts as a last move: under load its move may not
        // have been seen before it.
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            offset = m_vertical ? msg.pt.x - press.x : msg.pt.y - press.y;
            CRect next = start;
            next.OffsetRect(m_vertical ? offset : 0, m_vertical ? 0 : offset);
            // Redrawing only on a change avoids flicker; the old rectangle is inverted again to
            // erase it before the new one is drawn.
            if (next != tracked) {
                InvertTrackRect(dc, tracked);
                tracked = next;
                InvertTrackRect(dc, tracked);
            }
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
            break;
        case WM_KEYDOWN:
            ends = msg.wParam == VK_ESCAPE; // other keys are dropped
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
            ends = TRUE;
            break;
        // Other messages, such as painting and timers, are dispatched so the dialog keeps working
        // during the drag.
        default:
            ::DispatchMessageW(&msg);
            break;
        }
        if (ends)
            break;
    }
    // Erases the last track rectangle before the bar and controls are moved.
    InvertTrackRect(dc, tracked);
    ::ReleaseDC(m_dialog->m_hWnd, dc);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ::ClipCursor(NULL);
    if (quit)
        ::PostQuitMessage((int)msg.wParam);
    // A drag that ends where it started moves nothing and sends no notification.
    if (offset == 0)
        return;
    // tracked is in dialog client coordinates, which are the parent coordinates that MoveWindow
    // expects for a dialog item.
    MoveWindow(&tracked);
    MoveControls();
    if (m_vertical)
        m_dialog->SendMessage(WM_XSPLITTER_MOVED, (WPARAM)tracked.left, (LPARAM)tracked.right);
    else
        m_dialog->SendMessage(WM_YSPLITTER_MOVED, (WPARAM)tracked.top, (LPARAM)tracked.bottom);
}

BOOL CSplitterBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    ::SetCursor(::LoadCursorW(NULL, m_vertical ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
}

void CSplitterBar::OnSize(UINT type, int cx, int cy)
{
    (void)type;
    (void)cx;
    (void)cy;
    // The grip is centred on the client area, so a resize must repaint all of it.
    Invalidate();
}

void CSplitterBar::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    HDC memory = ::CreateCompatibleDC(paint.m_hDC);
    // The whole bar is painted off screen, but only the update rectangle is copied to the window.
    HBITMAP bitmap = ::CreateCompatibleBitmap(paint.m_hDC, client.Width(), client.Height());
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    PaintBar(memory, client);
    const RECT& update = paint.m_ps.rcPaint;
    ::BitBlt(paint.m_hDC, update.left, update.top, update.right - update.left, update.bottom - update.top, memory,
             update.left, update.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
}

COLORREF CSplitterBar::FillWithSkinColour(HDC dc, const CRect& client) const
{
    COLORREF skin = GetAppSkinColour();
    HBRUSH brush = ::CreateSolidBrush(skin);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    return skin;
}

void CSplitterBar::DrawGrip(HDC dc, const CRect& client, COLORREF skin) const
{
    // Seven 2 x 2 dots spaced 6 pixels apart along the bar's length, spanning from 19 before its
    // centre to 19 after it.
    static const int offsets[7] = {-19, -13, -7, -1, 5, 11, 17};
    COLORREF dark = SkinBorderColor(skin);
    HBRUSH brush = ::CreateSolidBrush(dark);
    for (int offset : offsets) {
        int x = m_vertical ? client.Width() / 2 - 1 : client.Width() / 2 + offset;
        int y = m_vertical ? client.Height() / 2 + offset : client.Height() / 2 - 1;
        RECT dot = {x, y, x + 2, y + 2};
        ::FillRect(dc, &dot, brush);
    }
    ::DeleteObject(brush);
}

BOOL CxSplitterWnd::BindToDialog(CWnd* dialog)
{
    if (dialog == NULL || ::GetDlgItem(dialog->m_hWnd, BAR_ID) == NULL)
        return FALSE;
    // BindToDialog fails without side effects when the bar's control does not exist or cannot be
    // subclassed.
    if (!SubclassDlgItem(BAR_ID, dialog))
        return FALSE;
    m_dialog = dialog;
    // 10 pixels on each side are kept between the bar and the nearest edge of the controls or of
    // the dialog.
    m_firstMargin = 10;
    m_secondMargin = 10;
    ModifyStyle(0, SS_NOTIFY);
    return TRUE;
}

void CxSplitterWnd::MoveControls()
{
    CRect bar;
    GetWindowRect(&bar);
    m_dialog->ScreenToClient(&bar);
    CRect r;
    for (UINT id : m_firstIds)
        if (ControlRect(id, &r))
            ::MoveWindow(::GetDlgItem(m_dialog->m_hWnd, id), r.left, r.top, bar.left - r.left, r.Height(), FALSE);
    for (UINT id : m_secondIds)
        if (ControlRect(id, &r))
            ::MoveWindow(::GetDlgItem(m_dialog->m_hWnd, id), bar.right, r.top, r.right - bar.right, r.Height(), FALSE);
    Invalidate();
}

// The skin colour under white, column i of w at alpha 178 + 51 * i / w.
void CxSplitterWnd::PaintBar(HDC dc, const CRect& client)
{
    COLORREF skin = FillWithSkinColour(dc, client);
    int width = client.Width();
    for (int i = 0; i < width; i++) {
        RECT column = {client.left + i, client.top, client.left + i + 1, client.bottom};
        // For example, a bar 6 pixels wide gets alphas from 178 in its first column to 178 + 51 *
        // 5 / 6 = 220 in its last.
        BlendSolid(dc, column, RGB(255, 255, 255), (BYTE)(178 + 51 * i / width));
    }
    DrawGrip(dc, client, skin);
}

// The skin colour under the white wash, 60 % to 20 % transparent (plain: 10 % to 30 %).
void CySplitterWnd::PaintBar(HDC dc, const CRect& client)
{
    COLORREF skin = FillWithSkinColour(dc, client);
    if (m_plainLook) {
        // The plain look has a lighter wash and no grip.
        BlendWhiteGradient(client, dc, NULL, 10, 30);
        return;
    }
    BlendWhiteGradient(client, dc, NULL, 60, 20);
    DrawGrip(dc, client, skin);
}

BOOL CySplitterWnd::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // PaintBar fills the whole client area, so the erase is skipped to avoid flicker.
    return TRUE;
}
