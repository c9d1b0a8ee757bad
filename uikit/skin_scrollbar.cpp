/*
 * Draws a scroll bar from cached tile images and runs its mouse interaction.
 * SkinScrollComputeLayout turns a length, an arrow size and a SCROLLINFO into arrow, track, thumb
 * and offset sizes. SkinScrollPartSpan and SkinScrollHitPart map parts to pixel spans and
 * positions to parts, and both painting and hit testing go through them. The bar keeps its own
 * SCROLLINFO: WindowProc answers the SBM_ messages from it instead of the native control. Clicks,
 * repeats and drags go to the parent as WM_VSCROLL/WM_HSCROLL. Images for each colour, orientation
 * and arrow size are drawn once into a process-wide list under a lock, and each bar attaches them
 * in CreateSkin without owning them.
 */
#include "uikit/skin_scrollbar.h"

#include <algorithm>
#include <vector>

#include "foundation/threads.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/white_wash.h"

// A panel can store a position here while a drag runs. When any bar ends a drag, TakePending
// applies each set entry to that bar and clears it.
SkinScrollPending g_treePanelScrollPending = {FALSE, 0};
SkinScrollPending g_transferPanelScrollPending = {FALSE, 0};

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

// The chevrons of the up and down arrows (vertical bar), left, top, right, bottom.
static const RECT kUpGlyph[7] = {{6, 4, 8, 6}, {5, 5, 6, 7}, {4, 6, 5, 8}, {3, 7, 4, 9},
                                 {8, 5, 9, 7}, {9, 6, 10, 8}, {10, 7, 11, 9}};
static const RECT kDownGlyph[7] = {{6, 8, 8, 10}, {5, 7, 6, 9}, {4, 6, 5, 8}, {3, 5, 4, 7},
                                   {8, 7, 9, 9}, {9, 6, 10, 8}, {10, 5, 11, 7}};
// Washes of the normal, hover and pressed looks (transparency from, to).
static const int kWash[3][2] = {{25, 35}, {30, 40}, {50, 20}};

// Example: length 100, arrow 15, nMin 0, nMax 99, nPage 20, nPos 40. That gives track 70, n 100
// and range 81. The thumb is 20*70/100 = 14, and the offset is (70-14)*40/81 = 27.
SkinScrollLayout SkinScrollComputeLayout(int length, int arrowSize, const SCROLLINFO& info)
{
    SkinScrollLayout l = {};
    // A negative length is treated as 0, so every span is empty.
    l.length = length > 0 ? length : 0;
    l.track = l.length - 2 * arrowSize;
    if (l.track < 0)
        l.track = 0;
    // When the bar is shorter than two arrows, the arrows split the length in half and there is no
    // track. For example length 20 with arrow 15 gives two arrows of 10.
    l.arrow = l.track == 0 ? l.length / 2 : arrowSize;
    int n = info.nMax - info.nMin + 1;
    // range is the number of positions the thumb can take beyond the first. At 0 or less
    // everything fits, and the thumb stays 0.
    l.range = info.nMax - info.nMin - (int)info.nPage + 1;
    // The thumb is the page's share of the track, at least 6 pixels and at most the track. The
    // product is taken in long long so a large page times track cannot overflow int.
    if (l.track > 5 && l.range > 0 && n > 0) {
        l.thumb = (int)((long long)info.nPage * l.track / n);
        if (l.thumb < 6)
            l.thumb = 6;
        if (l.thumb > l.track)
            l.thumb = l.track;
    }
    // While a drag runs, nTrackPos rather than nPos places the thumb.
    int pos = info.nTrackPos != -1 ? info.nTrackPos : info.nPos;
    if (l.range > 0)
        l.offset = (int)((long long)(l.track - l.thumb) * pos / l.range);
    else
        l.offset = (l.track - l.thumb) / 2;
    // These clamps keep the offset between 0 and track minus thumb, whatever pos holds.
    if (l.offset > l.track - l.thumb)
        l.offset = l.track - l.thumb;
    if (l.offset < 0)
        l.offset = 0;
    return l;
}

// The five spans lie end to end along the bar: first arrow, track before, thumb, track after,
// second arrow. Unknown parts return FALSE. In the example above the thumb spans 15+27 = 42 to 56.
BOOL SkinScrollPartSpan(const SkinScrollLayout& l, int part, int* from, int* to)
{
    switch (part) {
    case SKINSB_FIRST_ARROW: *from = 0; *to = l.arrow; return TRUE;
    case SKINSB_TRACK_BEFORE: *from = l.arrow; *to = l.arrow + l.offset; return TRUE;
    case SKINSB_THUMB: *from = l.arrow + l.offset; *to = l.arrow + l.offset + l.thumb; return TRUE;
    case SKINSB_TRACK_AFTER: *from = l.arrow + l.offset + l.thumb; *to = l.length - l.arrow; return TRUE;
    case SKINSB_SECOND_ARROW: *from = l.length - l.arrow; *to = l.length; return TRUE;
    }
    return FALSE;
}

// Returns the first part whose span holds c. Empty spans, such as a zero thumb, never match, and c
// at or past the length gives SKINSB_NONE.
int SkinScrollHitPart(const SkinScrollLayout& l, int c)
{
    static const int order[5] = {SKINSB_FIRST_ARROW, SKINSB_TRACK_BEFORE, SKINSB_THUMB, SKINSB_TRACK_AFTER,
                                 SKINSB_SECOND_ARROW};
    if (c < 0)
        return SKINSB_NONE;
    for (int part : order) {
        int from = 0, to = 0;
        SkinScrollPartSpan(l, part, &from, &to);
        if (c >= from && c < to)
            return part;
    }
    return SKINSB_NONE;
}

CSkinScrollBar::CSkinScrollBar() : m_imageRect(0, 0, 15, 15)
{
    m_info = {};
    m_info.cbSize = sizeof(m_info);
    // nTrackPos -1 means no drag; the layout then uses nPos.
    m_info.nTrackPos = -1;
}

CSkinScrollBar::~CSkinScrollBar()
{
    ReleaseImages();
}

// Draws the ten part images of a bar of the colour into images, each a
// square of side a holding a bitmap already.
static void DrawBarImages(CDC* images, COLORREF colour, BOOL vertical, int a)
{
    // All ten images start as the solid colour. The washes below then lighten the track once, and
    // the thumb and both arrows in each of the three looks.
    for (int i = 0; i < 10; i++) {
        RECT all = {0, 0, a, a};
        images[i].FillSolidRect(&all, colour);
    }
    // The track: a slightly lighter first line along the bar.
    RECT firstLine = vertical ? RECT{0, 0, 1, a} : RECT{0, 0, a, 1};
    RECT rest = vertical ? RECT{1, 0, a, a} : RECT{0, 1, a, a};
    BlendWhiteGradient(firstLine, images[CSkinScrollBar::IMG_TRACK].m_hDC, NULL, 15, 15, vertical);
    BlendWhiteGradient(rest, images[CSkinScrollBar::IMG_TRACK].m_hDC, NULL, 10, 10, vertical);
    // s indexes the look, 0 normal, 1 hover and 2 pressed, both into kWash and as the offset from
    // IMG_THUMB, IMG_FIRST and IMG_SECOND.
    for (int s = 0; s < 3; s++) {
        HDC thumb = images[CSkinScrollBar::IMG_THUMB + s].m_hDC;
        HDC first = images[CSkinScrollBar::IMG_FIRST + s].m_hDC;
        HDC second = images[CSkinScrollBar::IMG_SECOND + s].m_hDC;
        RECT all = {0, 0, a, a};
        BlendWhiteGradient(all, thumb, NULL, kWash[s][0], kWash[s][1], vertical);
        // First arrow: light line towards the track on its last row (column).
        RECT body1 = vertical ? RECT{0, 0, a, a - 1} : RECT{0, 0, a - 1, a};
        RECT line1 = vertical ? RECT{0, a - 1, a, a} : RECT{a - 1, 0, a, a};
        // The second arrow's light line is on its first row or column, which faces the track.
        RECT body2 = vertical ? RECT{0, 1, a, a} : RECT{1, 0, a, a};
        RECT line2 = vertical ? RECT{0, 0, a, 1} : RECT{0, 0, 1, a};
        BlendWhiteGradient(body1, first, NULL, kWash[s][0], kWash[s][1], vertical);
        BlendWhiteGradient(line1, first, NULL, 10, 10, vertical);
        BlendWhiteGradient(body2, second, NULL, kWash[s][0], kWash[s][1], vertical);
        BlendWhiteGradient(line2, second, NULL, 10, 10, vertical);
        for (int g = 0; g < 7; g++) {
            RECT up = kUpGlyph[g], down = kDownGlyph[g];
            // The glyph rectangles are given for a vertical bar; swapping x and y turns them for a
            // horizontal one.
            if (!vertical) {
                up = RECT{up.top, up.left, up.bottom, up.right};
                down = RECT{down.top, down.left, down.bottom, down.right};
            }
            BlendSolid(first, up, colour, WashAlpha(50));
            BlendSolid(second, down, colour, WashAlpha(50));
        }
    }
}

namespace {

// The part images of one colour, orientation and arrow size: drawn once (the
// washes are slow on device bitmaps) and shared, read only, by every bar of
// that look.
struct BarLook {
    COLORREF colour;
    BOOL vertical;
    int arrow;
    // Each image is a memory DC with its own bitmap, both kept selected for the whole run so bars
    // can attach the DCs directly.
    CDC images[10];
    CBitmap bitmaps[10];
};

std::vector<BarLook*> g_barLooks; // kept for the whole run: a few per skin colour
// Guards g_barLooks, for both the search and the attach in CreateSkin.
SysOnceLock g_barLooksLock = SYS_ONCE_LOCK_INIT;

// The look for the key, drawn on first use; call under the lock.
const BarLook* FindBarLook(HDC screen, COLORREF colour, BOOL vertical, int a)
{
    for (const BarLook* look : g_barLooks)
        if (look->colour == colour && look->vertical == vertical && look->arrow == a)
            return look;
    BarLook* look = new BarLook;
    look->colour = colour;
    look->vertical = vertical;
    look->arrow = a;
    // Each image gets an a x a bitmap compatible with the screen DC it was given.
    for (int i = 0; i < 10; i++) {
        look->images[i].CreateCompatibleDC(screen);
        look->bitmaps[i].CreateCompatibleBitmap(screen, a, a);
        look->images[i].SelectObject(look->bitmaps[i].m_hObject);
    }
    DrawBarImages(look->images, colour, vertical, a);
    g_barLooks.push_back(look);
    return look;
}

} // namespace

// Any images held are detached first, so a bar can change colour. The lock covers both the search
// and the attach. m_arrowSize and the orientation must be set before the call because they are
// part of the key.
void CSkinScrollBar::CreateSkin(COLORREF colour)
{
    ReleaseImages();
    // The screen DC serves only as the compatibility reference for new bitmaps.
    CClientDC screen(NULL);
    SysOnceLockEnter(&g_barLooksLock);
    const BarLook* look = FindBarLook(screen.m_hDC, colour, IsVertical(), m_arrowSize);
    for (int i = 0; i < 10; i++)
        m_images[i].Attach(look->images[i].m_hDC);
    SysOnceLockLeave(&g_barLooksLock);
}

void CSkinScrollBar::ReleaseImages()
{
    // The images are only detached, never deleted, because the cached look still uses them.
    for (int i = 0; i < 10; i++)
        m_images[i].Detach(); // the look's own: it outlives the bar
}

SkinScrollLayout CSkinScrollBar::Layout() const
{
    // m_length is kept current by PreSubclassWindow and OnSize.
    return SkinScrollComputeLayout(m_length, m_arrowSize, m_info);
}

CRect CSkinScrollBar::PartRect(int part) const
{
    int from = 0, to = 0;
    SkinScrollLayout l = Layout();
    // A part with an empty span gets an empty rectangle, which TileImage skips. Across the bar
    // every part is m_arrowSize thick.
    if (!SkinScrollPartSpan(l, part, &from, &to) || to <= from)
        return CRect();
    return IsVertical() ? CRect(0, from, m_arrowSize, to) : CRect(from, 0, to, m_arrowSize);
}

LRESULT CSkinScrollBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // These SBM_ messages read and write m_info only; the base scroll bar's state is never
    // touched.
    switch (message) {
    case SBM_SETSCROLLINFO: {
        const SCROLLINFO* si = (const SCROLLINFO*)lParam;
        if (si != NULL) {
            if (si->fMask & SIF_PAGE)
                m_info.nPage = si->nPage;
            if (si->fMask & SIF_POS)
                m_info.nPos = si->nPos;
            if (si->fMask & SIF_RANGE) {
                m_info.nMin = si->nMin;
                m_info.nMax = si->nMax;
            }
        }
        // A redraw repaints only track and thumb, straight through a client DC. The arrows do not
        // depend on the state.
        if (wParam && m_hWnd != NULL) {
            CClientDC dc(this);
            DrawPart(&dc, SKINSB_TRACK_BEFORE, IMG_TRACK);
            DrawPart(&dc, SKINSB_THUMB, IMG_THUMB);
            DrawPart(&dc, SKINSB_TRACK_AFTER, IMG_TRACK);
        }
        return 1;
    }
    case SBM_GETSCROLLINFO: {
        SCROLLINFO* si = (SCROLLINFO*)lParam;
        if (si == NULL)
            return 0;
        if (si->fMask & SIF_PAGE)
            si->nPage = m_info.nPage;
        if (si->fMask & SIF_POS)
            si->nPos = m_info.nPos;
        if (si->fMask & SIF_TRACKPOS)
            si->nTrackPos = m_info.nTrackPos;
        if (si->fMask & SIF_RANGE) {
            si->nMin = m_info.nMin;
            si->nMax = m_info.nMax;
        }
        return 1;
    }
    case SBM_GETPOS:
        return m_info.nPos;
    // Routed through SBM_SETSCROLLINFO so the redraw flag in lParam applies the same way. The
    // previous position is returned.
    case SBM_SETPOS: {
        int old = m_info.nPos;
        SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, (int)wParam, 0};
        WindowProc(SBM_SETSCROLLINFO, lParam, (LPARAM)&si);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam != 0)
            *(int*)wParam = m_info.nMin;
        if (lParam != 0)
            *(int*)lParam = m_info.nMax;
        return 0;
    // Only the REDRAW variant repaints. Both return the current position.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        SCROLLINFO si = {sizeof(si), SIF_RANGE, (int)wParam, (int)lParam, 0, 0, 0};
        WindowProc(SBM_SETSCROLLINFO, message == SBM_SETRANGEREDRAW, (LPARAM)&si);
        return m_info.nPos;
    }
    // Double clicks are dropped here so the base scroll bar never handles them.
    case WM_LBUTTONDBLCLK:
        return 0;
    // A change of enabled state repaints the whole bar.
    case WM_ENABLE:
        Invalidate(FALSE);
        return 0;
    }
    return CScrollBar::WindowProc(message, wParam, lParam);
}

void CSkinScrollBar::PreSubclassWindow()
{
    CRect client;
    GetClientRect(&client);
    // Covers a bar subclassed from an existing window, which gets no WM_SIZE for its current size.
    m_length = IsVertical() ? client.Height() : client.Width();
}

void CSkinScrollBar::OnSize(UINT type, int cx, int cy)
{
    CScrollBar::OnSize(type, cx, cy);
    m_length = IsVertical() ? cy : cx;
}

// The a x a image is copied tile by tile, and the last tile is cut at the rectangle's edge. For
// example a thumb 40 long with a 15-pixel image takes tiles of 15, 15 and 10.
void CSkinScrollBar::TileImage(CDC* dc, const CRect& rect, int image)
{
    HDC source = m_images[image].m_hDC;
    int a = m_arrowSize;
    // Nothing is drawn before CreateSkin has attached the images.
    if (source == NULL || a <= 0 || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    for (int y = rect.top; y < rect.bottom; y += a)
        for (int x = rect.left; x < rect.right; x += a)
            dc->BitBlt(x, y, std::min(a, (int)rect.right - x), std::min(a, (int)rect.bottom - y), source, 0, 0,
                       SRCCOPY);
}

void CSkinScrollBar::DrawPart(CDC* dc, int part, int image)
{
    TileImage(dc, PartRect(part), image);
}

void CSkinScrollBar::DrawPartNow(int part, int image)
{
    CClientDC dc(this);
    DrawPart(&dc, part, image);
}

// look 0, 1 and 2 give the normal, hover and pressed image of the thumb or an arrow; track parts
// always use IMG_TRACK.
static int ImageOf(int part, int look)
{
    switch (part) {
    case SKINSB_THUMB: return CSkinScrollBar::IMG_THUMB + look;
    case SKINSB_FIRST_ARROW: return CSkinScrollBar::IMG_FIRST + look;
    case SKINSB_SECOND_ARROW: return CSkinScrollBar::IMG_SECOND + look;
    }
    return CSkinScrollBar::IMG_TRACK;
}

static BOOL IsArrow(int part)
{
    return part == SKINSB_FIRST_ARROW || part == SKINSB_SECOND_ARROW;
}

void CSkinScrollBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Parts are drawn into a memory DC first, so the bar does not flicker while its parts are
    // painted in turn.
    CSkinMemDC buffer(&dc, client);
    DrawPart(&buffer, SKINSB_FIRST_ARROW, IMG_FIRST);
    DrawPart(&buffer, SKINSB_SECOND_ARROW, IMG_SECOND);
    DrawPart(&buffer, SKINSB_TRACK_BEFORE, IMG_TRACK);
    DrawPart(&buffer, SKINSB_THUMB, IMG_THUMB);
    DrawPart(&buffer, SKINSB_TRACK_AFTER, IMG_TRACK);
}

// The parent here is the CSkinScrollWnd frame, which forwards the code and position to the wrapped
// control.
void CSkinScrollBar::SendRequest(int code, int pos)
{
    HWND parent = ::GetParent(m_hWnd);
    if (parent != NULL)
        ::SendMessageW(parent, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), (LPARAM)m_hWnd);
}

void CSkinScrollBar::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // Capture keeps moves and the release coming even when the pointer leaves the bar.
    SetCapture();
    int part = SkinScrollHitPart(Layout(), AxisOf(point));
    if (part == SKINSB_THUMB) {
        m_dragStartMouse = point;
        m_dragStartThumb = PartRect(SKINSB_THUMB);
        m_dragThumb = m_dragStartThumb;
        m_dragStartPos = m_info.nPos;
        // Setting nTrackPos makes the layout follow the drag from the current position.
        m_info.nTrackPos = m_info.nPos;
        m_dragging = TRUE;
        DrawPartNow(SKINSB_THUMB, IMG_THUMB + 2);
    } else if (part != SKINSB_NONE) {
        m_pressedPart = part;
        m_outsidePressed = FALSE;
        // No request is sent on the press itself: the first step goes out on release, and holding
        // for 500 ms starts the repeat in OnTimer.
        SetTimer(SKINSB_TIMER_DELAY, 500);
        m_pressedInside = TRUE;
        if (IsArrow(part))
            DrawPartNow(part, ImageOf(part, 2));
    }
}

void CSkinScrollBar::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    // Leave tracking is armed once per entry; OnMouseLeave clears m_tracking so the next move arms
    // it again.
    if (!m_tracking) {
        TrackMouseLeave();
        m_tracking = TRUE;
    }
    SkinScrollLayout l = Layout();
    if (m_dragging) {
        // Pixels become positions as delta times range over the room the thumb can move in. With
        // range 81 and room 56, a 28-pixel move gives 40 positions from the start.
        int delta = AxisOf(point) - AxisOf(m_dragStartMouse);
        int room = l.track - l.thumb;
        int pos = m_dragStartPos + (room != 0 ? (int)((long long)delta * l.range / room) : 0);
        int top = m_info.nMax - m_info.nMin - (int)m_info.nPage + 1;
        if (pos > top)
            pos = top;
        if (pos < m_info.nMin)
            pos = m_info.nMin;
        // Only vertical bars redraw the thumb under the pointer during a drag. The old rectangle
        // is painted as track and the new one as a pressed thumb, held between the arrows.
        if (IsVertical() && !m_dragStartThumb.IsRectEmpty()) {
            CRect moved = m_dragStartThumb;
            moved.OffsetRect(0, delta);
            if (moved.top < l.arrow)
                moved.OffsetRect(0, l.arrow - moved.top);
            if (moved.bottom > l.length - l.arrow)
                moved.OffsetRect(0, l.length - l.arrow - moved.bottom);
            CClientDC dc(this);
            TileImage(&dc, m_dragThumb, IMG_TRACK);
            TileImage(&dc, moved, IMG_THUMB + 2);
            m_dragThumb = moved;
        }
        // The parent hears SB_THUMBTRACK only when the position actually changes.
        if (pos != m_info.nTrackPos) {
            m_info.nTrackPos = pos;
            SendRequest(SB_THUMBTRACK, pos);
        }
        return;
    }
    int part = SkinScrollHitPart(l, AxisOf(point));
    if (m_pressedPart != SKINSB_NONE) {
        // While an arrow or track part is held, moving only records whether the pointer has left
        // it, and OnTimer then skips its ticks.
        m_outsidePressed = part != m_pressedPart;
        return;
    }
    if (part != m_hoverPart) {
        // Only the thumb and the arrows have hover images; track parts keep their look.
        if (m_hoverPart != SKINSB_NONE && m_hoverPart != SKINSB_TRACK_BEFORE && m_hoverPart != SKINSB_TRACK_AFTER)
            DrawPartNow(m_hoverPart, ImageOf(m_hoverPart, 0));
        if (part != SKINSB_NONE && part != SKINSB_TRACK_BEFORE && part != SKINSB_TRACK_AFTER)
            DrawPartNow(part, ImageOf(part, 1));
        m_hoverPart = part;
    }
}

void CSkinScrollBar::OnMouseLeave()
{
    m_tracking = FALSE;
    // Pressed and dragging looks stay until the button is released.
    if (m_dragging || m_pressedPart != SKINSB_NONE)
        return;
    if (m_hoverPart != SKINSB_NONE && m_hoverPart != SKINSB_TRACK_BEFORE && m_hoverPart != SKINSB_TRACK_AFTER)
        DrawPartNow(m_hoverPart, ImageOf(m_hoverPart, 0));
    m_hoverPart = SKINSB_NONE;
}

void CSkinScrollBar::StopRepeat()
{
    // Both timers are killed, since the press may still be in its delay.
    KillTimer(SKINSB_TIMER_REPEAT);
    KillTimer(SKINSB_TIMER_DELAY);
    m_repeating = FALSE;
}

static void TakePending(SkinScrollPending* pending, CSkinScrollBar* bar)
{
    if (!pending->pending)
        return;
    SCROLLINFO si = {sizeof(si), SIF_POS, 0, 0, 0, pending->position, 0};
    // Applied with redraw, so the thumb shows the pending position right away.
    bar->SendMessage(SBM_SETSCROLLINFO, TRUE, (LPARAM)&si);
    pending->pending = FALSE;
}

void CSkinScrollBar::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    ::ReleaseCapture();
    m_pressedInside = FALSE;
    if (m_dragging) {
        // Pending positions are applied before the final SB_THUMBPOSITION, which still carries the
        // drag's track position.
        TakePending(&g_treePanelScrollPending, this);
        TakePending(&g_transferPanelScrollPending, this);
        m_dragging = FALSE;
        SendRequest(SB_THUMBPOSITION, m_info.nTrackPos);
        // When the drag moved, the last dragged thumb rectangle is painted back as track. Then,
        // with nTrackPos reset, the thumb is drawn at nPos in the hover look.
        if (m_info.nTrackPos != m_dragStartPos) {
            CClientDC dc(this);
            TileImage(&dc, m_dragThumb, IMG_TRACK);
        }
        m_info.nTrackPos = -1;
        DrawPartNow(SKINSB_THUMB, IMG_THUMB + 1);
    } else if (m_pressedPart != SKINSB_NONE) {
        StopRepeat();
        if (IsArrow(m_pressedPart))
            DrawPartNow(m_pressedPart, ImageOf(m_pressedPart, 1));
        m_pressedPart = SKINSB_NONE;
    }
    // After either branch, a release over any part other than the thumb sends a request with that
    // part as the code. A single click on an arrow therefore scrolls once on release.
    int part = SkinScrollHitPart(Layout(), AxisOf(point));
    if (part != SKINSB_NONE && part != SKINSB_THUMB)
        SendRequest(part, m_info.nPos);
}

void CSkinScrollBar::OnTimer(UINT_PTR id)
{
    // The delay timer turns into the 100 ms repeat and falls through, so the first repeated step
    // happens on this same tick.
    if (id == SKINSB_TIMER_DELAY) {
        KillTimer(SKINSB_TIMER_DELAY);
        SetTimer(SKINSB_TIMER_REPEAT, 100);
        m_repeating = TRUE;
    } else if (id != SKINSB_TIMER_REPEAT) {
        CScrollBar::OnTimer(id);
        return;
    }
    // While the pointer is off the held part, ticks are skipped but the timer keeps running, so
    // the repeat resumes when the pointer returns.
    if (m_outsidePressed)
        return;
    switch (m_pressedPart) {
    case SKINSB_FIRST_ARROW:
        // The repeat stops at the end of the range instead of sending requests that cannot move.
        if (m_info.nPos == m_info.nMin)
            StopRepeat();
        else
            SendRequest(SB_LINEUP, m_info.nPos);
        break;
    case SKINSB_SECOND_ARROW:
        if (m_info.nPos == m_info.nMax)
            StopRepeat();
        else
            SendRequest(SB_LINEDOWN, m_info.nPos);
        break;
    case SKINSB_TRACK_BEFORE:
    case SKINSB_TRACK_AFTER: {
        // Track paging stops once the thumb has reached the pointer.
        POINT cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        if (SkinScrollHitPart(Layout(), AxisOf(CPoint(cursor))) == SKINSB_THUMB)
            StopRepeat();
        else
            SendRequest(m_pressedPart, m_info.nPos);
        break;
    }
    // No part is held, so any timer left running is stopped.
    default:
        StopRepeat();
        break;
    }
}
