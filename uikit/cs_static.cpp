/*
 * cs_static.cpp - CCSTATIC: the hover picture cell.
 */
#include "uikit/cs_static.h"

#include "uikit/picture_file.h"

// Shared by every cell: the latest click in any cell overwrites it.
static CString g_selectedPicture;

CString GetCellSelectedPicture() { return g_selectedPicture; }

void SetCellSelectedPicture(const CString& path) { g_selectedPicture = path; }

BEGIN_MESSAGE_MAP(CCSTATIC, CStatic)
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_ENABLE, OnEnable)
ON_WM_SETCURSOR()
ON_MESSAGE(WM_REFLECT_BASE + WM_DRAWITEM, OnReflectDrawItem)
END_MESSAGE_MAP()

CCSTATIC::CCSTATIC() : m_textPos(21, 0)
{
    m_textColours[STATE_NORMAL] = 0;
    m_textColours[STATE_HOVER] = 0xFFFFFF;
    m_textColours[STATE_DOWN] = 0xFFFFFF;
    m_textColours[STATE_DISABLED] = 0;
}

CCSTATIC::~CCSTATIC()
{
    ReleasePicture();
    // The snapshot bitmap is selected out of its context first, so the members' own destructors
    // can free both.
    if (m_hOldSnapshot != NULL)
        m_snapshotDC.SelectObject(m_hOldSnapshot);
}

void CCSTATIC::ReleasePicture()
{
    if (m_pPicture != NULL)
        m_pPicture->Release();
    m_pPicture = NULL;
    m_bLoaded = FALSE;
}

void CCSTATIC::SetStateImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled)
{
    LPCWSTR files[4] = {normal, hover, down, disabled};
    for (int i = 0; i < 4; i++) {
        m_images[i].Destroy();
        // A NULL or empty name, or a failed load, leaves that state's image null, and Redraw skips
        // it.
        if (files[i] != NULL && files[i][0] != 0 && SUCCEEDED(m_images[i].Load(files[i])))
            m_images[i].SetTransparentColor(CSSTATIC_TRANSPARENT);
    }
}

void CCSTATIC::SetPicture(LPCWSTR fileName)
{
    // m_bFirstLoad is cleared even when the load fails, so later calls never retry the file; only
    // the hover step below runs again.
    if (m_bFirstLoad) {
        m_bFirstLoad = FALSE;
        // A transparent photo shows over white, as the cell does.
        IPicture* picture = fileName != NULL ? PictureFileLoad(fileName, RGB(255, 255, 255)) : NULL;
        if (picture != NULL) {
            ReleasePicture();
            m_pPicture = picture;
            m_bLoaded = TRUE;
            m_strPath = fileName;
        }
    }
    if (m_bEnabled && !m_bHovering)
        PointerEntered();
}

BOOL CCSTATIC::CursorInside() const
{
    POINT cursor;
    RECT window;
    ::GetCursorPos(&cursor);
    GetWindowRect(&window);
    return ::PtInRect(&window, cursor);
}

void CCSTATIC::PointerEntered()
{
    m_bHovering = TRUE;
    m_nState = STATE_HOVER;
    // The hover state is set even when the cursor is already outside; the timer then finds it
    // outside and resets the cell to normal within one tick.
    if (CursorInside())
        Redraw();
    // The 10 ms timer polls the cursor position, because no leave message is requested; OnTimer is
    // what ends the hover.
    SetTimer(CSSTATIC_HOVER_TIMER, CSSTATIC_HOVER_MS);
}

BOOL CCSTATIC::OnEraseBkgnd(CDC* dc)
{
    // The first erase copies what the parent drew beneath the cell into m_snapshot, and later
    // erases do nothing. The snapshot is therefore taken once and reused as the background of
    // every Redraw.
    if (m_bSnapshot)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty() || !m_snapshotDC.CreateCompatibleDC(dc->m_hDC) ||
        !m_snapshot.CreateCompatibleBitmap(dc->m_hDC, client.Width(), client.Height()))
        return TRUE;
    m_hOldSnapshot = m_snapshotDC.SelectObject(&m_snapshot);
    m_snapshotDC.BitBlt(0, 0, client.Width(), client.Height(), dc->m_hDC, 0, 0, SRCCOPY);
    m_bSnapshot = TRUE;
    // Once SetWindowRgn accepts the region, the system owns it; only a refused region is deleted
    // here.
    HRGN region = ::CreateRectRgnIndirect(&client);
    if (region != NULL && !SetWindowRgn(region, FALSE))
        ::DeleteObject(region);
    return TRUE;
}

void CCSTATIC::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    (void)point;
    if (m_bEnabled && !m_bHovering)
        PointerEntered();
}

void CCSTATIC::OnTimer(UINT_PTR id)
{
    if (id != CSSTATIC_HOVER_TIMER) {
        CStatic::OnTimer(id);
        return;
    }
    if (!CursorInside()) {
        KillTimer(CSSTATIC_HOVER_TIMER);
        m_bHovering = FALSE;
        m_nState = STATE_NORMAL;
        Redraw();
    }
}

void CCSTATIC::OnLButtonUp(UINT flags, CPoint point)
{
    // Any left-button release records the path, including an empty path when no picture loaded.
    SetCellSelectedPicture(m_strPath);
    CStatic::OnLButtonUp(flags, point);
}

LRESULT CCSTATIC::OnEnable(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    // Default runs first, so the window's own enabled state changes before m_bEnabled follows
    // wParam.
    LRESULT result = Default();
    m_bEnabled = wParam != 0;
    return result;
}

BOOL CCSTATIC::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    // Returning TRUE stops the default handling, so the cell sets no cursor of its own.
    return TRUE;
}

LRESULT CCSTATIC::OnReflectDrawItem(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    return TRUE;
}

void CCSTATIC::DrawItem(LPDRAWITEMSTRUCT dis)
{
    // Pressed needs both focus and selection. Disabled overrides either state and also clears
    // m_bEnabled, so hovering stays off until a WM_ENABLE sets the flag again.
    if ((dis->itemState & ODS_FOCUS) && (dis->itemState & ODS_SELECTED))
        m_nState = STATE_DOWN;
    else
        m_nState = STATE_NORMAL;
    if (dis->itemState & ODS_DISABLED) {
        m_nState = STATE_DISABLED;
        m_bEnabled = FALSE;
    }
    Redraw();
}

void CCSTATIC::Redraw()
{
    if (m_hWnd == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CClientDC dc(this);
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(dc.m_hDC) || !bitmap.CreateCompatibleBitmap(dc.m_hDC, client.Width(), client.Height()))
        return;
    HBITMAP old = mem.SelectObject(&bitmap);
    // The cell is built off screen from the snapshot, the state's frame and the text, and then
    // copied to the window in one BitBlt.
    if (m_bSnapshot)
        mem.BitBlt(0, 0, client.Width(), client.Height(), m_snapshotDC.m_hDC, 0, 0, SRCCOPY);
    const CImage& frame = m_images[m_nState];
    if (!frame.IsNull())
        frame.Draw(mem.m_hDC, 0, 0);
    CString text = GetWindowText();
    if (!text.IsEmpty()) {
        HFONT oldFont = m_font.m_hObject != NULL ? mem.SelectObject(&m_font) : NULL;
        mem.SetBkMode(TRANSPARENT);
        mem.SetTextColor(m_textColours[m_nState]);
        // Pressed text moves one pixel right and down, so the default position (21, 0) becomes
        // (22, 1).
        int shift = m_nState == STATE_DOWN ? 1 : 0;
        mem.TextOut(m_textPos.x + shift, m_textPos.y + shift, text);
        if (oldFont != NULL)
            mem.SelectObject(oldFont);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), mem.m_hDC, 0, 0, SRCCOPY);
    mem.SelectObject(old);
    // The picture is drawn straight onto the window after that copy, inset 4 from the left and 5
    // from the top. Width shrinks by 10 and height by 11, so an 80 x 80 cell gets a 70 x 69 area.
    if (m_bLoaded && m_pPicture != NULL)
        PictureRenderScaled(m_pPicture, dc.m_hDC, 4, 5, client.Width() - 10, client.Height() - 11);
}
