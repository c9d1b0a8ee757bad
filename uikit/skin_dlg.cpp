/*
 * skin_dlg.cpp - the skin engine's frame: attaching, caption buttons, the
 * paint pipeline through one back buffer, border and region, hit testing,
 * mouse tracking and the window-state actions.
 */
#include "uikit/skin_dlg.h"

#include "classlib/text_font.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_image_button.h"
#include "uikit/white_wash.h"

IMPLEMENT_DYNAMIC(CSkinDlg, CSubclassWnd)

namespace {

// One caption button: id, left, images.
struct CaptionButton {
    int id;
    const wchar_t* normal;
    const wchar_t* hover;
    const wchar_t* down;
};

const CaptionButton kClose = {SKIN_ID_CLOSE, L"MainSkin\\CloseNormal.png", L"MainSkin\\CloseHover.png",
                              L"MainSkin\\CloseDown.png"};
const CaptionButton kMaximize = {SKIN_ID_MAXIMIZE, L"MainSkin\\MaxNormal.png", L"MainSkin\\MaxHover.png",
                                 L"MainSkin\\MaxDown.png"};
const CaptionButton kRestore = {SKIN_ID_RESTORE, L"MainSkin\\RestoreNormal.png", L"MainSkin\\RestoreHover.png",
                                L"MainSkin\\RestoreDown.png"};
const CaptionButton kMinimize = {SKIN_ID_MINIMIZE, L"MainSkin\\MiniNormal.png", L"MainSkin\\MiniHover.png",
                                 L"MainSkin\\MiniDown.png"};

} // namespace

// A 32-bit top-down off-screen bitmap selected into a memory DC. The skin
// keeps one while it is large enough: every paint draws all of it again, and
// a fresh bitmap costs more than the whole paint (its pages are new to the
// process). A window that widens and narrows again (the chat's side area)
// keeps the wider one.
class SkinBackBuffer {
public:
    SkinBackBuffer(HDC like, int w, int h) : m_width(w), m_height(h)
    {
        m_dc = ::CreateCompatibleDC(like);
        m_bitmap = CreateDib32(w, h, NULL);
        m_old = m_bitmap != NULL ? ::SelectObject(m_dc, m_bitmap) : NULL;
    }
    ~SkinBackBuffer()
    {
        if (m_old != NULL)
            ::SelectObject(m_dc, m_old);
        if (m_bitmap != NULL)
            ::DeleteObject(m_bitmap);
        if (m_dc != NULL)
            ::DeleteDC(m_dc);
    }
    SkinBackBuffer(const SkinBackBuffer&) = delete;
    SkinBackBuffer& operator=(const SkinBackBuffer&) = delete;
    BOOL IsValid() const { return m_dc != NULL && m_bitmap != NULL; }
    // Large enough for w x h, and not more than twice that area (a window
    // maximised once gives its bitmap back when it is restored).
    BOOL Fits(int w, int h) const
    {
        return w <= m_width && h <= m_height && (LONGLONG)m_width * m_height <= 2 * (LONGLONG)w * h;
    }
    HDC dc() const { return m_dc; }

private:
    int m_width;
    int m_height;
    HDC m_dc = NULL;
    HBITMAP m_bitmap = NULL;
    HGDIOBJ m_old = NULL;
};

namespace {

// Deletes every object a vector of owned pointers holds.
template <class T>
void DeleteAll(std::vector<T*>& items)
{
    for (T* item : items)
        delete item;
    items.clear();
}

void FillColour(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// The skin background: the skin colour with white blended over it at 229.
void PaintSkinBackground(HDC dc, const RECT& client, COLORREF skin)
{
    FillColour(dc, client, skin);
    BlendSolid(dc, client, RGB(255, 255, 255), 0xE5);
}

} // namespace

CSkinDlg::CSkinDlg()
{
    m_captionFont.CreateFont(15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ChineseTextCharset(ANSI_CHARSET),
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, L"Arial");
    m_skinColour = GetAppSkinColour();
}

CSkinDlg::~CSkinDlg()
{
    if (m_destroyedFlag != NULL)
        *m_destroyedFlag = TRUE;
    if (m_hWnd != NULL && ::IsWindow(m_hWnd)) {
        ReleaseMouseState();
        ReturnAppMainWindow(m_hWnd);
    }
    if (IsHooked())
        HookWindow((HWND)NULL);
    DeleteAll(m_clickable);
    DeleteAll(m_editFrames);
    DeleteAll(m_areas);
    DeleteAll(m_lines);
    DeleteAll(m_gradients);
    DeleteAll(m_pictures);
    DeleteAll(m_labels);
    DeleteAll(m_anchors);
    if (m_avatarPicture != NULL)
        m_avatarPicture->Release();
    if (m_region != NULL)
        ::DeleteObject(m_region);
    delete m_buffer;
}

BOOL CSkinDlg::Attach(CWnd* dialog, BOOL frameless, BOOL maximisable, BOOL resizable)
{
    if (dialog == NULL || !::IsWindow(dialog->m_hWnd))
        return FALSE;
    HookWindow(dialog);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    m_frameless = frameless ? 1 : 0;
    m_maximisable = maximisable ? 1 : 0;
    m_resizable = resizable && !frameless ? 1 : 0;
    if (!m_noCaptionButtons && !m_frameless) {
        int minimiseLeft = m_maximisable ? -71 : -49;
        const struct {
            const CaptionButton* button;
            int left;
        } buttons[] = {{&kClose, -27}, {&kMaximize, -49}, {&kRestore, -49}, {&kMinimize, minimiseLeft}};
        for (const auto& b : buttons) {
            if (!m_maximisable && (b.button == &kMaximize || b.button == &kRestore))
                continue;
            AddImageButton(b.button->id, b.left, 5, 22, 20, b.button->normal, b.button->hover, b.button->down, L"",
                           L"", 0, 0);
        }
    }
    m_skinColour = GetAppSkinColour();
    UpdateBkColor();
    if (!::IsIconic(m_hWnd))
        SetWindowRegion(::IsZoomed(m_hWnd) || m_frameless ? 0 : 3);
    return TRUE;
}

void CSkinDlg::UpdateBkColor()
{
    CSize size = ClientSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The background is the same at every point: a corner of it holding the
    // sampled point is enough, not the whole client area.
    int cx = size.cx < 6 ? size.cx : 6, cy = size.cy < 6 ? size.cy : 6;
    HDC screen = ::GetDC(NULL);
    {
        SkinBackBuffer buffer(screen, cx, cy);
        if (buffer.IsValid()) {
            PaintSkinBackground(buffer.dc(), CRect(0, 0, cx, cy), m_skinColour);
            SetSampledBkColour(::GetPixel(buffer.dc(), 5, 5));
        }
    }
    ::ReleaseDC(NULL, screen);
}

CSize CSkinDlg::ClientSize() const
{
    CRect client;
    if (m_hWnd != NULL)
        ::GetClientRect(m_hWnd, &client);
    return CSize(client.Width(), client.Height());
}

void CSkinDlg::OnCloseButton()
{
    if (m_hideOnClose) {
        ::ShowWindow(m_hWnd, SW_MINIMIZE);
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    ::SendMessageW(m_hWnd, SKIN_ID_CLOSE, 0, 0);
}

void CSkinDlg::OnMinimizeButton()
{
    ::ShowWindow(m_hWnd, SW_MINIMIZE);
}

int CSkinDlg::OnMaximizeButton()
{
    int result;
    if (::IsZoomed(m_hWnd)) {
        ::ShowWindow(m_hWnd, SW_RESTORE);
        result = 0;
    } else {
        ::ShowWindow(m_hWnd, SW_MAXIMIZE);
        result = 1;
    }
    ::InvalidateRect(m_hWnd, NULL, FALSE);
    return result;
}

LRESULT CSkinDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_hWnd == NULL || !::IsWindow(m_hWnd))
        return 0;
    BOOL clientMode = m_clientMode || ::IsZoomed(m_hWnd);
    POINT client = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT* item = (const DRAWITEMSTRUCT*)lParam;
        if (item != NULL && item->CtlType == ODT_STATIC && m_avatarWnd != NULL &&
            item->hwndItem == m_avatarWnd->m_hWnd) {
            RenderAvatar(item->hDC, item->rcItem);
            return TRUE;
        }
        break;
    }
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = (MINMAXINFO*)lParam;
        info->ptMinTrackSize.x = m_minTrackWidth;
        info->ptMinTrackSize.y = m_minTrackHeight;
        info->ptMaxSize.y = ::GetSystemMetrics(SM_CYFULLSCREEN) + 26;
        return 0;
    }
    case WM_SIZING:
        ::InvalidateRect(m_hWnd, NULL, FALSE);
        break;
    case WM_CAPTURECHANGED:
        // The system took the mouse in the middle of a press (WM_CANCELMODE,
        // another window's capture): without this the press would stay, and
        // the next one would neither capture nor see its release.
        if (m_captured && (HWND)lParam != m_hWnd)
            CancelPress();
        break;
    case WM_MOUSELEAVE:
        m_tracking = 0;
        if (!m_pressed)
            OnMouseLeave();
        return 0;
    // Client mouse messages are the skin's in client mode (an element
    // hovered, or maximised) and while it holds the capture; otherwise they
    // belong to the dialog (one that captured the mouse itself).
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        if (!clientMode && !m_captured)
            break;
        if (message == WM_MOUSEMOVE)
            OnMouseMove(client);
        else if (message == WM_LBUTTONDOWN)
            OnLButtonDown(client);
        else if (message == WM_LBUTTONUP)
            OnLButtonUp(client);
        else
            OnLButtonDblClk(client);
        return 0;
    case WM_NCHITTEST:
        if (clientMode)
            break;
        return OnNcHitTest(client);
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDOWN:
        if (!clientMode) {
            RECT window;
            ::GetWindowRect(m_hWnd, &window);
            POINT p = {client.x - window.left, client.y - window.top};
            if (message == WM_NCLBUTTONDOWN) {
                // A press over an element that holds no hover (no move came
                // over it first, or a leave came in between) presses it: the
                // caption's drag would swallow the click.
                if (wParam != HTCAPTION)
                    break;
                OnMouseMove(p);
                if (m_hovered == NULL)
                    break;
                OnLButtonDown(p);
                return 0;
            }
            if (message == WM_NCMOUSEMOVE)
                OnMouseMove(p);
            else
                OnLButtonUp(p);
            if (m_hWnd == NULL || !::IsWindow(m_hWnd))
                return 0;
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        // Attach gave every skinned dialog the maximise box style, so the
        // system would maximise a fixed dialog on a caption double click:
        // only maximisable skins toggle.
        if (!clientMode && wParam == HTCAPTION) {
            if (m_maximisable)
                OnMaximizeButton();
            return 0;
        }
        break;
    case WM_SIZE:
        // The region follows the size before the paint that draws the
        // frame (setting it while painting would throw that paint away).
        if (wParam != SIZE_MINIMIZED)
            SetWindowRegion(wParam == SIZE_MAXIMIZED || m_frameless ? 0 : 3);
        break;
    case WM_DESTROY:
        // The main role goes back before the window goes, whatever closed it.
        ReleaseMouseState();
        ReturnAppMainWindow(m_hWnd);
        break;
    default:
        break;
    }
    return CSubclassWnd::WindowProc(message, wParam, lParam);
}

void CSkinDlg::CancelPress()
{
    m_captured = 0;
    m_pressed = 0;
    m_pressedRect = RECT{-1, -1, -1, -1};
    if (m_hovered != NULL) {
        m_hovered->CancelPress();
        InvalidateElement(m_hovered);
    }
}

void CSkinDlg::ReleaseMouseState()
{
    BOOL captured = m_captured;
    m_captured = 0; // first: the release of the capture is no cancelled press
    if (captured && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_pressed = 0;
    m_hovered = NULL;
    m_clientMode = FALSE;
}

void CSkinDlg::InvalidateClientRect(const RECT& r)
{
    if (m_hWnd != NULL && ::IsWindow(m_hWnd) && r.right > r.left && r.bottom > r.top)
        ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CSkinDlg::InvalidateElement(const CControlBase* element)
{
    if (element != NULL)
        InvalidateClientRect(element->m_rect);
}

BOOL CSkinDlg::HiddenByMaximizeRule(const CControlBase* element, BOOL zoomed) const
{
    return (element->m_id == SKIN_ID_RESTORE && !zoomed) || (element->m_id == SKIN_ID_MAXIMIZE && zoomed);
}

// --- painting ---------------------------------------------------------------

void CSkinDlg::OnPaint()
{
    PAINTSTRUCT ps;
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    m_update = ps.rcPaint;
    CRect client;
    ::GetClientRect(m_hWnd, &client);
    if (screen == NULL || client.IsRectEmpty()) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    int w = client.Width(), h = client.Height();
    m_paintZoomed = ::IsZoomed(m_hWnd);
    if (m_layoutNotify) {
        BOOL destroyed = FALSE;
        m_destroyedFlag = &destroyed;
        ::SendMessageW(m_hWnd, SKIN_MSG_LAYOUT, client.left, client.right);
        if (destroyed)
            return;  // the skin went with its dialog; the window is gone
        m_destroyedFlag = NULL;
    }
    MoveAnchoredWindows(w, h);
    if (m_avatarLoaded && m_avatarWnd != NULL && ::IsWindow(m_avatarWnd->m_hWnd)) {
        CRect r = SkinResolveRect(m_avatarRect, w, h);
        RECT now;
        ::GetWindowRect(m_avatarWnd->m_hWnd, &now);
        ::MapWindowPoints(NULL, m_hWnd, (LPPOINT)&now, 2);
        if (!::EqualRect(&now, &r))
            ::MoveWindow(m_avatarWnd->m_hWnd, r.left, r.top, r.Width(), r.Height(), TRUE);
    }
    if (m_buffer == NULL || !m_buffer->Fits(w, h)) {
        delete m_buffer;
        m_buffer = new SkinBackBuffer(screen, w, h);
    }
    if (m_buffer->IsValid()) {
        HDC dc = m_buffer->dc();
        DrawFrame(dc, client);  // starts with the skin colour
        for (const SkinPicture* p : m_pictures)
            DrawSkinPicture(dc, *p, w, h);
        for (const SkinTextLabel* l : m_labels)
            DrawSkinTextLabel(dc, *l, w, h);
        DrawCaptionText(dc);
        DrawAnchoredWindows(dc, w, h);
        CRect copy(ps.rcPaint);
        copy.IntersectRect(copy, client);
        ::BitBlt(screen, copy.left, copy.top, copy.Width(), copy.Height(), dc, copy.left, copy.top, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
    DrawAvatar();
}

void CSkinDlg::PaintBehindAvatar(HDC dc, RECT client)
{
    if (m_buffer == NULL || !m_buffer->IsValid() || m_avatarWnd == NULL || !::IsWindow(m_avatarWnd->m_hWnd))
        return;
    // The buffer holds the window's own old pixels where it stands (the
    // anchored windows are copied in for border drags): take the dialog's
    // colour from beside it.
    POINT beside = {-1, (client.bottom - client.top) / 2};
    ::MapWindowPoints(m_avatarWnd->m_hWnd, m_hWnd, &beside, 1);
    COLORREF colour = ::GetPixel(m_buffer->dc(), beside.x, beside.y);
    if (colour == CLR_INVALID)
        return;
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
}

void CSkinDlg::DrawCaptionText(HDC dc)
{
    if (m_title.IsEmpty())
        return;
    CRect r(10, 7, 305, 23);
    HGDIOBJ oldFont = ::SelectObject(dc, m_captionFont.m_hObject);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = ::SetTextColor(dc, SkinCaptionTextColor(m_skinColour));
    ::DrawTextW(dc, m_title, m_title.GetLength(), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
}

void CSkinDlg::SetWindowRegion(int cornerRows)
{
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    int w = window.right - window.left, h = window.bottom - window.top;
    // The same region again would only repaint the window (and paint again).
    if (w == m_regionSize.cx && h == m_regionSize.cy && cornerRows == m_regionRows)
        return;
    HRGN region = SkinCreateWindowRegion(w, h, cornerRows);
    if (region == NULL)
        return;
    if (m_region == NULL)
        m_region = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(m_region, region, NULL, RGN_COPY);
    m_regionSize.cx = w;
    m_regionSize.cy = h;
    m_regionRows = cornerRows;
    ::SetWindowRgn(m_hWnd, region, TRUE);  // the window owns region now
}

void CSkinDlg::DrawFrame(HDC dc, const CRect& client)
{
    // The region follows the size (WM_SIZE and Attach set it), so it is
    // in place for this paint already.
    BOOL zoomed = m_paintZoomed;
    int w = client.Width(), h = client.Height();
    for (CControlBase* e : m_areas)
        if (e->CountsFromEdge())
            e->Resolve(w, h);
    for (CControlBase* e : m_editFrames)
        if (e->CountsFromEdge())
            e->Resolve(w, h);
    for (CControlBase* e : m_clickable)
        if (e->CountsFromEdge())
            e->Resolve(w, h);
    FillColour(dc, client, m_skinColour);
    const RECT& u = m_update;
    for (CControlBase* e : m_areas)
        e->Draw(dc, m_mouse.x, m_mouse.y, u.left, u.top, u.right, u.bottom, m_pressed);
    for (const SkinGradientRect* g : m_gradients)
        DrawSkinGradientRect(dc, *g, w, h);
    for (CControlBase* e : m_editFrames) {
        POINT mouse = m_borderDrag ? POINT{-1, -1} : m_mouse;
        e->Draw(dc, mouse.x, mouse.y, u.left, u.top, u.right, u.bottom, m_pressed);
    }
    for (CControlBase* e : m_clickable) {
        if (!e->m_visible || HiddenByMaximizeRule(e, zoomed) || !e->MeetsUpdate(u.left, u.top, u.right, u.bottom))
            continue;
        e->Draw(dc, m_mouse.x, m_mouse.y, u.left, u.top, u.right, u.bottom, m_pressed);
    }
    if (!zoomed && !m_frameless)
        DrawBorder(dc, client);
    for (const SkinLine* l : m_lines)
        DrawSkinLine(dc, *l, w, h, m_skinColour);
}

void CSkinDlg::DrawBorder(HDC dc, const CRect& c)
{
    // A line in the border colour along the region's outline and a white
    // line inside it, both blended at 108: two-pixel strips along the edges
    // and, in the three rows nearest each corner, the pixels that follow the cut.
    const BYTE alpha = 0x6C;
    COLORREF border = SkinBorderColor(m_skinColour), white = RGB(255, 255, 255);
    int w = c.Width(), h = c.Height();
    BlendSolid(dc, CRect(3, 0, w - 3, 1), border, alpha);
    BlendSolid(dc, CRect(3, 1, w - 3, 2), white, alpha);
    BlendSolid(dc, CRect(3, h - 1, w - 3, h), border, alpha);
    BlendSolid(dc, CRect(3, h - 2, w - 3, h - 1), white, alpha);
    BlendSolid(dc, CRect(0, 3, 1, h - 3), border, alpha);
    BlendSolid(dc, CRect(1, 3, 2, h - 3), white, alpha);
    BlendSolid(dc, CRect(w - 1, 3, w, h - 3), border, alpha);
    BlendSolid(dc, CRect(w - 2, 3, w - 1, h - 3), white, alpha);
    // Rows 1 and 2 from each corner: the outer pixel at the cut (2, then 1
    // pixels in), and in row 2 the white pixel inside it.
    const int rows[2] = {1, 2};
    for (int y : rows) {
        int x = 3 - y;
        int ys[2] = {y, h - 1 - y};
        for (int yy : ys) {
            BlendSolid(dc, CRect(x, yy, x + 1, yy + 1), border, alpha);
            BlendSolid(dc, CRect(w - 1 - x, yy, w - x, yy + 1), border, alpha);
            if (y == 2) {
                BlendSolid(dc, CRect(x + 1, yy, x + 2, yy + 1), white, alpha);
                BlendSolid(dc, CRect(w - 2 - x, yy, w - 1 - x, yy + 1), white, alpha);
            }
        }
    }
}

// --- hit testing and the mouse -------------------------------------------------

LRESULT CSkinDlg::OnNcHitTest(POINT screen)
{
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    BOOL onBorder = FALSE;
    LRESULT hit = SkinHitTest(window, screen, m_resizable, ::IsZoomed(m_hWnd), m_frameless, &onBorder);
    m_borderDrag = onBorder ? 1 : 0;
    m_notOnBorder = onBorder ? 0 : 1;
    return hit;
}

void CSkinDlg::OnMouseMove(POINT p)
{
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    CRect local(0, 0, window.right - window.left, window.bottom - window.top);
    if (local.PtInRect(p) && m_mayBecomeMain)
        SetAppMainWindow(CWnd::FromHandlePermanent(m_hWnd));
    if (!m_tracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_HOVER, m_hWnd, 1};
        m_tracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    if (m_hovered != NULL && m_hovered->Contains(p.x, p.y) && m_tracking) {
        m_mouse = p;
        return;
    }
    if (m_pressed)
        return;
    m_mouse = p;
    CControlBase* found = NULL;
    for (CControlBase* e : m_clickable) {
        if (e->m_visible && e->Contains(p.x, p.y)) {
            found = e;
            break;
        }
    }
    CControlBase* old = m_hovered;
    m_hovered = found;
    m_clientMode = found != NULL;
    InvalidateElement(old);
    InvalidateElement(found);
    if (found != NULL && found != old)
        ::SendMessageW(m_hWnd, SKIN_MSG_HOVER, (WPARAM)found->m_id, 1);
}

void CSkinDlg::OnMouseLeave()
{
    if (m_hovered == NULL)
        return;
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    if (::IsZoomed(m_hWnd) && m_hovered->Contains(cursor.x, cursor.y))
        m_mouse = cursor;
    else
        m_mouse = POINT{-1, -1};
    InvalidateElement(m_hovered);
    m_hovered = NULL;
    m_clientMode = FALSE;
}

void CSkinDlg::OnLButtonDown(POINT p)
{
    if (m_hovered != NULL && m_hovered->Contains(p.x, p.y)) {
        m_pressedRect = m_hovered->m_rect;
        m_pressed = 1;
        InvalidateElement(m_hovered);
        if (!m_captured) {
            ::SetCapture(m_hWnd);
            m_captured = 1;
        }
    } else {
        m_pressedRect = RECT{-1, -1, -1, -1};
    }
}

void CSkinDlg::OnLButtonUp(POINT p)
{
    if (m_captured) {
        m_captured = 0;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
    m_pressed = 0;
    CControlBase* element = m_hovered;
    if (element != NULL && element->m_id == SKIN_ID_STATUS_ELEMENT) {
        element->BeginEdit();
    } else {
        // A release anywhere else, over another element or none, ends the
        // status editing.
        CControlBase* status = FindButton(SKIN_ID_STATUS_ELEMENT);
        if (status != NULL) {
            status->EndEdit();
            InvalidateElement(status);
        }
    }
    if (element == NULL)
        return;
    if (::PtInRect(&m_pressedRect, p)) {
        m_mouse = POINT{-1, -1};
        InvalidateElement(element);
        // The click may close the dialog and delete it with its skin.
        BOOL destroyed = FALSE;
        m_destroyedFlag = &destroyed;
        OnElementClick(element);
        if (destroyed)
            return;
        m_destroyedFlag = NULL;
        if (m_hWnd == NULL || !::IsWindow(m_hWnd))
            return;
    } else if (element->Contains(p.x, p.y)) {
        m_mouse = p;
    } else {
        m_mouse = POINT{-1, -1};
        m_hovered = NULL;
        m_clientMode = FALSE;
    }
    if (!m_closing) {
        InvalidateElement(element);
        m_pressedRect = RECT{-1, -1, -1, -1};
    }
}

void CSkinDlg::OnLButtonDblClk(POINT p)
{
    for (CControlBase* e : m_clickable)
        if (e->m_visible && e->Contains(p.x, p.y))
            return;
    if (m_maximisable)
        OnMaximizeButton();
}

void CSkinDlg::OnElementClick(CControlBase* element)
{
    if (!element->m_visible || element->m_disabled)
        return;
    switch (element->m_id) {
    case SKIN_ID_MAXIMIZE:
    case SKIN_ID_RESTORE:
        OnMaximizeButton();
        break;
    case SKIN_ID_MINIMIZE:
        OnMinimizeButton();
        break;
    case SKIN_ID_CLOSE:
        OnCloseButton();
        break;
    default:
        ::SendMessageW(m_hWnd, (UINT)element->m_id, 1, 1);
        break;
    }
}
