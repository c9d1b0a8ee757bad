// The full-screen screen-capture dialog (see capture_dlg.h).
#include "conversation/capture_dlg.h"

#include <objidl.h>
#include <gdiplus.h>
#include <commdlg.h>
#include <stdlib.h>

#include "conversation/capture_bitmap_file.h"
#include "conversation/capture_dpi.h"
#include "conversation/capture_geometry.h"
#include "engine/client_context.h"
#include "res/resource.h"
#include "uikit/skin_path.h"

namespace {

// This is the alpha, out of 255, of the black layer that DimCanvas lays over the whole canvas.
const int kDimAlpha = 100;
// COLORREF is 0x00BBGGRR, so this colour is red 0x66, green 0xCC, blue 0xFF.
const COLORREF kFrameColour = 0xFFCC66;
// This is the side length in pixels of each square handle drawn just outside the selection.
const int kHandle = 4;

// These are the cursor resource ids. Cursor falls back to the matching system shape when the
// module lacks one.
enum {
    CURSOR_NORMAL = IDC_CAPTURE_CURSOR_NORMAL,
    CURSOR_NWSE = IDC_CAPTURE_CURSOR_NWSE,
    CURSOR_NESW = IDC_CAPTURE_CURSOR_NESW,
    CURSOR_NS = IDC_CAPTURE_CURSOR_NS,
    CURSOR_WE = IDC_CAPTURE_CURSOR_WE,
    CURSOR_MOVE = IDC_CAPTURE_CURSOR_MOVE,
    CURSOR_DRAW = IDC_CAPTURE_CURSOR_DRAW
};

struct CaptureButton {
    UINT id;
    const wchar_t* normal;
    const wchar_t* hover;
    const wchar_t* down;
    const wchar_t* tip;
};

// In creation order; the colour buttons follow, made from their index.
const CaptureButton kButtons[] = {
    {IDC_CAPTURE_RECTANGLE, L"CatchScreen\\rectangular.bmp", L"CatchScreen\\rectangular_hover.bmp",
     L"CatchScreen\\rectangular_click.bmp", L"添加矩形"},
    {IDC_CAPTURE_ELLIPSE, L"CatchScreen\\circle.bmp", L"CatchScreen\\circle_hover.bmp",
     L"CatchScreen\\circle_click.bmp", L"添加椭圆"},
    {IDC_CAPTURE_LINE, L"CatchScreen\\LineBtn_Normal.bmp", L"CatchScreen\\LineBtn_Hover.bmp",
     L"CatchScreen\\LineBtn_Down.bmp", L"添加直线"},
    {IDC_CAPTURE_PEN, L"CatchScreen\\brush.bmp", L"CatchScreen\\brush_hover.bmp", L"CatchScreen\\brush_click.bmp",
     L"画笔"},
    {IDC_CAPTURE_SAVE, L"CatchScreen\\save.bmp", L"CatchScreen\\save_hover.bmp", L"CatchScreen\\save_click.bmp",
     L"保存"},
    {IDC_CAPTURE_FINISH, L"CatchScreen\\complete.bmp", L"CatchScreen\\complete_hover.bmp",
     L"CatchScreen\\complete_click.bmp", L"完成截图"},
    {IDCANCEL, L"CatchScreen\\call off.bmp", L"CatchScreen\\call off_hover.bmp", L"CatchScreen\\call off_click.bmp",
     L"退出截图"},
    {IDC_CAPTURE_WIDTH_1, L"CatchScreen\\ColorBtn\\brush1.bmp", L"CatchScreen\\ColorBtn\\brush1_hover.bmp",
     L"CatchScreen\\ColorBtn\\brush1_click.bmp", NULL},
    {IDC_CAPTURE_WIDTH_2, L"CatchScreen\\ColorBtn\\brush2.bmp", L"CatchScreen\\ColorBtn\\brush2_hover.bmp",
     L"CatchScreen\\ColorBtn\\brush2_click.bmp", NULL},
    {IDC_CAPTURE_WIDTH_5, L"CatchScreen\\ColorBtn\\brush3.bmp", L"CatchScreen\\ColorBtn\\brush3_hover.bmp",
     L"CatchScreen\\ColorBtn\\brush3_click.bmp", NULL},
};
const int kToolButtons = 7;  // m_buttons[0..6]: the tool bar
const int kWidthButtons = 3; // m_buttons[7..9]: widths; 10..25 colours
const int kColours = 16;

struct CaptureColour {
    COLORREF colour;
    int column, row;
};
const CaptureColour kColourTable[kColours] = {
    {0x000000, 0, 0}, {0x808080, 1, 0}, {0xFFFFFF, 0, 1}, {0xC0C0C0, 1, 1}, {0x000080, 2, 0}, {0x0000FF, 2, 1},
    {0x008080, 3, 0}, {0x00FFFF, 3, 1}, {0x008000, 4, 0}, {0x00FF00, 4, 1}, {0x800000, 5, 0}, {0xFF0000, 5, 1},
    {0x800080, 6, 0}, {0xFF00FF, 6, 1}, {0x808000, 7, 0}, {0xFFFF00, 7, 1},
};

// These are the pen widths in pixels, in the order of the three width buttons in kButtons.
const int kWidths[kWidthButtons] = {1, 2, 5};

void SetButtonRect(CWnd& button, int x, int y, int w, int h) { button.MoveWindow(x, y, w, h, TRUE); }

// The frames are the static controls from the dialog template, found by their id.
void SetFrameRect(HWND dialog, UINT id, int x, int y, int w, int h) { ::MoveWindow(::GetDlgItem(dialog, id), x, y, w, h, TRUE); }

// Copies a whole bitmap into dc at (x, y).
void BlitBitmap(HDC dc, int x, int y, int w, int h, HBITMAP bitmap)
{
    HDC source = ::CreateCompatibleDC(dc);
    if (source == NULL)
        return;
    HGDIOBJ old = ::SelectObject(source, bitmap);
    ::BitBlt(dc, x, y, w, h, source, 0, 0, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

} // namespace

// An index outside 0..15 gives black.
COLORREF CaptureColourOf(int index) { return index >= 0 && index < kColours ? kColourTable[index].colour : 0; }

// ON_COMMAND_RANGE covers every id between its bounds. OnColour and OnWidth therefore drop ids
// that are not a multiple of 100 above their base.
BEGIN_MESSAGE_MAP(CCaptureDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_QUERYDRAGICON()
    ON_WM_RBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_DESTROY()
    ON_COMMAND_RANGE(IDC_CAPTURE_PEN, IDC_CAPTURE_PEN, OnTool)
    ON_COMMAND_RANGE(IDC_CAPTURE_RECTANGLE, IDC_CAPTURE_ELLIPSE, OnTool)
    ON_COMMAND_RANGE(IDC_CAPTURE_LINE, IDC_CAPTURE_LINE, OnTool)
    ON_COMMAND(IDC_CAPTURE_SAVE, OnSave)
    ON_COMMAND(IDC_CAPTURE_FINISH, OnFinish)
    ON_COMMAND_RANGE(IDC_CAPTURE_COLOUR_FIRST, IDC_CAPTURE_COLOUR_FIRST + 100 * (kColours - 1), OnColour)
    ON_COMMAND_RANGE(IDC_CAPTURE_WIDTH_1, IDC_CAPTURE_WIDTH_5, OnWidth)
END_MESSAGE_MAP()

DLGTEMPLATE* CCaptureDlg::Template()
{
    // A visible pop-up without caption holding the three frames; the dialog
    // sizes itself to the screen when it opens.
    static CDialogTemplate* t = NULL;
    // The template is built once and kept for the program's life. Every later dialog reuses it.
    if (t == NULL) {
        t = new CDialogTemplate(L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, L"宋体", 9);
        t->AddControl(L"STATIC", L"", IDC_CAPTURE_COLOUR_PREVIEW, WS_CHILD, 0, 0, 1, 1);
        t->AddControl(L"STATIC", L"", IDC_CAPTURE_TOOLBAR_FRAME, WS_CHILD, 0, 0, 1, 1);
        t->AddControl(L"STATIC", L"", IDC_CAPTURE_COLOURBAR_FRAME, WS_CHILD, 0, 0, 1, 1);
    }
    return (DLGTEMPLATE*)t->Get();
}

// InitModalIndirect makes DoModal run from the in-memory template rather than a resource.
CCaptureDlg::CCaptureDlg(CWnd* parent) { InitModalIndirect(Template(), parent); }

CCaptureDlg::~CCaptureDlg()
{
    if (m_toolBarBack != NULL)
        DeleteObject(m_toolBarBack);
    if (m_colourBarBack != NULL)
        DeleteObject(m_colourBarBack);
}

INT_PTR CCaptureDlg::DoModal()
{
    RECT seen = CapturePrimaryMonitorRect();
    SIZE seenSize = {seen.right - seen.left, seen.bottom - seen.top};
    // The DPI is derived from the monitor size as this process sees it and the display mode's
    // size. Both are measured before the window exists.
    int dpi = CaptureMonitorDpi(seenSize, CapturePrimaryModeSize());
    // The window made now stays DPI aware for its life, and so do its
    // measures, its grab and what is drawn on it: all in physical pixels.
    CaptureDpiAwareness aware;
    RECT screen = CaptureScreenRect(seen, dpi, aware.Aware());
    m_screen.cx = screen.right - screen.left;
    m_screen.cy = screen.bottom - screen.top;
    // aware is a local, so the DPI awareness it sets lasts for the whole modal loop and ends when
    // DoModal returns.
    return CDialog::DoModal();
}

BOOL CCaptureDlg::OnInitDialog()
{
    Gdiplus::GdiplusStartupInput input;
    // GDI+ is needed for DimCanvas's translucent fill. OnDestroy shuts it down with this token.
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, NULL);

    // m_screen was measured by DoModal, in the pixels the grab below takes.
    ::SetWindowPos(m_hWnd, NULL, 0, 0, m_screen.cx + 20, m_screen.cy + 20, SWP_NOZORDER | SWP_NOACTIVATE);
    // The flag is cleared on open, so a capture that is cancelled or fails reports no picture.
    // Only OnFinish sets it.
    if (g_clientContext != NULL)
        g_clientContext->captureTaken = false;

    m_cursor = Cursor(CURSOR_NORMAL);
    // The close is posted rather than done directly, so OnInitDialog returns before the dialog
    // ends.
    if (!GrabScreen()) {
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    if (!CreateBars()) {
        ::MessageBoxW(m_hWnd, L"", L"", MB_OK);
        PostQuitMessage(0);
    }
    return TRUE;
}

// The desktop is copied twice. m_clean stays as grabbed, while m_canvas is dimmed, framed and
// drawn on, and is what the window shows. The canvas is rebuilt from m_clean when needed.
BOOL CCaptureDlg::GrabScreen()
{
    HWND desktop = ::GetDesktopWindow();
    RECT r;
    ::GetWindowRect(desktop, &r);
    m_desktop.cx = r.right - r.left;
    m_desktop.cy = r.bottom - r.top;
    HDC screen = ::GetDC(desktop);
    if (screen == NULL)
        return FALSE;
    // The && chain stops at the first failure. The old-bitmap members then stay NULL, so OnDestroy
    // selects nothing back.
    BOOL ok = m_cleanDC.CreateCompatibleDC(screen) && m_canvasDC.CreateCompatibleDC(screen) &&
              m_clean.CreateCompatibleBitmap(screen, m_desktop.cx, m_desktop.cy) &&
              m_canvas.CreateCompatibleBitmap(screen, m_desktop.cx, m_desktop.cy);
    if (ok) {
        // The original bitmaps are kept so OnDestroy can select them back into the DCs.
        m_oldClean = m_cleanDC.SelectObject(&m_clean);
        m_oldCanvas = m_canvasDC.SelectObject(&m_canvas);
        ::BitBlt(m_cleanDC, 0, 0, m_desktop.cx, m_desktop.cy, screen, 0, 0, SRCCOPY);
        ::BitBlt(m_canvasDC, 0, 0, m_desktop.cx, m_desktop.cy, screen, 0, 0, SRCCOPY);
    }
    ::ReleaseDC(desktop, screen);
    return ok;
}

BOOL CCaptureDlg::CreateBars()
{
    // LoadImageW returns NULL for a missing file. The buttons are still created, but CreateBars
    // then reports failure.
    m_toolBarBack = (HBITMAP)LoadImageW(NULL, SkinFilePath(L"CatchScreen\\bg.bmp"), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    m_colourBarBack =
        (HBITMAP)LoadImageW(NULL, SkinFilePath(L"CatchScreen\\ColorBtn\\bg1.bmp"), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    m_tip.Create(this);
    CRect none(0, 0, 1, 1);
    // There are 26 buttons: 7 tools, 3 widths and 16 colours, in that order in m_buttons.
    for (int i = 0; i < 26; i++) {
        CString normal, hover, down;
        const wchar_t* tip = NULL;
        UINT id;
        if (i < kToolButtons + kWidthButtons) {
            id = kButtons[i].id;
            normal = SkinFilePath(kButtons[i].normal);
            hover = SkinFilePath(kButtons[i].hover);
            down = SkinFilePath(kButtons[i].down);
            tip = kButtons[i].tip;
        } else {
            // Colour c has the id IDC_CAPTURE_COLOUR_FIRST + 100 * c and the images color(c+1).
            // Colour buttons get no down image and no tip.
            int c = i - kToolButtons - kWidthButtons;
            id = IDC_CAPTURE_COLOUR_FIRST + 100 * c;
            CString name;
            name.Format(L"CatchScreen\\ColorBtn\\color%d", c + 1);
            normal = SkinFilePath(name + L".bmp");
            hover = SkinFilePath(name + L"_hover.bmp");
        }
        m_buttons[i].Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, none, this, id);
        m_buttons[i].SetImages(normal, hover, down.IsEmpty() ? NULL : (LPCWSTR)down, NULL);
        if (tip != NULL)
            m_tip.AddTool(&m_buttons[i], tip);
    }
    // Every bar stays hidden until a selection is released.
    HideBars();
    return m_toolBarBack != NULL && m_colourBarBack != NULL;
}

BOOL CCaptureDlg::PreTranslateMessage(MSG* msg)
{
    // Mouse messages are relayed to the tooltip control so it can show tips over the buttons.
    if (m_tip.m_hWnd != NULL && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
        m_tip.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

HCURSOR CCaptureDlg::Cursor(UINT id)
{
    HCURSOR own = LoadCursorW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(id));
    if (own != NULL)
        return own;
    // A program built without the client's resources uses the system's shapes.
    LPCWSTR system = IDC_ARROW;
    switch (id) {
    case CURSOR_NWSE: system = IDC_SIZENWSE; break;
    case CURSOR_NESW: system = IDC_SIZENESW; break;
    case CURSOR_NS: system = IDC_SIZENS; break;
    case CURSOR_WE: system = IDC_SIZEWE; break;
    case CURSOR_MOVE: system = IDC_SIZEALL; break;
    case CURSOR_DRAW: system = IDC_CROSS; break;
    default: break;
    }
    return LoadCursorW(NULL, system);
}

HCURSOR CCaptureDlg::CursorForHit(int hit)
{
    switch (hit) {
    case CAPTURE_HIT_TOPLEFT:
    case CAPTURE_HIT_BOTTOMRIGHT: return Cursor(CURSOR_NWSE);
    case CAPTURE_HIT_TOPRIGHT:
    case CAPTURE_HIT_BOTTOMLEFT: return Cursor(CURSOR_NESW);
    case CAPTURE_HIT_TOP:
    case CAPTURE_HIT_BOTTOM: return Cursor(CURSOR_NS);
    case CAPTURE_HIT_LEFT:
    case CAPTURE_HIT_RIGHT: return Cursor(CURSOR_WE);
    // Inside the selection the cursor shows drawing while a tool is active, and moving otherwise.
    case CAPTURE_HIT_INSIDE: return Cursor(m_annotating ? CURSOR_DRAW : CURSOR_MOVE);
    default: return Cursor(CURSOR_NORMAL);
    }
}

// Each call darkens the canvas further. That is why callers first restore the canvas from m_clean,
// and OnPaint dims only on its first paint.
void CCaptureDlg::DimCanvas()
{
    Gdiplus::Graphics graphics(m_canvasDC.GetSafeHdc());
    Gdiplus::SolidBrush black(Gdiplus::Color(kDimAlpha, 0, 0, 0));
    graphics.FillRectangle(&black, 0, 0, m_desktop.cx, m_desktop.cy);
}

void CCaptureDlg::CopyCanvasToWindow(const RECT* area)
{
    HDC dc = ::GetDC(m_hWnd);
    if (dc == NULL)
        return;
    if (area == NULL)
        ::BitBlt(dc, 0, 0, m_desktop.cx, m_desktop.cy, m_canvasDC, 0, 0, SRCCOPY);
    else
        ::BitBlt(dc, area->left, area->top, area->right - area->left, area->bottom - area->top, m_canvasDC, area->left,
                 area->top, SRCCOPY);
    ::ReleaseDC(m_hWnd, dc);
}

void CCaptureDlg::OnPaint()
{
    CPaintDC dc(this);
    // The canvas is dimmed only on the first paint. Later paints just copy it. Mouse presses are
    // ignored until this first paint has happened.
    if (!m_painted.load())
        DimCanvas();
    ::BitBlt(dc, 0, 0, m_desktop.cx, m_desktop.cy, m_canvasDC, 0, 0, SRCCOPY);
    m_painted = true;
}

void CCaptureDlg::DrawSelectionFrame()
{
    const RECT& s = m_selection;
    // RestoreDC undoes the clip, pen, brush, font and text settings. It runs before the local pen
    // is destroyed, so that pen is no longer selected when it goes.
    int saved = m_canvasDC.SaveDC();
    // The frame and its handles stay outside the selection, which is captured as it was.
    m_canvasDC.ExcludeClipRect(s.left, s.top, s.right, s.bottom);
    CPen pen;
    pen.CreatePen(PS_DASH, 2, kFrameColour);
    m_canvasDC.SelectObject(&pen);
    m_canvasDC.SelectStockObject(NULL_BRUSH);
    // The outline lies one pixel outside the selection, and the clip keeps the dashed pen's width
    // out of the selection.
    m_canvasDC.Rectangle(s.left - 1, s.top - 1, s.right + 1, s.bottom + 1);
    // The handles sit at the four corners and four edge midpoints. For example, left 100 and right
    // 200 give midX = 150 - 2 = 148.
    LONG midX = (s.left + s.right) / 2 - kHandle / 2, midY = (s.top + s.bottom) / 2 - kHandle / 2;
    const POINT handles[8] = {{s.left - kHandle, s.top - kHandle}, {s.right, s.top - kHandle},
                              {s.left - kHandle, s.bottom},       {s.right, s.bottom},
                              {midX, s.top - kHandle},            {midX, s.bottom},
                              {s.left - kHandle, midY},           {s.right, midY}};
    for (int i = 0; i < 8; i++)
        m_canvasDC.FillSolidRect(handles[i].x, handles[i].y, kHandle, kHandle, kFrameColour);

    CString label;
    label.Format(L"区域大小：%d × %d", (int)(s.right - s.left), (int)(s.bottom - s.top));
    POINT at = CaptureSizeLabelPoint(s, m_screen);
    m_canvasDC.SetBkMode(TRANSPARENT);
    m_canvasDC.SetTextColor(RGB(255, 255, 255));
    m_canvasDC.SelectObject((HFONT)SendMessage(WM_GETFONT));
    m_canvasDC.TextOut(at.x, at.y, label);
    m_canvasDC.RestoreDC(saved);
}

// This rebuilds the whole canvas from m_clean: it dims it, copies the undimmed selection back in,
// and draws the frame. Anything drawn on the canvas before is lost.
void CCaptureDlg::RedrawSelection()
{
    ::BitBlt(m_canvasDC, 0, 0, m_desktop.cx, m_desktop.cy, m_cleanDC, 0, 0, SRCCOPY);
    DimCanvas();
    const RECT& s = m_selection;
    ::BitBlt(m_canvasDC, s.left, s.top, s.right - s.left, s.bottom - s.top, m_cleanDC, s.left, s.top, SRCCOPY);
    DrawSelectionFrame();
    CopyCanvasToWindow(NULL);
}

void CCaptureDlg::HideBars()
{
    for (int i = 0; i < 26; i++)
        m_buttons[i].ShowWindow(SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CAPTURE_TOOLBAR_FRAME), SW_HIDE);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_CAPTURE_COLOURBAR_FRAME), SW_HIDE);
}

void CCaptureDlg::LayoutBars()
{
    // The bar origin is stored so that PaintColourPreview and ShowColourBar use the same position.
    CaptureBarLayout bars = CaptureLayoutBars(m_selection, m_screen);
    m_barLeft = bars.left;
    m_barTop = bars.top;
    m_colourOffset = bars.colourOffset;
    int left = m_barLeft, top = m_barTop, colourTop = m_barTop + m_colourOffset;

    SetFrameRect(m_hWnd, IDC_CAPTURE_TOOLBAR_FRAME, left, top, 242, 26);
    // The toolbar background is painted into the canvas, not onto a control, and then copied to
    // the window.
    BlitBitmap(m_canvasDC, left, top, 242, 26, m_toolBarBack);
    // Buttons 0..4 (rectangle, ellipse, line, pen, save) are 25 pixels apart. Finish and cancel
    // are 48 pixels wide.
    for (int n = 0; n < 5; n++)
        SetButtonRect(m_buttons[n], left + 5 + 25 * n, top + 3, 25, 20);
    SetButtonRect(m_buttons[5], left + 140, top + 3, 48, 20);
    SetButtonRect(m_buttons[6], left + 188, top + 3, 48, 20);

    SetFrameRect(m_hWnd, IDC_CAPTURE_COLOURBAR_FRAME, left, colourTop, 248, 37);
    for (int n = 0; n < kWidthButtons; n++)
        SetButtonRect(m_buttons[kToolButtons + n], left + 5 + 25 * n, colourTop + 6, 24, 24);
    SetFrameRect(m_hWnd, IDC_CAPTURE_COLOUR_PREVIEW, left + 93, colourTop + 7, 26, 24);
    for (int c = 0; c < kColours; c++)
        SetButtonRect(m_buttons[kToolButtons + kWidthButtons + c], left + 125 + 15 * kColourTable[c].column,
                      colourTop + 3 + 16 * kColourTable[c].row, 15, 15);

    // Only the tool bar is shown here. The width and colour buttons appear when a tool is picked.
    for (int n = 0; n < kToolButtons; n++)
        m_buttons[n].ShowWindow(SW_SHOW);
    CRect bar(left, top, left + 242, top + 26);
    CopyCanvasToWindow(&bar);
    InvalidateRect(&m_selection, TRUE);
}

void CCaptureDlg::PaintColourPreview()
{
    int x = m_barLeft + 93, y = m_barTop + m_colourOffset + 7;
    // The fill leaves a one-pixel border inside the 26 x 24 preview frame.
    m_canvasDC.FillSolidRect(x + 1, y + 1, 24, 22, m_penColour);
    CRect area(x, y, x + 26, y + 24);
    CopyCanvasToWindow(&area);
}

void CCaptureDlg::ShowColourBar()
{
    int top = m_barTop + m_colourOffset;
    BlitBitmap(m_canvasDC, m_barLeft, top, 248, 37, m_colourBarBack);
    CRect bar(m_barLeft, top, m_barLeft + 248, top + 37);
    CopyCanvasToWindow(&bar);
    PaintColourPreview();
    // Buttons 7..25 are invalidated so they repaint over the background just blitted beneath them.
    for (int i = kToolButtons; i < 26; i++) {
        m_buttons[i].ShowWindow(SW_SHOW);
        m_buttons[i].Invalidate();
    }
}

void CCaptureDlg::OnTool(UINT id)
{
    ShowColourBar();
    if (!m_annotating)
        Invalidate(TRUE);
    switch (id) {
    case IDC_CAPTURE_RECTANGLE: m_toolKind = CAPTURE_TOOL_RECTANGLE; break;
    case IDC_CAPTURE_ELLIPSE: m_toolKind = CAPTURE_TOOL_ELLIPSE; break;
    case IDC_CAPTURE_PEN: m_toolKind = CAPTURE_TOOL_PEN; break;
    // Any other id in the tool ranges, IDC_CAPTURE_LINE included, selects the line tool.
    default: m_toolKind = CAPTURE_TOOL_LINE; break;
    }
    m_annotating = TRUE;
    // Only the pen draws straight onto the canvas as it moves. The other tools preview on the
    // window until the button is released.
    m_freehand = id == IDC_CAPTURE_PEN;
}

void CCaptureDlg::OnColour(UINT id)
{
    // For example, IDC_CAPTURE_COLOUR_FIRST + 300 gives index 3. Ids in the range that are not a
    // multiple of 100 above the base are ignored.
    int index = (int)(id - IDC_CAPTURE_COLOUR_FIRST) / 100;
    if ((id - IDC_CAPTURE_COLOUR_FIRST) % 100 != 0 || index >= kColours)
        return;
    m_penColour = kColourTable[index].colour;
    PaintColourPreview();
}

void CCaptureDlg::OnWidth(UINT id)
{
    int index = (int)(id - IDC_CAPTURE_WIDTH_1) / 100;
    if ((id - IDC_CAPTURE_WIDTH_1) % 100 != 0 || index >= kWidthButtons)
        return;
    // The width changes whether this press checks or unchecks the button.
    m_penWidth = kWidths[index];
    CSkinBtn& pressed = m_buttons[kToolButtons + index];
    // All three width buttons are cleared, then the pressed one is flipped from its previous
    // state. Pressing the checked one therefore leaves none checked.
    BOOL wasDown = pressed.m_checked;
    for (int n = 0; n < kWidthButtons; n++)
        m_buttons[kToolButtons + n].m_checked = 0;
    pressed.m_checked = wasDown ? 0 : 1;
    for (int n = 0; n < kWidthButtons; n++)
        m_buttons[kToolButtons + n].Invalidate();
}

BOOL CCaptureDlg::IsWidthButtonPressed(UINT id)
{
    int index = (int)(id - IDC_CAPTURE_WIDTH_1) / 100;
    return index >= 0 && index < kWidthButtons && m_buttons[kToolButtons + index].m_checked;
}

void CCaptureDlg::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    // Presses before the first paint are ignored, because the canvas is not yet dimmed or shown.
    if (!m_painted.load())
        return;
    if (m_annotating) {
        if (!m_selection.PtInRect(point))
            return;
        // The mouse is captured so the release arrives even if the pointer leaves the window.
        // OnLButtonUp releases it.
        SetCapture();
        m_shapeStart = m_shapeCurrent = point;
        m_pressedInSelection = TRUE;
        return;
    }
    if (m_buttonHeld)
        return;
    m_press = m_last = point;
    m_buttonHeld = TRUE;
    // A press that misses the selection clears it. CaptureDragSelection then works from the hit
    // kind stored here.
    m_selectState = CaptureHitTest(m_selection, point);
    if (m_selectState == CAPTURE_HIT_NONE)
        ::SetRectEmpty(&m_selection);
    // The bars stay hidden while dragging. A release with a large enough selection lays them out
    // again.
    for (int n = 0; n < 26; n++)
        m_buttons[n].ShowWindow(SW_HIDE);
}

void CCaptureDlg::OnMouseMove(UINT flags, CPoint point)
{
    if (m_annotating) {
        m_cursor = CursorForHit(m_selection.PtInRect(point) ? CAPTURE_HIT_INSIDE : CAPTURE_HIT_NONE);
        // Drawing happens only while the press that started inside the selection is held and the
        // pointer stays inside it.
        if (!m_pressedInSelection || !(flags & MK_LBUTTON) || !m_selection.PtInRect(point))
            return;
        CPen pen;
        pen.CreatePen(m_penStyle, m_penWidth, m_penColour);
        // Each move adds a segment from the previous point to the canvas and shows only the
        // selection area.
        if (m_freehand) {
            HGDIOBJ oldPen = ::SelectObject(m_canvasDC, pen);
            HGDIOBJ oldBrush = ::SelectObject(m_canvasDC, GetStockObject(NULL_BRUSH));
            m_canvasDC.MoveTo(m_shapeCurrent.x, m_shapeCurrent.y);
            m_canvasDC.LineTo(point.x, point.y);
            ::SelectObject(m_canvasDC, oldBrush);
            ::SelectObject(m_canvasDC, oldPen);
            m_shapeCurrent = point;
            CopyCanvasToWindow(&m_selection);
            return;
        }
        // The previous preview is erased by copying the canvas over its rectangle, inflated by the
        // pen width so thick strokes are covered. The new preview goes only to the window, leaving
        // the canvas untouched until release.
        RECT previous = CaptureNormalRect(m_shapeStart, m_shapeCurrent);
        InflateRect(&previous, m_penWidth, m_penWidth);
        CopyCanvasToWindow(&previous);
        HDC dc = ::GetDC(m_hWnd);
        if (dc == NULL)
            return;
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, GetStockObject(NULL_BRUSH));
        DrawShape(dc, m_shapeStart, point, (flags & MK_SHIFT) != 0);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::ReleaseDC(m_hWnd, dc);
        m_shapeCurrent = point;
        return;
    }
    if (m_buttonHeld && (flags & MK_LBUTTON)) {
        POINT press = m_press;
        // m_press is passed through a local so the helper can change it; m_last is the previous
        // move's point.
        CaptureDragSelection(&m_selectState, &m_selection, &press, m_last, point, m_screen);
        m_press = press;
        RedrawSelection();
        m_last = point;
        return;
    }
    // With no button held, the cursor follows whatever part of the selection the pointer is over.
    m_cursor = m_selection.IsRectEmpty() ? Cursor(CURSOR_NORMAL) : CursorForHit(CaptureHitTest(m_selection, point));
}

void CCaptureDlg::DrawShape(HDC dc, POINT start, POINT end, BOOL square)
{
    // Lines ignore the Shift constraint.
    if (m_toolKind == CAPTURE_TOOL_LINE) {
        MoveToEx(dc, start.x, start.y, NULL);
        LineTo(dc, end.x, end.y);
        return;
    }
    POINT corner = CaptureConstrainShape(start, end, square);
    // Normalising the rectangle lets a shape be dragged in any direction.
    RECT r = CaptureNormalRect(start, corner);
    if (m_toolKind == CAPTURE_TOOL_RECTANGLE)
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    else if (m_toolKind == CAPTURE_TOOL_ELLIPSE)
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
}

void CCaptureDlg::Fail(const wchar_t* text)
{
    ::MessageBoxW(m_hWnd, text, L"", MB_OK);
    EndDialog(IDCANCEL);
}

void CCaptureDlg::OnLButtonUp(UINT flags, CPoint point)
{
    (void)point;
    if (m_annotating) {
        if (!m_pressedInSelection)
            return;
        m_pressedInSelection = FALSE;
        ReleaseCapture();
        // A pen stroke is already on the canvas, so there is nothing to commit here.
        if (m_freehand)
            return;
        CPen pen;
        if (!pen.CreatePen(m_penStyle, m_penWidth, m_penColour)) {
            Fail(L"创建历史画笔出错！");
            return;
        }
        HGDIOBJ oldPen = ::SelectObject(m_canvasDC, pen);
        HGDIOBJ oldBrush = ::SelectObject(m_canvasDC, GetStockObject(NULL_BRUSH));
        // SelectObject returns NULL when selection fails.
        if (oldPen == NULL || oldBrush == NULL) {
            Fail(oldPen == NULL ? L"创建历史画笔出错！" : L"创建历史画刷出错！");
            return;
        }
        // The shape is committed from the last moved point, not the release point, using the Shift
        // state at release.
        DrawShape(m_canvasDC, m_shapeStart, m_shapeCurrent, (flags & MK_SHIFT) != 0);
        ::SelectObject(m_canvasDC, oldBrush);
        ::SelectObject(m_canvasDC, oldPen);
        CopyCanvasToWindow(&m_selection);
        return;
    }
    if (!m_buttonHeld)
        return;
    m_buttonHeld = FALSE;
    // A selection counts when it is wider or taller than one pixel. A plain click leaves the state
    // at none.
    if (m_selection.Width() > 1 || m_selection.Height() > 1) {
        LayoutBars();
        m_cursor = Cursor(CURSOR_MOVE);
        m_selectState = CAPTURE_HIT_INSIDE;
    } else {
        m_selectState = CAPTURE_HIT_NONE;
    }
}

BOOL CCaptureDlg::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd; (void)hitTest; (void)message;
    ::SetCursor(m_cursor);
    // Returning TRUE stops default handling, so m_cursor is the shape that stays shown.
    return TRUE;
}

void CCaptureDlg::OnRButtonUp(UINT flags, CPoint point)
{
    (void)flags; (void)point;
    // A right click with nothing selected leaves the capture. With a selection, it goes back to
    // the state before anything was selected.
    if (m_selection.Width() <= 0 || m_selection.Height() <= 0) {
        if (g_clientContext != NULL)
            g_clientContext->captureTaken = false;
        EndDialog(IDCANCEL);
        return;
    }
    m_selectState = CAPTURE_HIT_NONE;
    ::SetRectEmpty(&m_selection);
    m_annotating = FALSE;
    m_freehand = FALSE;
    m_penStyle = PS_SOLID;
    m_shapeStart = m_shapeCurrent = CPoint(0, 0);
    m_pressedInSelection = FALSE;
    HideBars();
    ::BitBlt(m_canvasDC, 0, 0, m_desktop.cx, m_desktop.cy, m_cleanDC, 0, 0, SRCCOPY);
    DimCanvas();
    CopyCanvasToWindow(NULL);
    m_cursor = Cursor(CURSOR_NORMAL);
}

// The copy comes from the canvas, so it includes the annotations; the frame is kept outside the
// selection by its clip. out is deselected before returning, as WriteBitmapFile requires.
BOOL CCaptureDlg::SelectionBitmap(CBitmap* out)
{
    const RECT& s = m_selection;
    CDC target;
    if (!target.CreateCompatibleDC(m_canvasDC) ||
        !out->CreateCompatibleBitmap(m_canvasDC, s.right - s.left, s.bottom - s.top))
        return FALSE;
    HBITMAP old = target.SelectObject(out);
    ::BitBlt(target, 0, 0, s.right - s.left, s.bottom - s.top, m_canvasDC, s.left, s.top, SRCCOPY);
    target.SelectObject(old);
    return TRUE;
}

void CCaptureDlg::OnFinish()
{
    // Nothing selected: nothing to hand to the chat.
    if (m_selection.IsRectEmpty())
        return;
    CBitmap picture;
    // The && stops early: if the copy fails, no file is written.
    BOOL written = SelectionBitmap(&picture) && WriteBitmapFile(picture, CaptureFilePath());
    // Only a written file is reported; otherwise the chat would insert a stale or missing picture.
    if (g_clientContext != NULL)
        g_clientContext->captureTaken = written ? true : false;
    EndDialog(IDOK);
}

void CCaptureDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    (void)flags; (void)point;
    // A double click finishes just like the finish button.
    OnFinish();
}

void CCaptureDlg::OnSave()
{
    if (m_selection.IsRectEmpty())
        return;
    CBitmap picture;
    if (!SelectionBitmap(&picture))
        return;
    wchar_t name[MAX_PATH] = L"";
    OPENFILENAMEW ofn;
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hWnd;
    ofn.lpstrFilter = L"BMP (*.bmp)\0*.bmp\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    // If the dialog is cancelled, the window is repainted and capture goes on.
    if (!GetSaveFileNameW(&ofn)) {
        Invalidate(TRUE);
        return;
    }
    wchar_t* path = CaptureSavePath(name);
    if (path != NULL)
        WriteBitmapFile(picture, path);
    // The path from CaptureSavePath is released with free; a NULL path writes nothing.
    free(path);
    EndDialog(IDOK);
}

void CCaptureDlg::OnDestroy()
{
    // The original bitmaps go back into the DCs before the DC and bitmap members are destroyed.
    if (m_oldClean != NULL)
        m_cleanDC.SelectObject(m_oldClean);
    if (m_oldCanvas != NULL)
        m_canvasDC.SelectObject(m_oldCanvas);
    m_oldClean = m_oldCanvas = NULL;
    if (m_gdiplusToken != 0)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    CDialog::OnDestroy();
}

// The result is empty when the skin folder cannot be found; the folder string is released with
// free.
CString CaptureFilePath()
{
    CString path;
    wchar_t* folder = GetSkinPath(L"CatchScreen");
    if (folder != NULL)
        path.Format(L"%s\\Capture.bmp", folder);
    free(folder);
    return path;
}
