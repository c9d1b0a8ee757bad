/*
 * skin_dlg_bench - repaint time of a skinned dialog of 1000 x 700 with 60
 * elements (WM_PAINT through RedrawWindow + UpdateWindow), beside a plain
 * window of the same size that paints with one FillRect into a memory DC and
 * one BitBlt, measured in the same run. Not a test: prints one figure a line.
 */
#include <cstdio>

#include "classlib/classlib.h"
#include "engine/client_context.h"
#include "foundation/precise_clock.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_frame.h"

namespace {

// kRounds counts only the timed repaints; MsPerRepaint runs ten untimed ones before them.
const int kWidth = 1000, kHeight = 700, kRounds = 200;

// The baseline: FillRect into a memory DC of the client size, one BitBlt.
class PlainWindow : public CWnd {
protected:
    // Builds and frees a memory DC and bitmap on every paint, as any double-buffered paint does,
    // so the baseline pays that cost too.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Claiming the erase keeps the default handler from filling the window before WM_PAINT, so
        // each repaint is exactly one FillRect and one BitBlt.
        if (message == WM_ERASEBKGND)
            return 1;
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        HDC memory = ::CreateCompatibleDC(dc);
        // The bitmap is made compatible with the window DC rather than the memory DC, since a new
        // memory DC holds a 1 x 1 monochrome bitmap.
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        HBRUSH brush = ::CreateSolidBrush(SKIN_DEFAULT_COLOR);
        ::FillRect(memory, &client, brush);
        ::DeleteObject(brush);
        ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};

// A plain window that carries the skin as a member; the skin is attached only after the window
// exists.
class SkinnedWindow : public CWnd {
public:
    CSkinDlg skin;
};

// Both windows get the same size and place and a class with no background brush, so both repaint
// the same area.
BOOL CreatePopup(CWnd* wnd, LPCWSTR title)
{
    return wnd->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), NULL), title,
                         WS_POPUP | WS_VISIBLE, 10, 10, kWidth, kHeight, NULL, NULL);
}

// Sixty elements of every kind, spread over the dialog.
void AddSixtyElements(CSkinDlg& skin)
{
    // The groups add up to sixty: 8 areas, 8 gradients, 8 lines, 10 normal buttons, 10 image
    // buttons, 6 texts, 6 images, 3 text buttons and one check box.
    skin.SetTitle(L"性能测试 repaint");
    for (int i = 0; i < 8; i++)
        skin.AddArea(10 + i * 120, 40, 120 + i * 120, 140, 40, 90);
    for (int i = 0; i < 8; i++)
        skin.AddGradientRect(100 + i, 10 + i * 120, 150, 120 + i * 120, 190, i % 2, 100, 20);
    for (int i = 0; i < 8; i++)
        skin.AddLine(200 + i, 10, 200 + i * 10, -10, 201 + i * 10, 20, TRUE, TRUE, FALSE);
    for (int i = 0; i < 10; i++)
        skin.AddNormalButton(5000 + i, 10 + i * 90, 300, 80, 26, L"ChatDlgSkin\\Emotion.png", 4, 4, L"按钮", 26, 8);
    for (int i = 0; i < 10; i++)
        skin.AddImageButton(5100 + i, 10 + i * 90, 340, 61, 23, L"ChatDlgSkin\\Normal.png", L"ChatDlgSkin\\Hover.png",
                            L"ChatDlgSkin\\Down.png", L"", L"发送", 18, 6);
    for (int i = 0; i < 6; i++)
        skin.AddText(300 + i, L"一行文字 label", 10 + i * 150, 400, 150 + i * 150, 420, L"SimSun", 12, RGB(0, 28, 123),
                     400);
    for (int i = 0; i < 6; i++)
        skin.AddImage(400 + i, L"Face\\000.gif", 10 + i * 40, 440, 0, 0);
    for (int i = 0; i < 3; i++)
        skin.AddTextButton(5200 + i, 10 + i * 100, 500, 90, L"文字按钮", 10, 5, i);
    skin.AddCheckBox(L"记住", 20, 6);
}

// Each round invalidates the whole window and then forces a synchronous WM_PAINT with
// UpdateWindow. GdiFlush makes batched GDI work finish before the clock stops. The result is a
// mean; for example, 400 ms over 200 rounds gives 2.000 ms.
double MsPerRepaint(HWND hWnd)
{
    for (int i = 0; i < 10; i++) {  // warm up
        ::RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE);
        ::UpdateWindow(hWnd);
    }
    double start = SysPreciseMs();
    for (int i = 0; i < kRounds; i++) {
        ::RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE);
        ::UpdateWindow(hWnd);
    }
    ::GdiFlush();
    return (SysPreciseMs() - start) / kRounds;
}

} // namespace

int main()
{
    g_clientContext = new ClientContext();
    SetAppSkinColour(SKIN_DEFAULT_COLOR);
    PlainWindow plain;
    SkinnedWindow skinned;
    if (!CreatePopup(&plain, L"plain") || !CreatePopup(&skinned, L"skinned"))
        return 1;
    // Attach needs the created window, and the elements are added to the skin after it.
    skinned.skin.Attach(&skinned, FALSE, TRUE, TRUE);
    AddSixtyElements(skinned.skin);
    // Both windows are measured in the same run, the plain one first.
    double plainMs = MsPerRepaint(plain.m_hWnd);
    double skinMs = MsPerRepaint(skinned.m_hWnd);
    // Adds the 36 elements of the area, gradient, line, text and image groups to the count of
    // clickable elements.
    printf("skin_elements: %d count\n", (int)skinned.skin.ClickableElements().size() + 8 + 8 + 8 + 6 + 6);
    printf("plain_fill_blit_repaint: %.3f ms\n", plainMs);
    printf("skin_dialog_repaint: %.3f ms\n", skinMs);
    // A plain time of zero prints 0.00 rather than dividing by it.
    printf("skin_vs_plain: %.2f x\n", plainMs > 0 ? skinMs / plainMs : 0.0);
    skinned.DestroyWindow();
    plain.DestroyWindow();
    return 0;
}
