/*
 * controls_gallery - shows every skinned control of the toolkit's button,
 * scroll bar, tab and list family in one window (not shipped). With a file
 * name argument it saves the window's picture there as a BMP once painted
 * and exits; without one it stays open until closed.
 */
#include <cstdio>
#include <string>

#include "classlib/classlib.h"
#include "uikit/skin_btn.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_list_ctrl.h"
#include "uikit/skin_logon_btn.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_scrollbar.h"
#include "uikit/skin_tab.h"
#include "uikit/white_wash.h"

namespace {

// Saves a 24-bit bitmap of dc's rectangle (0, 0, w, h) to path.
bool SaveBmp(HDC dc, int w, int h, const std::wstring& path)
{
    // The DIB section exposes the pixel bits that are later written to the file. Its positive
    // height gives the bottom-up row order a BMP file expects.
    HDC memory = ::CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = NULL;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    // Each BMP row is padded to a multiple of 4 bytes; for w = 61, 183 bytes become 184.
    int row = (w * 3 + 3) & ~3;
    // The file size counts both headers plus every padded row, and the pixel offset points just
    // past the two headers.
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + row * h), 0, 0,
                             sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    // A file that cannot be opened makes the result false, but the GDI objects are still released
    // below.
    FILE* f = _wfopen(path.c_str(), L"wb");
    bool done = f != NULL;
    if (f != NULL) {
        // The writes are not checked; only the open decides the returned value.
        fwrite(&file, sizeof(file), 1, f);
        fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
        fwrite(bits, 1, row * h, f);
        fclose(f);
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    return done;
}

// Draws a button face of w x h (a washed box in colour with a dark rim,
// magenta corners) and saves it in the temp folder under name.
std::wstring MakeFace(const wchar_t* name, int w, int h, COLORREF colour, int from, int to)
{
    // Faces go to the temp folder and replace any earlier file of the same name.
    wchar_t dir[MAX_PATH];
    ::GetTempPathW(MAX_PATH, dir);
    std::wstring path = std::wstring(dir) + name;
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, w, h};
    HBRUSH fill = ::CreateSolidBrush(colour);
    ::FillRect(dc, &all, fill);
    ::DeleteObject(fill);
    // Washing only the inner rectangle leaves the one-pixel edge that the rim frame draws next.
    RECT inner = {1, 1, w - 1, h - 1};
    BlendWhiteGradient(inner, dc, NULL, from, to);
    HBRUSH rim = ::CreateSolidBrush(RGB(20, 70, 110));
    ::FrameRect(dc, &all, rim);
    ::DeleteObject(rim);
    const POINT corners[4] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const POINT& c : corners)
        ::SetPixel(dc, c.x, c.y, RGB(255, 0, 255));
    SaveBmp(dc, w, h, path);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(NULL, screen);
    return path;
}

class GalleryWindow : public CWnd {
public:
    CSkinTab stack, row;
    CSkinBtn buttons[4];
    CSkinLogonBtn remember;
    CSkinScrollBar vbar, hbar;
    CListBox wrapped;
    CSkinListCtrl list;
    CBrush background;

    BOOL Build()
    {
        // The same brush is the window class background, so any area no control covers shows the
        // skin colour.
        background.CreateSolidBrush(GetAppSkinColour());
        if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), background.m_hObject),
                      L"Vantri controls gallery", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20, 760, 520, NULL,
                      NULL))
            return FALSE;
        // Vertical tab strip: four items, item 1 selected, item 2 hovered.
        stack.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 90, 190), this, 10);
        stack.SetItemCount(4);
        // Item rectangles are set by hand in the strip's client coordinates: four 80 x 40 cells
        // stacked, so item 2 spans (0, 80) to (80, 120).
        for (int i = 0; i < 4; i++)
            stack.m_itemRects[i] = CRect(0, i * 40, 80, i * 40 + 40);
        stack.m_selected = 1;
        stack.m_hovered = 2;
        // Horizontal strip.
        row.Create(L"", WS_CHILD | WS_VISIBLE, CRect(100, 10, 420, 40), this, 11);
        // With m_vertical 0 the items sit side by side; four 80-pixel items of height 26 fit the
        // strip's 320 x 30 area.
        row.m_vertical = 0;
        row.SetItemCount(4);
        for (int i = 0; i < 4; i++)
            row.m_itemRects[i] = CRect(i * 80, 0, i * 80 + 80, 26);
        row.m_selected = 0;
        // Buttons: normal, hovered, pressed, disabled looks.
        std::wstring n = MakeFace(L"vt_gallery_n.bmp", 61, 23, GetAppSkinColour(), 60, 30);
        std::wstring h = MakeFace(L"vt_gallery_h.bmp", 61, 23, GetAppSkinColour(), 30, 10);
        std::wstring d = MakeFace(L"vt_gallery_d.bmp", 61, 23, RGB(30, 100, 150), 70, 50);
        std::wstring x = MakeFace(L"vt_gallery_x.bmp", 61, 23, RGB(160, 160, 160), 50, 50);
        const wchar_t* captions[4] = {L"登录", L"设 置", L"取消", L"禁用"};
        for (int i = 0; i < 4; i++) {
            buttons[i].Create(captions[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(100 + i * 70, 60, 161 + i * 70, 83),
                              this, 20 + i);
            buttons[i].SetImages(n.c_str(), h.c_str(), d.c_str(), x.c_str());
            buttons[i].m_captionX = 16;
            buttons[i].m_captionY = 4;
            // m_state is set directly, from 0 to 3, so the four buttons show the four looks at
            // once without any mouse input.
            buttons[i].m_state = i;
        }
        // The fourth button is really disabled as well, not only drawn with the disabled face.
        buttons[3].EnableWindow(FALSE);
        remember.Create(L"记住密码", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(400, 60, 520, 84), this, 30);
        remember.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        remember.m_brush.CreateSolidBrush(GetAppSkinColour());
        remember.SetCheck(BST_CHECKED);
        // Stand-alone bars.
        vbar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(720, 10, 735, 250), this, 40);
        vbar.CreateSkin(GetAppSkinColour());
        // Range 0 to 99, page 20, position 30. The horizontal bar reuses this structure with its
        // position changed to 60.
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 30, 0};
        vbar.SetScrollInfo(&si, TRUE);
        hbar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(430, 260, 735, 275), this, 41);
        hbar.CreateSkin(GetAppSkinColour());
        si.nPos = 60;
        hbar.SetScrollInfo(&si, TRUE);
        // A list box in a scroll frame.
        wrapped.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, CRect(10, 210, 200, 500),
                       this, 50);
        wrapped.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        for (int i = 0; i < 60; i++) {
            CString text;
            text.Format(L"联系人 %d", i);
            wrapped.AddString(text);
        }
        // The scroll frame is allocated here and not deleted by this code; main finds it again
        // through SkinScrollFrameOf.
        AttachSkinScrollBars(&wrapped, new CSkinScrollWnd);
        // The skinned list.
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(210, 100, 710, 250), this, 60);
        list.SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
        list.InsertColumn(0, L"标题", LVCFMT_LEFT, 260);
        list.InsertColumn(1, L"发布人", LVCFMT_LEFT, 120);
        list.InsertColumn(2, L"日期", LVCFMT_LEFT, 100);
        for (int i = 0; i < 30; i++) {
            CString text;
            text.Format(L"公告 %d: 系统维护通知", i);
            list.InsertItem(i, text);
            list.SetItemText(i, 1, L"管理员");
            list.SetItemText(i, 2, L"2026-12-15");
        }
        // Item 2 starts selected, and LVS_SHOWSELALWAYS keeps the selection visible while the list
        // has no focus.
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        return TRUE;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Closing destroys the window and posts quit, which ends the GetMessage loop in main; that
        // loop runs only when no file argument was given.
        if (message == WM_CLOSE) {
            DestroyWindow();
            ::PostQuitMessage(0);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void PumpAll()
{
    MSG msg;
    // Drains every queued message without blocking, so the waiting loop in main can keep polling.
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The common control classes are registered before Build creates the list view and bars.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    wchar_t output[MAX_PATH] = {};
    // The file name is converted from the ANSI code page; without an argument, output stays empty
    // and is never used.
    if (argc > 1)
        ::MultiByteToWideChar(CP_ACP, 0, argv[1], -1, output, MAX_PATH);
    GalleryWindow gallery;
    if (!gallery.Build())
        return 1;
    // Wait until the frame has laid out the wrapped list and everything painted.
    for (int round = 0; round < 200; round++) {
        // Each round repaints everything, then stops once the list box's skin frame shows a
        // vertical bar with a range. At most 200 waits of about 20 ms give up after roughly 4
        // seconds, and the picture is taken anyway.
        PumpAll();
        gallery.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpAll();
        // A NULL frame means the scroll frame is not attached yet, so the loop keeps waiting.
        CSkinScrollWnd* frame = SkinScrollFrameOf(gallery.wrapped.m_hWnd);
        if (frame != NULL && frame->m_vBar.IsWindowVisible() && frame->m_vBar.State().nMax > 0)
            break;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
    }
    // The first three buttons are painted once more directly before the capture; the disabled one
    // is left as its normal paint drew it.
    for (int i = 0; i < 3; i++)
        gallery.buttons[i].DrawButton();
    if (argc > 1) {
        // GetWindowDC covers the whole window. A WS_POPUP window without a border has no
        // non-client part, so 760 x 520 is its full size.
        HDC dc = ::GetWindowDC(gallery.m_hWnd);
        bool saved = SaveBmp(dc, 760, 520, output);
        ::ReleaseDC(gallery.m_hWnd, dc);
        gallery.DestroyWindow();
        // Exit code 0 means the picture was saved, 2 means the save failed, and 1 comes from a
        // failed Build above.
        return saved ? 0 : 2;
    }
    MSG msg;
    while (::GetMessageW(&msg, NULL, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}
