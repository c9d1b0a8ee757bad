/*
 * ie_notifier.cpp - CIENotifier: creation, skin shape, pending HTML text and
 * the slide in and out.
 */
#include "uikit/ie_notifier.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "res/resource.h"
#include "uikit/skin_path.h"
#include "uikit/system_tray.h"

BEGIN_MESSAGE_MAP(CIENotifier, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_BN_CLICKED(IENOTIFIER_CLOSE_ID, OnCloseButton)
END_MESSAGE_MAP()

static const COLORREF IENOTIFIER_HOLE = RGB(255, 0, 255);

CIENotifier::CIENotifier() {}

CIENotifier::~CIENotifier()
{
    if (m_skin != NULL)
        ::DeleteObject(m_skin);
    free(m_pendingHtml);
}

BOOL CIENotifier::Create(CWnd* mainWindow)
{
    m_pMainWnd = mainWindow;
    LPCWSTR windowClass =
        AfxRegisterWndClass(0, ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    CSystemTray* tray = CSystemTray::GetInstance();
    // The popup is owned by the tray's hidden window when a tray exists, and otherwise by none. It
    // starts with zero size until LoadSkin sizes it.
    HWND owner = tray != NULL ? tray->GetHiddenWindow() : NULL;
    return CreateEx(WS_EX_TOPMOST, windowClass, NULL, WS_POPUP, 0, 0, 0, 0, owner, NULL);
}

int CIENotifier::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    // Default creation runs first, and -1 from it fails the creation.
    if (Default() == -1)
        return -1;
    RECT closeRect = {207, 2, 227, 22};
    if (m_closeButton.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, closeRect, this, IENOTIFIER_CLOSE_ID)) {
        wchar_t* icon = SkinPath(L"image\\closeBtn.ico");
        m_closeButton.SetIcon(icon, NULL, 13, 13);
        free(icon);
    }
    // Links that a page in the notifier opens go to the system's browser, web addresses only.
    m_view.m_newWindowInWebView = FALSE;
    RECT viewRect = {1, 23, 1 + 234, 23 + 135};
    // WritePendingText is registered with this notifier as its argument. So each time the view
    // completes a page, it writes the pending HTML into it.
    m_view.CreateOwnedBrowser(this, IENOTIFIER_PLACEHOLDER_ID, viewRect, WritePendingText, this);
    return 0;
}

HRGN CIENotifier::RegionFromBitmap(HBITMAP bitmap)
{
    BITMAP info;
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return NULL;
    // Only whole groups of 4 columns are tested: a width of 237 checks 236 columns. The stride
    // still covers every pixel: 237 × 3 = 711, rounded up to 712.
    int width = info.bmWidth / 4 * 4;
    int height = info.bmHeight;
    int stride = (info.bmWidth * 3 + 3) & ~3;
    std::vector<BYTE> pixels((size_t)stride * height);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = info.bmWidth;
    // A negative height asks for top-down rows, so row y of the buffer is row y of the bitmap.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(NULL);
    int rows = ::GetDIBits(screen, bitmap, 0, height, pixels.data(), &bmi, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    if (rows != height)
        return NULL;
    // The region starts as the full rectangle. XOR with each hole-coloured pixel, each visited
    // once, removes exactly that pixel. The caller owns the returned region.
    HRGN region = ::CreateRectRgn(0, 0, width, height);
    HRGN pixel = ::CreateRectRgn(0, 0, 1, 1);
    for (int y = 0; y < height; y++) {
        const BYTE* row = &pixels[(size_t)y * stride];
        for (int x = 0; x < width; x++) {
            const BYTE* p = row + x * 3; // blue, green, red
            if (RGB(p[2], p[1], p[0]) != IENOTIFIER_HOLE)
                continue;
            ::SetRectRgn(pixel, x, y, x + 1, y + 1);
            ::CombineRgn(region, region, pixel, RGN_XOR);
        }
    }
    ::DeleteObject(pixel);
    return region;
}

BOOL CIENotifier::LoadSkin()
{
    // The new bitmap is loaded before the old one is freed, so a failed load keeps the current
    // skin.
    HBITMAP bitmap = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_IENOTIFIER_SKIN));
    if (bitmap == NULL)
        return FALSE;
    if (m_skin != NULL)
        ::DeleteObject(m_skin);
    m_skin = bitmap;
    BITMAP info;
    ::GetObjectW(m_skin, sizeof(info), &info);
    m_width = info.bmWidth;
    m_height = info.bmHeight;
    // The window takes the bitmap's size. With no window yet, only the sizes are kept.
    if (m_hWnd != NULL)
        SetWindowPos((HWND)NULL, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HRGN region = RegionFromBitmap(m_skin);
    if (region != NULL && m_hWnd != NULL)
        SetWindowRgn(region, TRUE); // the window owns it now
    else if (region != NULL)
        ::DeleteObject(region);
    return TRUE;
}

void CIENotifier::Navigate(LPCWSTR url)
{
    m_view.Navigate2(url);
}

void CIENotifier::SetHtml(const char* text)
{
    // A later call replaces text that has not yet been written. The blank page is loaded, and once
    // it completes the view's callback writes the copy.
    free(m_pendingHtml);
    m_pendingHtml = text != NULL ? _strdup(text) : NULL;
    m_view.NavigateBlankPage();
}

void CIENotifier::WritePendingText(void* notifier)
{
    CIENotifier* self = static_cast<CIENotifier*>(notifier);
    // This is called from the view with this notifier as its argument. NULL pending text writes
    // nothing.
    if (self->m_pendingHtml != NULL)
        self->m_view.WriteHtml(self->m_pendingHtml);
}

BOOL CIENotifier::OnEraseBkgnd(CDC* dc)
{
    if (m_skin != NULL) {
        HDC memory = ::CreateCompatibleDC(dc->m_hDC);
        HGDIOBJ old = ::SelectObject(memory, m_skin);
        ::BitBlt(dc->m_hDC, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    // TRUE marks the background as erased, so no class brush paints over the skin.
    return TRUE;
}

// The skin is painted here too, not only on erase: while the window slides
// in from off the screen its rows come into view a band at a time, and a
// paint that merely validated left those bands unpainted (black).
void CIENotifier::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_skin != NULL && dc != NULL) {
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, m_skin);
        ::BitBlt(dc, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
        // The close button shows the skin under it: its own copy of the
        // screen was taken while the notifier was still off the screen.
        if (m_closeButton.m_hWnd != NULL) {
            RECT place;
            ::GetWindowRect(m_closeButton.m_hWnd, &place);
            ::MapWindowPoints(NULL, m_hWnd, (POINT*)&place, 2);
            // The button's rectangle is mapped from screen to notifier coordinates, so its corner
            // indexes the same point in the skin.
            m_closeButton.SetBackground(memory, place.left, place.top);
        }
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    ::EndPaint(m_hWnd, &ps);
}

// --- sliding ---------------------------------------------------------------

int CIENotifier::Travel() const
{
    // Sideways slides travel the window's width, and vertical ones its height.
    return m_direction == IENOTIFIER_FROM_LEFT || m_direction == IENOTIFIER_FROM_RIGHT ? m_width : m_height;
}

int CIENotifier::Travelled() const
{
    // This is the distance covered from m_start in the slide's direction, positive once the window
    // has moved inward.
    switch (m_direction) {
    case IENOTIFIER_FROM_RIGHT:
        return m_start.x - m_pos.x;
    case IENOTIFIER_FROM_LEFT:
        return m_pos.x - m_start.x;
    case IENOTIFIER_FROM_TOP:
        return m_pos.y - m_start.y;
    default:
        return m_start.y - m_pos.y;
    }
}

POINT CIENotifier::ShownPosition(const RECT& workArea) const
{
    // In the resting place, only the coordinate along the slide axis moves to the work area's
    // edge; the other coordinate stays where it was.
    POINT p = m_pos;
    switch (m_direction) {
    case IENOTIFIER_FROM_RIGHT:
        p.x = workArea.right - m_width;
        break;
    case IENOTIFIER_FROM_LEFT:
        p.x = workArea.left;
        break;
    case IENOTIFIER_FROM_TOP:
        p.y = workArea.top;
        break;
    default:
        p.y = workArea.bottom - m_height;
        break;
    }
    return p;
}

void CIENotifier::Place()
{
    SetWindowPos((HWND)NULL, m_pos.x, m_pos.y, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CIENotifier::Show()
{
    // Show clears m_autoHide, so the stay timer then leaves the notifier in place unless the flag
    // is set again.
    m_autoHide = FALSE;
    ShowWindow(SW_SHOWNA);
    RECT workArea;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    int direction;
    // A narrower work area means a side taskbar: with left at 0 it is on the right, so the slide
    // comes from the right. A shorter work area that does not start at 0 means a top taskbar.
    // Otherwise the slide comes from the bottom; for example, a 1920×1080 screen with work area
    // 0,0,1920,1040 slides up.
    if (workArea.right - workArea.left < screenWidth)
        direction = workArea.left == 0 ? IENOTIFIER_FROM_RIGHT : IENOTIFIER_FROM_LEFT;
    else if (workArea.bottom - workArea.top < screenHeight && workArea.top != 0)
        direction = IENOTIFIER_FROM_TOP;
    else
        direction = IENOTIFIER_FROM_BOTTOM;

    switch (m_state) {
    case IENOTIFIER_HIDDEN: {
        m_direction = direction;
        switch (direction) {
        case IENOTIFIER_FROM_RIGHT:
            // Each start lies just outside the work area's edge on the slide axis, one travel away
            // from the resting place.
            m_start = {workArea.right, workArea.bottom - m_height};
            break;
        case IENOTIFIER_FROM_LEFT:
            m_start = {workArea.left - m_width, workArea.bottom - m_height};
            break;
        case IENOTIFIER_FROM_TOP:
            m_start = {workArea.right - m_width, workArea.top - m_height};
            break;
        default:
            m_start = {workArea.right - m_width - 10, workArea.bottom};
            break;
        }
        // A skin under 4 pixels (or none) would divide by zero: one tick then.
        int steps = Travel() / m_step;
        // The show and hide times are shared among the steps. For example, 160 pixels in steps of
        // 4 is 40 steps, and 500 ms then gives 12 ms ticks.
        m_inInterval = steps > 0 ? (UINT)(m_showTime / steps) : (UINT)m_showTime;
        m_outInterval = steps > 0 ? (UINT)(m_hideTime / steps) : (UINT)m_hideTime;
        m_pos = m_start;
        m_state = IENOTIFIER_IN;
        SetTimer(IENOTIFIER_TIMER_IN, m_inInterval);
        break;
    }
    case IENOTIFIER_IN:
        Invalidate();
        break;
    case IENOTIFIER_STAYING:
        Invalidate();
        // Shown again while staying, the stay timer restarts, so the notifier stays its full time
        // from now.
        SetTimer(IENOTIFIER_TIMER_STAY, m_stayTime);
        break;
    case IENOTIFIER_OUT:
        KillTimer(IENOTIFIER_TIMER_OUT);
        SetTimer(IENOTIFIER_TIMER_STAY, m_stayTime);
        // Caught while sliding out, the window jumps back to its resting place and stays again.
        m_pos = ShownPosition(workArea);
        m_state = IENOTIFIER_STAYING;
        Place();
        Invalidate();
        break;
    default:
        break;
    }
}

void CIENotifier::OnTimer(UINT_PTR id)
{
    switch (id) {
    case IENOTIFIER_TIMER_IN:
        if (m_state != IENOTIFIER_IN)
            break;
        // The window moves one step per tick until the travelled distance reaches the travel. The
        // tick after that starts the stay.
        if (Travelled() < Travel()) {
            switch (m_direction) {
            case IENOTIFIER_FROM_RIGHT: m_pos.x -= m_step; break;
            case IENOTIFIER_FROM_LEFT: m_pos.x += m_step; break;
            case IENOTIFIER_FROM_TOP: m_pos.y += m_step; break;
            default: m_pos.y -= m_step; break;
            }
            Place();
        } else {
            KillTimer(IENOTIFIER_TIMER_IN);
            SetTimer(IENOTIFIER_TIMER_STAY, m_stayTime);
            m_state = IENOTIFIER_STAYING;
        }
        break;
    case IENOTIFIER_TIMER_STAY:
        KillTimer(IENOTIFIER_TIMER_STAY);
        // Without auto-hide, the stay ends silently and the notifier keeps its place.
        if (m_autoHide) {
            m_state = IENOTIFIER_OUT;
            SetTimer(IENOTIFIER_TIMER_OUT, m_outInterval);
        }
        break;
    case IENOTIFIER_TIMER_OUT:
        if (m_state != IENOTIFIER_OUT)
            break;
        // Back towards the start, never past it (a snapped-back window need
        // not sit a whole number of steps from it).
        if (Travelled() > 0) {
            // The last step is cut short: 6 pixels from the start with steps of 4 moves 4, then 2.
            int back = Travelled() < m_step ? Travelled() : m_step;
            switch (m_direction) {
            case IENOTIFIER_FROM_RIGHT: m_pos.x += back; break;
            case IENOTIFIER_FROM_LEFT: m_pos.x -= back; break;
            case IENOTIFIER_FROM_TOP: m_pos.y -= back; break;
            default: m_pos.y += back; break;
            }
            Place();
        } else {
            KillTimer(IENOTIFIER_TIMER_OUT);
            SetWindowPos((HWND)NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
            m_state = IENOTIFIER_HIDDEN;
            // DestroyWindow leads to PostNcDestroy deleting this object, so no member may be
            // touched afterwards.
            DestroyWindow(); // the object goes with its window
        }
        break;
    default:
        Default();
        break;
    }
}

void CIENotifier::OnCloseButton()
{
    // Closing abandons any remaining slide-in and slides out from wherever the window is, at the
    // hide pace.
    KillTimer(IENOTIFIER_TIMER_IN);
    m_state = IENOTIFIER_OUT;
    SetTimer(IENOTIFIER_TIMER_OUT, m_outInterval);
}

void CIENotifier::PostNcDestroy()
{
    // Because the object deletes itself, every CIENotifier must be made with new and not deleted
    // by its creator once its window exists.
    delete this;
}
