/*
 * Draws an owner-drawn button from skin image files: a face per state, optional overlays, a strip
 * of 12 slices with an icon, and a caption. DrawItem and the mouse and timer handlers choose
 * m_state, and DrawButton composes that look off-screen over a saved copy of what lay behind the
 * button before copying it to the window. The copy is taken from the screen on first erase or draw
 * and can be replaced through SetBackground. Hover starts on the first mouse move and a timer
 * polls the cursor until it leaves the window rectangle.
 */
#include "uikit/skin_btn.h"

// Magenta is transparent in the faces and strip; overlays use black instead.
static const COLORREF kMagenta = RGB(255, 0, 255);

// Reflected WM_DRAWITEM from the parent.
#define ON_SKINBTN_DRAWITEM()                                                        \
    if (message == WM_REFLECT_BASE + WM_DRAWITEM) {                                  \
        this->DrawItem((LPDRAWITEMSTRUCT)lParam); *pResult = TRUE; return TRUE; }
#define ON_SKINBTN_ENABLE() VT_ON_VOID(WM_ENABLE, this->OnEnable((BOOL)wParam))

// The parent reflects WM_DRAWITEM back, so DrawItem paints this button and the message counts as
// handled.
BEGIN_MESSAGE_MAP(CSkinBtn, CButton)
    ON_SKINBTN_DRAWITEM()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_SKINBTN_ENABLE()
END_MESSAGE_MAP()
#undef ON_SKINBTN_DRAWITEM
#undef ON_SKINBTN_ENABLE

static void LoadFace(CImage& image, LPCWSTR file, COLORREF transparent)
{
    // Destroying first means a NULL, empty or unreadable file leaves the face empty rather than
    // keeping the previous picture.
    image.Destroy();
    if (file == NULL || file[0] == 0)
        return;
    if (SUCCEEDED(image.Load(file)))
        image.SetTransparentColor(transparent);
}

// Left edges of strip slices: 0, then every sliceWidth while it stays below the last edge, then
// clientWidth - sliceWidth so the last slice ends flush. Width 100, slice 30: 0, 30, 60, 70, where
// the last two overlap.
int SkinStripSlicePositions(int clientWidth, int sliceWidth, int* xs, int max)
{
    if (sliceWidth <= 0 || max <= 0)
        return 0;
    int n = 0;
    xs[n++] = 0;
    // n < max - 1 keeps one place for the final edge.
    for (int x = sliceWidth; x < clientWidth - sliceWidth && n < max - 1; x += sliceWidth)
        xs[n++] = x;
    if (n < max)
        xs[n++] = clientWidth - sliceWidth;
    return n;
}

CSkinBtn::CSkinBtn() : m_overlayRect(0, 0, 39, 17)
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    m_captionFont.CreateFontIndirect(&lf);
}

CSkinBtn::~CSkinBtn()
{
    if (m_icon != NULL)
        ::DestroyIcon(m_icon);
    // The earlier bitmap is put back so the background bitmap is no longer selected in the DC when
    // both are destroyed.
    if (m_backgroundDC.m_hDC != NULL && m_oldBackgroundBitmap != NULL)
        m_backgroundDC.SelectObject(m_oldBackgroundBitmap);
}

void CSkinBtn::PreSubclassWindow()
{
    // Owner draw makes the system send WM_DRAWITEM, which reaches DrawItem through reflection.
    ModifyStyle(0, BS_OWNERDRAW);
    Invalidate();
}

void CSkinBtn::SetImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled)
{
    LoadFace(m_imgNormal, normal, kMagenta);
    LoadFace(m_imgHover, hover, kMagenta);
    LoadFace(m_imgDown, down, kMagenta);
    LoadFace(m_imgDisabled, disabled, kMagenta);
}

void CSkinBtn::SetIcon(LPCWSTR iconFile, LPCWSTR stripFile, int iconWidth, int iconHeight)
{
    LoadFace(m_imgStrip, stripFile, kMagenta);
    if (m_icon != NULL)
        ::DestroyIcon(m_icon);
    m_icon = iconFile != NULL ? (HICON)::LoadImageW(NULL, iconFile, IMAGE_ICON, iconWidth, iconHeight, LR_LOADFROMFILE)
                              : NULL;
    CRect client;
    if (m_hWnd != NULL)
        GetClientRect(&client);
    m_iconWidth = iconWidth;
    m_iconHeight = iconHeight;
    // Centred in the client: a 40 x 20 client with a 16 x 16 icon gives (12, 2).
    m_iconX = (client.Width() - iconWidth) / 2;
    m_iconY = (client.Height() - iconHeight) / 2;
    m_hasIcon = 1;
}

void CSkinBtn::SetOverlayImages(LPCWSTR normalOverlay, LPCWSTR hoverOverlay)
{
    // Overlays treat black as transparent, unlike the magenta faces.
    LoadFace(m_imgNormalOverlay, normalOverlay, RGB(0, 0, 0));
    LoadFace(m_imgHoverOverlay, hoverOverlay, RGB(0, 0, 0));
}

void CSkinBtn::DrawItem(LPDRAWITEMSTRUCT dis)
{
    UINT s = dis->itemState;
    BOOL focused = (s & ODS_FOCUS) != 0, selected = (s & ODS_SELECTED) != 0, disabled = (s & ODS_DISABLED) != 0;
    // Toggled on shows down, the disabled face while focused and pressed or hovered, and down
    // again when disabled.
    if (m_toggledOn) {
        m_state = SKINBTN_DOWN;
        if (focused && (selected || m_hovering))
            m_state = SKINBTN_DISABLED;
        if (disabled) {
            m_state = SKINBTN_DOWN;
            // In this file only OnEnable sets m_enabled back, and hover handling needs it.
            m_enabled = 0;
        }
    } else if (m_checked) {
        // Checked stays down, disabled or not.
        m_state = SKINBTN_DOWN;
        if (disabled)
            m_enabled = 0;
    } else {
        // Otherwise hover and down need focus (down shows as hover with m_noPressLook), and
        // disabled overrides both.
        m_state = SKINBTN_NORMAL;
        if (focused) {
            if (selected)
                m_state = m_noPressLook ? SKINBTN_HOVER : SKINBTN_DOWN;
            else if (m_hovering)
                m_state = SKINBTN_HOVER;
        }
        if (disabled) {
            m_state = SKINBTN_DISABLED;
            m_enabled = 0;
        }
    }
    DrawButton();
}

BOOL CSkinBtn::CursorInWindow() const
{
    POINT cursor;
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    return ::PtInRect(&window, cursor);
}

void CSkinBtn::OnMouseMove(UINT flags, CPoint point)
{
    // Only the first move after entering does work; the timer, not a leave message, then notices
    // when the cursor goes.
    if (!m_hovering && m_enabled) {
        m_hovering = 1;
        // Matches DrawItem: toggled on shows the disabled face, checked the down face.
        m_state = m_toggledOn ? SKINBTN_DISABLED : m_checked ? SKINBTN_DOWN : SKINBTN_HOVER;
        if (CursorInWindow())
            DrawButton();
        SetTimer(SKINBTN_HOVER_TIMER, SKINBTN_HOVER_MS);
    }
    CButton::OnMouseMove(flags, point);
}

void CSkinBtn::OnTimer(UINT_PTR id)
{
    // The window rectangle is in screen coordinates, so a cursor over a window covering the button
    // still counts as inside.
    if (m_hovering && m_enabled && !CursorInWindow()) {
        KillTimer(SKINBTN_HOVER_TIMER);
        m_hovering = 0;
        // Leaving returns checked and toggled buttons to down, others to normal.
        m_state = (m_checked || m_toggledOn) ? SKINBTN_DOWN : SKINBTN_NORMAL;
        DrawButton();
    }
    CButton::OnTimer(id);
}

// Copies the screen under the client area once; later calls return at once, so the copy stays
// until SetBackground overwrites it.
void CSkinBtn::CaptureBackground()
{
    if (m_backgroundDC.m_hDC != NULL)
        return;
    CRect client;
    GetClientRect(&client);
    CClientDC screen(NULL);
    if (!m_backgroundDC.CreateCompatibleDC(screen.m_hDC))
        return;
    // A zero-sized client still gets a 1 x 1 bitmap.
    if (m_backgroundBitmap.CreateCompatibleBitmap(screen.m_hDC, client.Width() > 0 ? client.Width() : 1,
                                                  client.Height() > 0 ? client.Height() : 1))
        m_oldBackgroundBitmap = m_backgroundDC.SelectObject(m_backgroundBitmap.m_hObject);
    POINT origin = {0, 0};
    ClientToScreen(&origin);
    // The DC covers the whole screen, so the origin in screen coordinates picks what is on display
    // under the button.
    m_backgroundDC.BitBlt(0, 0, client.Width(), client.Height(), screen.m_hDC, origin.x, origin.y, SRCCOPY);
}

void CSkinBtn::SetBackground(HDC source, int x, int y)
{
    if (m_hWnd == NULL || source == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    CaptureBackground(); // makes the copy's bitmap on first use
    if (m_backgroundDC.m_hDC == NULL || client.Width() <= 0 || client.Height() <= 0)
        return;
    ::BitBlt(m_backgroundDC.m_hDC, 0, 0, client.Width(), client.Height(), source, x, y, SRCCOPY);
    // FALSE repaints without erasing, and the next DrawButton starts from the new copy.
    Invalidate(FALSE);
}

BOOL CSkinBtn::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // The first erase captures the background before the button paints over it and clips the
    // window to its client rectangle; TRUE skips the default erase.
    if (m_backgroundDC.m_hDC == NULL) {
        CaptureBackground();
        CRect client;
        GetClientRect(&client);
        SetWindowRgn(::CreateRectRgn(0, 0, client.Width(), client.Height()), TRUE);
    }
    return TRUE;
}

BOOL CSkinBtn::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd;
    (void)hitTest;
    (void)message;
    // The program's hand cursor, else the system one; TRUE keeps the default handler from setting
    // another.
    HCURSOR hand = ::LoadCursorW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDC_SKIN_HAND));
    if (hand == NULL)
        hand = ::LoadCursorW(NULL, IDC_HAND);
    ::SetCursor(hand);
    return TRUE;
}

void CSkinBtn::OnEnable(BOOL enable)
{
    // The button handles WM_ENABLE first; m_enabled then gates hover in OnMouseMove and OnTimer.
    Default();
    m_enabled = enable ? 1 : 0;
}

void CSkinBtn::DrawStrip(CDC* dc, int firstSlice, int dx, int dy)
{
    if (m_imgStrip.IsNull())
        return;
    // Twelve equal slices: left, middle and right for the looks that start at slices 0, 3, 6 and
    // 9.
    int w = m_imgStrip.GetWidth() / 12, h = m_imgStrip.GetHeight();
    CRect client;
    GetClientRect(&client);
    int xs[512];
    int n = SkinStripSlicePositions(client.Width(), w, xs, 512);
    for (int i = 0; i < n; i++) {
        // First edge gets the left slice, last the right, others the middle: edges 0, 30, 60, 70
        // use first, first+1, first+1, first+2.
        int slice = firstSlice + (i == 0 ? 0 : i == n - 1 ? 2 : 1);
        RECT src = {slice * w, 0, slice * w + w, h};
        RECT dest = {xs[i] + dx, dy, xs[i] + w + dx, h + dy};
        m_imgStrip.Draw(dc->m_hDC, dest, src);
    }
}

void CSkinBtn::DrawCaption(CDC* dc, COLORREF colour, int dx, int dy)
{
    CString caption = GetWindowText();
    if (caption.IsEmpty())
        return;
    HFONT old = dc->SelectObject(m_captionFont.m_hObject);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    // dx and dy are 1 in the down look, moving the caption one pixel.
    dc->TextOut(m_captionX + dx, m_captionY + dy, caption);
    dc->SelectObject(old);
}

void CSkinBtn::DrawIconAt(CDC* dc, int dx, int dy)
{
    if (m_icon != NULL)
        dc->DrawIconEx(m_iconX + dx, m_iconY + dy, m_icon, m_iconWidth, m_iconHeight);
}

void CSkinBtn::DrawLook(CDC* dc, const CImage& face, const CImage& overlay, const CRect& overlayRect, int firstSlice,
                        int shift, COLORREF textColour)
{
    // The face is drawn at its own size; the overlay is scaled into overlayRect.
    face.Draw(dc->m_hDC, 0, 0);
    overlay.Draw(dc->m_hDC, overlayRect);
    // The icon is drawn only with a strip.
    if (!m_imgStrip.IsNull()) {
        DrawStrip(dc, firstSlice, 0, 0);
        DrawIconAt(dc, shift, shift);
    }
    DrawCaption(dc, textColour, shift, shift);
}

void CSkinBtn::DrawButton()
{
    if (m_hWnd == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // Each draw starts from the background copy so transparent pixels show what lay behind.
    CaptureBackground();
    CClientDC window(this);
    CDC buffer;
    CBitmap bitmap;
    buffer.CreateCompatibleDC(window.m_hDC);
    bitmap.CreateCompatibleBitmap(window.m_hDC, client.Width(), client.Height());
    HBITMAP old = buffer.SelectObject(bitmap.m_hObject);
    buffer.BitBlt(0, 0, client.Width(), client.Height(), m_backgroundDC.m_hDC, 0, 0, SRCCOPY);

    // The down look moves overlay, icon and caption one pixel down and right.
    CRect shifted = m_overlayRect;
    shifted.OffsetRect(1, 1);
    // Draws the normal face, overlay and caption once whatever m_state is, without strip or icon,
    // then clears the flag.
    if (m_resetLookOnce) {
        m_imgNormal.Draw(buffer.m_hDC, 0, 0);
        m_imgNormalOverlay.Draw(buffer.m_hDC, m_overlayRect);
        DrawCaption(&buffer, m_normalTextColour, 0, 0);
        m_resetLookOnce = 0;
    } else {
        switch (m_state) {
        case SKINBTN_NORMAL:
            DrawLook(&buffer, m_imgNormal, m_imgNormalOverlay, m_overlayRect, 0, 0, m_normalTextColour);
            break;
        case SKINBTN_HOVER:
            DrawLook(&buffer, m_imgHover, m_imgHoverOverlay, m_overlayRect, 3, 0, m_hoverTextColour);
            break;
        case SKINBTN_DOWN:
            DrawLook(&buffer, m_imgDown, m_imgHoverOverlay, shifted, 6, 1, m_hoverTextColour);
            break;
        // The disabled look draws the overlay and caption when an overlay exists, else slices 9 to
        // 11, caption and icon, all in the normal colour.
        default:
            m_imgDisabled.Draw(buffer.m_hDC, 0, 0);
            if (!m_imgNormalOverlay.IsNull()) {
                m_imgNormalOverlay.Draw(buffer.m_hDC, m_overlayRect);
                DrawCaption(&buffer, m_normalTextColour, 0, 0);
            } else if (!m_imgStrip.IsNull()) {
                DrawStrip(&buffer, 9, 0, 0);
                DrawCaption(&buffer, m_normalTextColour, 0, 0);
                DrawIconAt(&buffer, 0, 0);
            }
            break;
        }
    }
    // One copy to the window, so the layers never appear on screen one by one.
    window.BitBlt(0, 0, client.Width(), client.Height(), buffer.m_hDC, 0, 0, SRCCOPY);
    // Deselects the off-screen bitmap before buffer and bitmap go out of scope.
    buffer.SelectObject(old);
}
