/*
 * CBlinkfaceCtrl animation and drawing: one-shot frame timers, finding the
 * control's own object in the host rich edit, the draw notification to the
 * host's parent, and drawing the current frame (see blinkface_ctrl.h and
 * smiley_draw_notify.h). UI thread only.
 */
#include <algorithm>

#include "smiley/blinkface_ctrl.h"
#include "smiley/blinkface_state.h"
#include "smiley/gdiplus_runtime.h"
#include "smiley/richedit_access.h"
#include "smiley/smiley_draw_notify.h"

// Objects per extra frame delay: the animation slows down as a rich edit fills.
static const int OBJECTS_PER_DELAY_STEP = 60;
// The draw rectangle is this much wider than the frame (one pixel each side).
static const int DRAW_RECT_MARGIN = 2;
// Packed as SetPosition reads it: numerator 1 in the high word, denominator 1 in the low word.
static const DWORD ZOOM_ONE = 0x10001;
// SetPosition treats a flags value equal to this as off-screen and clears m_positioned.
static const DWORD NOT_ON_SCREEN = 1;

// Clip state of one drawing.
struct SmileyDrawClip {
    // NULL when the device context had no clip region, so restoring it selects no region and
    // removes clipping.
    HRGN saved;    // the device context's clip region before, or NULL
    HRGN applied;  // the region selected for the drawing
};

// ---- frame timers

UINT CBlinkfaceCtrl::FrameInterval()
{
    // Returns 0 for a still image or a frame index out of range.
    if (!m_delays || m_currentFrame < 0 || m_currentFrame >= m_frameCount)
        return 0;
    LONG objects = 0;
    IRichEditOle* ole = RichEditGetOle(m_hostWindow);
    if (ole) {
        objects = ole->GetObjectCount();
        ole->Release();
    }
    // The delay grows by one step for each 60 objects in the host. For example, 130 objects make
    // 130/60+1 = 3, and a 100 ms frame then waits 300 ms.
    return (UINT)(objects / OBJECTS_PER_DELAY_STEP + 1) * (UINT)m_delays[m_currentFrame];
}

void CBlinkfaceCtrl::StartFrameTimer()
{
    // Still images get no timer, and a second timer is never armed while one is pending.
    if (m_frameCount <= 1 || m_frameTimer || !m_delays)
        return;
    // A thread timer with no window: the returned id is the only link back to the control, through
    // the frameTimers map.
    m_frameTimer = SetTimer(NULL, 0, FrameInterval(), FrameTimerProc);
    if (m_frameTimer)
        g_blinkface.frameTimers[m_frameTimer] = this;
}

void CALLBACK CBlinkfaceCtrl::FrameTimerProc(HWND, UINT, UINT_PTR id, DWORD)
{
    // Killed at once so each timer fires only once; the next frame is armed by a later
    // StartFrameTimer.
    KillTimer(NULL, id);
    std::map<UINT_PTR, CBlinkfaceCtrl*>::iterator found = g_blinkface.frameTimers.find(id);
    if (found == g_blinkface.frameTimers.end())
        return;
    CBlinkfaceCtrl* control = found->second;
    // Erased before OnFrameTimer, which clears m_frameTimer so a new timer can be armed during the
    // redraw.
    g_blinkface.frameTimers.erase(found);
    // The notification may let the host drop the object while it redraws.
    control->InternalAddRef();
    control->OnFrameTimer();
    control->InternalRelease();
}

// Whether host's window is on the screen: its top-level window shown and
// not minimised.
static bool HostOnScreen(HWND host)
{
    HWND top = GetAncestor(host, GA_ROOT);
    return top != NULL && IsWindowVisible(top) && !IsIconic(top);
}

void CBlinkfaceCtrl::OnFrameTimer()
{
    // Cleared even when the frame is skipped, so the paint that draws the object can arm a new
    // timer.
    m_frameTimer = 0;
    // Out of sight, the animation waits for the host's next paint, which
    // draws the object and arms its frame again: a frame would only look
    // the object up among all of the host's, in a minimised chat taking a
    // burst too.
    if (m_hostWindow != NULL && IsWindow(m_hostWindow) && !HostOnScreen(m_hostWindow))
        return;
    if (m_frameCount > 0)
        m_currentFrame = (m_currentFrame + 1) % m_frameCount;
    FireViewChange();
}

// ---- redraw

// Back colour as an RGB COLORREF (system colours resolved).
static COLORREF ResolveColor(OLE_COLOR color)
{
    COLORREF rgb = (COLORREF)(color & 0x00FFFFFF);
    // A high byte of 0x80 marks a system-colour OLE_COLOR, which OleTranslateColor resolves; any
    // other value keeps its low three bytes as RGB.
    if ((color & 0xFF000000) == 0x80000000)
        OleTranslateColor(color, NULL, &rgb);
    return rgb;
}

HRESULT CBlinkfaceCtrl::FireViewChange()
{
    if (m_inPlaceActive) {
        // Transparent controls erase the background so the host's text shows through.
        InvalidateOwnArea(m_transparent ? TRUE : FALSE);
        return S_OK;
    }
    if (!m_hostWindow) {
        SendOnViewChange(DVASPECT_CONTENT, -1);
        return S_OK;
    }
    HWND host = m_hostWindow;
    // Refreshes m_drawRect and m_positioned from the object's current place in the host before
    // they are offered to the parent.
    UpdatePosition(host);

    SmileyDrawNotify block;
    ZeroMemory(&block, sizeof(block));
    block.hdr.hwndFrom = host;
    block.hdr.idFrom = 0;
    block.hdr.code = SMILEY_DRAW_NOTIFY_CODE;
    block.cbSize = sizeof(block);
    block.stage = SMILEY_STAGE_BEFORE;
    // Placed and opaque: drawn straight into the host's window DC. Placed and transparent: the
    // host repaints the area. Not placed: left to the OLE view change.
    block.action = m_positioned ? (m_transparent ? SMILEY_ACTION_INVALIDATE : SMILEY_ACTION_DRAW_WINDOW)
                                : SMILEY_ACTION_VIEW_CHANGE;
    block.rect = m_drawRect;
    block.backColor = m_clrBackColor;
    block.transparent = (DWORD)m_transparent;
    HWND parent = GetParent(host);
    // The parent may rewrite the action, rectangle, device context, colour, transparency and
    // target window in the block.
    if (parent)
        SendMessageW(parent, WM_NOTIFY, (WPARAM)host, (LPARAM)&block);

    // The parent's choices last for this one redraw.
    OLE_COLOR ownColor = m_clrBackColor;
    int ownTransparent = m_transparent;
    m_clrBackColor = block.backColor;
    m_transparent = block.transparent ? 1 : 0;
    // The target window comes from the block as the parent left it; it is drawn into only if it is
    // a window of this thread.
    HWND target = block.hdr.hwndFrom;
    RECTL bounds = {block.rect.left, block.rect.top, block.rect.right, block.rect.bottom};
    ComDrawInfo di;
    ZeroMemory(&di, sizeof(di));
    di.dwDrawAspect = DVASPECT_CONTENT;
    di.lindex = -1;
    di.prcBounds = &bounds;

    switch (block.action) {
    case SMILEY_ACTION_DRAW_WINDOW:
        if (RichEditIsOwnWindow(target)) {
            di.hdcDraw = GetWindowDC(target);
            if (di.hdcDraw) {
                DoDraw(di, true);
                ReleaseDC(target, di.hdcDraw);
            }
        }
        break;
    case SMILEY_ACTION_DRAW_DC:
        di.hdcDraw = block.hdc;
        if (di.hdcDraw)
            DoDraw(di, false);
        break;
    case SMILEY_ACTION_INVALIDATE: {
        // The rectangle is in window coordinates; InvalidateRect takes client ones.
        RECT area = block.rect, window;
        POINT origin = {0, 0};
        GetWindowRect(host, &window);
        ClientToScreen(host, &origin);
        // Shifts by the window-to-client offset. For example, with window left 100 and client
        // origin x 104, a window rectangle at x 10 becomes client x 6.
        OffsetRect(&area, window.left - origin.x, window.top - origin.y);
        InvalidateRect(host, &area, FALSE);
        break;
    }
    case SMILEY_ACTION_VIEW_CHANGE:
        SendOnViewChange(DVASPECT_CONTENT, -1);
        // WM_PAINT is sent so the host repaints right away, which draws the object and arms its
        // next frame.
        SendMessageW(host, WM_PAINT, 0, 0);
        break;
    case SMILEY_ACTION_NONE:
        // Nothing is drawn, but the animation keeps running.
        StartFrameTimer();
        break;
    default:
        break;
    }

    block.stage = SMILEY_STAGE_AFTER;
    if (parent && IsWindow(parent))
        SendMessageW(parent, WM_NOTIFY, (WPARAM)host, (LPARAM)&block);
    m_clrBackColor = ownColor;
    m_transparent = ownTransparent;
    // Puts back the host captured at the start, in case the notifications changed m_hostWindow.
    m_hostWindow = host;
    return S_OK;
}

// Whether object index of ole is this control's own (class and user value).
bool CBlinkfaceCtrl::IsOwnObject(IRichEditOle* ole, LONG index, REOBJECT* reo)
{
    ZeroMemory(reo, sizeof(*reo));
    reo->cbStruct = sizeof(*reo);
    // Only the class and user value are needed, so the returned object reference is dropped at
    // once.
    if (FAILED(ole->GetObject(index, reo, REO_GETOBJ_POLEOBJ)))
        return false;
    if (reo->poleobj)
        reo->poleobj->Release();
    reo->poleobj = NULL;
    return IsEqualCLSID(reo->clsid, CLSID_BlinkfaceCtrl) && reo->dwUser == m_cookie;
}

// The own object's index: where it was last found when it is still there
// (text only grows behind the smileys of a conversation, so a frame costs one
// lookup whatever the number of objects), else the first match walking from
// the last object to the first; -1 when it is not in the host.
LONG CBlinkfaceCtrl::FindOwnObject(IRichEditOle* ole, REOBJECT* reo)
{
    LONG count = ole->GetObjectCount();
    // The cached index is tried first. The backward walk then skips that index because it was
    // already checked.
    if (m_objectIndex >= 0 && m_objectIndex < count && IsOwnObject(ole, m_objectIndex, reo))
        return m_objectIndex;
    for (LONG i = count - 1; i >= 0; i--) {
        if (i != m_objectIndex && IsOwnObject(ole, i, reo))
            return i;
    }
    return -1;
}

void CBlinkfaceCtrl::UpdatePosition(HWND host)
{
    IRichEditOle* ole = RichEditGetOle(host);
    if (!ole)
        return;
    REOBJECT reo;
    m_objectIndex = FindOwnObject(ole, &reo);
    if (m_objectIndex < 0) {
        m_positioned = 0;
        ole->Release();
        return;
    }
    bool belowBaseline = (reo.dwFlags & REO_BELOWBASELINE) != 0;
    POINT at = {0, 0};
    HRESULT hr = E_FAIL;
    ITextDocument* doc = RichEditGetTextDocument(ole);
    if (doc) {
        ITextRange* range = NULL;
        if (SUCCEEDED(doc->Range(reo.cp, reo.cp, &range)) && range) {
            LONG x = 0, y = 0;
            // The point asked for is the bottom-left for objects below the baseline, else the
            // baseline-left.
            hr = range->GetPoint(belowBaseline ? (TA_BOTTOM | TA_LEFT) : (TA_BASELINE | TA_LEFT), &x, &y);
            at.x = x;
            at.y = y;
            range->Release();
        }
        doc->Release();
    }
    if (hr == E_NOTIMPL)
        hr = RichEditCharPoint(host, reo.cp, belowBaseline, m_frameSize.cy, &at) ? S_OK : E_FAIL;
    // S_FALSE counts as a failure, like any failing HRESULT.
    if (FAILED(hr) || hr == S_FALSE) {
        // Zoom 1 (0/1) leaves an empty draw rectangle at (-100, -100).
        SetPosition(-100, -100, 1, NOT_ON_SCREEN);
    } else {
        DWORD zoom = ZOOM_ONE;
        int numerator = 0, denominator = 0;
        if (SendMessageW(host, EM_GETZOOM, (WPARAM)&numerator, (LPARAM)&denominator) && numerator && denominator)
            zoom = ((DWORD)numerator << 16) | (DWORD)(denominator & 0xFFFF);
        DWORD flags = 0;
        CHARRANGE selection = {0, 0};
        SendMessageW(host, EM_EXGETSEL, 0, (LPARAM)&selection);
        // The object counts as selected only in a non-empty selection that covers its cp. If the
        // selection is more than one character, it is also inverted. For example, selection 5..6
        // with the object at cp 5 is selected but not inverted.
        if (selection.cpMin != selection.cpMax && reo.cp >= selection.cpMin && reo.cp <= selection.cpMax) {
            flags = REO_SELECTED;
            if (selection.cpMax - selection.cpMin > 1)
                flags |= REO_INVERTEDSELECT;
        }
        RECT window;
        GetWindowRect(host, &window);
        // The point is converted from screen to window coordinates, which m_drawRect uses.
        SetPosition(at.x - window.left, at.y - window.top, zoom, flags);
    }
    ole->Release();
}

void CBlinkfaceCtrl::SetPosition(int left, int bottom, DWORD zoom, DWORD flags)
{
    int denominator = (int)(zoom & 0xFFFF);
    if (denominator == 0)
        denominator = 1;
    int numerator = (int)(zoom >> 16);
    m_drawRect.left = left;
    // The frame size is scaled by the zoom. For example, zoom 3/2 with a 20x16 frame gives top =
    // bottom - 24 and right = left + 30 + 2.
    m_drawRect.top = bottom - numerator * m_frameSize.cy / denominator;
    m_drawRect.right = left + numerator * m_frameSize.cx / denominator + DRAW_RECT_MARGIN;
    m_drawRect.bottom = bottom;
    m_positioned = flags != NOT_ON_SCREEN;
    m_selectionFlags = flags;
}

void CBlinkfaceCtrl::OnBackColorChanged()
{
    // An alpha byte of 0xFF in the back colour means transparent.
    m_transparent = (DWORD)m_clrBackColor >= 0xFF000000u ? 1 : 0;
    FireViewChange();
}

BOOL CBlinkfaceCtrl::ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                          DWORD mapId)
{
    if (mapId != 0) {
        wchar_t text[64];
        // mapId is cast to int to match %i.
        wsprintfW(text, L"Invalid message map ID (%i)\n", (int)mapId);
        OutputDebugStringW(text);
        return FALSE;
    }
    if (CComControlBase::ProcessWindowMessage(window, message, wParam, lParam, result, mapId))
        return TRUE;
    // Reflected notifications get their default handling.
    if (window && message >= OCM__BASE && message < OCM__BASE + WM_USER) {
        result = DefWindowProcW(window, message - OCM__BASE, wParam, lParam);
        return TRUE;
    }
    return FALSE;
}

// ---- drawing

HRESULT CBlinkfaceCtrl::OnDrawAdvanced(ComDrawInfo& di)
{
    if (!di.hdcDraw || !di.prcBounds)
        return E_INVALIDARG;
    RECT bounds = {di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    SmileyDrawClip clip;
    // The clip is limited to bounds only, without the host-client intersection that the timer form
    // adds.
    SetDrawClip(di.hdcDraw, bounds, false, &clip);
    HRESULT hr = OnDraw(di);
    RestoreDrawClip(di.hdcDraw, &clip);
    return hr;
}

HRESULT CBlinkfaceCtrl::OnDraw(ComDrawInfo& di)
{
    return DoDraw(di, false);
}

bool CBlinkfaceCtrl::IsDrawVisible(const ComDrawInfo& di)
{
    RECT bounds = {di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    return RectVisible(di.hdcDraw, &bounds) != FALSE;
}

bool CBlinkfaceCtrl::SetDrawClip(HDC hdc, const RECT& bounds, bool timerForm, SmileyDrawClip* clip)
{
    clip->applied = NULL;
    clip->saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when a region exists. Otherwise saved is dropped, so restoring
    // removes the clip.
    if (clip->saved && GetClipRgn(hdc, clip->saved) != 1) {
        DeleteObject(clip->saved);
        clip->saved = NULL;
    }
    RECT area = bounds;
    if (timerForm) {
        if (!m_hostWindow)
            return false;
        RECT client, window;
        POINT origin = {0, 0};
        GetClientRect(m_hostWindow, &client);
        ClientToScreen(m_hostWindow, &origin);
        GetWindowRect(m_hostWindow, &window);
        // The client rectangle is moved into window coordinates, as the bounds are in the window
        // DC.
        OffsetRect(&client, origin.x - window.left, origin.y - window.top);
        if (!IntersectRect(&area, &client, &bounds))
            return false;
    }
    // Clip regions are in device units.
    LPtoDP(hdc, (POINT*)&area, 2);
    clip->applied = CreateRectRgnIndirect(&area);
    SelectClipRgn(hdc, clip->applied);
    return true;
}

void CBlinkfaceCtrl::RestoreDrawClip(HDC hdc, SmileyDrawClip* clip)
{
    SelectClipRgn(hdc, clip->saved);
    if (clip->saved)
        DeleteObject(clip->saved);
    if (clip->applied)
        DeleteObject(clip->applied);
    clip->saved = NULL;
    clip->applied = NULL;
}

HRESULT CBlinkfaceCtrl::DoDraw(ComDrawInfo& di, bool fromTimer)
{
    if (di.dwDrawAspect != DVASPECT_CONTENT)
        return E_FAIL;
    if (!di.hdcDraw || !di.prcBounds)
        return E_INVALIDARG;
    // Timer draws skip work when the rectangle is fully clipped, but still return S_OK.
    if (fromTimer && !IsDrawVisible(di))
        return S_OK;
    if (!m_strip)
        return E_FAIL;

    HDC hdc = di.hdcDraw;
    RECT bounds = {di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    // Bounds one pixel taller than m_drawRect, with the same width, are moved down one pixel. For
    // example, draw rect height 16 and bounds height 17 give top + 1.
    if (!IsRectEmpty(&m_drawRect) && bounds.bottom - bounds.top == m_drawRect.bottom - m_drawRect.top + 1 &&
        bounds.right - bounds.left == m_drawRect.right - m_drawRect.left)
        bounds.top += 1;

    SmileyDrawClip clip = {NULL, NULL};
    bool draw = true;
    if (fromTimer)
        draw = SetDrawClip(hdc, bounds, true, &clip);
    if (draw) {
        // Removes the one-pixel margin on each side, so the frame is drawn at the zoomed width.
        bounds.left += DRAW_RECT_MARGIN / 2;
        bounds.right -= DRAW_RECT_MARGIN / 2;
        int width = bounds.right - bounds.left;
        int height = bounds.bottom - bounds.top;
        // Inverted drawing happens only for timer draws of an opaque object inside a selection
        // longer than one character.
        if (!fromTimer || m_transparent || !(m_selectionFlags & REO_INVERTEDSELECT)) {
            DrawFrame(hdc, bounds, width, height, m_frameSize.cx, m_frameSize.cy);
        } else if (width > 0 && height > 0) {
            // Opaque and inside a longer selection: drawn inverted.
            HDC memory = CreateCompatibleDC(hdc);
            BITMAPINFO info;
            ZeroMemory(&info, sizeof(info));
            info.bmiHeader.biSize = sizeof(info.bmiHeader);
            info.bmiHeader.biWidth = width;
            // A negative height makes the DIB top-down, so (0, 0) is the top-left, as in the DC.
            info.bmiHeader.biHeight = -height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = NULL;
            HBITMAP bitmap = memory ? CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, NULL, 0) : NULL;
            if (bitmap) {
                HGDIOBJ old = SelectObject(memory, bitmap);
                RECT whole = {0, 0, width, height};
                DrawFrame(memory, whole, width, height, m_frameSize.cx, m_frameSize.cy);
                InvertRect(memory, &whole);
                BitBlt(hdc, bounds.left, bounds.top, width, height, memory, 0, 0, SRCCOPY);
                SelectObject(memory, old);
                DeleteObject(bitmap);
            }
            if (memory)
                DeleteDC(memory);
        }
        // A selected object gets a black outline with no fill.
        if (fromTimer && (m_selectionFlags & REO_SELECTED)) {
            HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            Rectangle(hdc, bounds.left, bounds.top, bounds.right, bounds.bottom);
            SelectObject(hdc, oldPen);
            SelectObject(hdc, oldBrush);
        }
    }
    // The next frame is armed after every draw, even one that was clipped away.
    StartFrameTimer();
    if (!fromTimer)
        m_positioned = 0;
    if (fromTimer)
        RestoreDrawClip(hdc, &clip);
    return S_OK;
}

void CBlinkfaceCtrl::DrawFrame(HDC hdc, const RECT& rect, int width, int height, int frameWidth, int frameHeight)
{
    if (width <= 0 || height <= 0 || !m_strip || GdiplusUnavailable())
        return;
    Gdiplus::GpBitmap* buffer = NULL;
    Gdiplus::GpGraphics* graphics = NULL;
    // The frame is composed off-screen at the target size, then drawn to hdc in one call.
    if (g_gdip.GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, NULL, &buffer) != Gdiplus::Ok)
        return;
    if (g_gdip.GdipGetImageGraphicsContext(buffer, &graphics) == Gdiplus::Ok) {
        if (!m_transparent) {
            COLORREF rgb = ResolveColor(m_clrBackColor);
            Gdiplus::GpSolidFill* brush = NULL;
            Gdiplus::ARGB argb = 0xFF000000u | ((Gdiplus::ARGB)GetRValue(rgb) << 16) |
                                 ((Gdiplus::ARGB)GetGValue(rgb) << 8) | GetBValue(rgb);
            if (g_gdip.GdipCreateSolidFill(argb, &brush) == Gdiplus::Ok) {
                g_gdip.GdipFillRectangleI(graphics, (Gdiplus::GpBrush*)brush, 0, 0, width, height);
                g_gdip.GdipDeleteBrush((Gdiplus::GpBrush*)brush);
            }
        }
        // The current frame is the strip's slice at x = frameWidth * index. For example, a
        // 20-pixel frame at index 3 starts at x 60, and it is scaled to width x height.
        g_gdip.GdipDrawImageRectRectI(graphics, m_strip, 0, 0, width, height, frameWidth * m_currentFrame, 0,
                                      frameWidth, frameHeight, Gdiplus::UnitPixel, NULL, NULL, NULL);
        g_gdip.GdipDeleteGraphics(graphics);

        Gdiplus::GpGraphics* target = NULL;
        if (g_gdip.GdipCreateFromHDC(hdc, &target) == Gdiplus::Ok) {
            g_gdip.GdipDrawImageRectI(target, buffer, rect.left, rect.top, width, height);
            g_gdip.GdipDeleteGraphics(target);
        }
    }
    g_gdip.GdipDisposeImage(buffer);
}
