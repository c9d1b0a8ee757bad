/*
 * Supports the skin tests with a popup window that logs application messages, a test folder inside
 * the engine's skin folder, solid and broken picture files written into that folder, and mouse
 * input replayed the way the system delivers it. UseProgramSkinFolder sets up the global client
 * context and the "vt_test" folder, which the writers and SkinFullPath then address by relative
 * name. Each mouse helper first moves the real cursor and asks the window for its hit test, then
 * sends either the client message or the frame message. ClickAt chains move, press and release in
 * that order.
 */
#include "uikit/tests/skin/skin_test_util.h"

#include <cstdio>

#include "engine/client_context.h"

BOOL SkinTestDialog::CreateShown(int x, int y, int width, int height)
{
    if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                  L"skin test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, NULL, NULL))
        return FALSE;
    // UpdateWindow paints at once, so a test can read pixels right after creation.
    UpdateWindow();
    return TRUE;
}

int SkinTestDialog::Count(UINT message, WPARAM wParam, LPARAM lParam) const
{
    int n = 0;
    // Each match adds 1 through the boolean sum. A wParam or lParam of -1 matches any value, so
    // Count(5031) counts every 5031 message, while Count(5031, 2) counts only those whose wParam
    // is 2.
    for (const Sent& s : sent)
        n += s.message == message && (wParam == (WPARAM)-1 || s.wParam == wParam) &&
             (lParam == (LPARAM)-1 || s.lParam == lParam);
    return n;
}

LRESULT SkinTestDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only messages from 5000 up to just below 0xC000, where registered messages begin, are logged
    // and answered with 0. All other messages, registered ones included, go to CWnd's default
    // handling.
    if (message >= 5000 && message < 0xC000) {
        sent.push_back({message, wParam, lParam});
        if (onMessage)
            onMessage(message);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void UseProgramSkinFolder()
{
    // The context is created once and left in place for all later tests.
    if (g_clientContext == NULL)
        g_clientContext = new ClientContext();
    std::wstring folder = SkinFullPath(L"vt_test");
    ::CreateDirectoryW(folder.c_str(), NULL);
}

std::wstring SkinFullPath(const std::wstring& relative)
{
    wchar_t* path = GetSkinPath(relative.c_str());
    // A NULL from GetSkinPath becomes an empty string; the pointer is passed to free either way.
    std::wstring result(path != NULL ? path : L"");
    free(path);
    return result;
}

std::wstring WriteSkinBmp(const wchar_t* name, int width, int height, COLORREF colour)
{
    std::wstring relative = std::wstring(L"vt_test\\") + name;
    std::wstring temp = WriteSolidBmp(name, width, height, colour);
    ::CopyFileW(temp.c_str(), SkinFullPath(relative).c_str(), FALSE);
    return relative;
}

std::wstring WriteSkinJunk(const wchar_t* name)
{
    std::wstring relative = std::wstring(L"vt_test\\") + name;
    FILE* f = _wfopen(SkinFullPath(relative).c_str(), L"wb");
    // If the file cannot be opened, nothing is written, but the relative name is still returned.
    if (f != NULL) {
        fputs("\x89PNG\r\n\x1a\nthis is no picture at all", f);
        fclose(f);
    }
    return relative;
}

namespace {

// The hit test at a client point, then the matching mouse message.
void SendMouse(HWND hWnd, int x, int y, UINT clientMessage, UINT frameMessage, WPARAM keys)
{
    POINT screen = {x, y};
    ::ClientToScreen(hWnd, &screen);
    ::SetCursorPos(screen.x, screen.y);
    // WM_NCHITTEST takes screen coordinates, while the client message below takes client
    // coordinates.
    LRESULT hit = ::SendMessageW(hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    // While this window holds the capture, it gets the client message whatever the hit test says.
    // MouseDown passes no frame message, so a press outside the client area sends nothing.
    if (hit == HTCLIENT || ::GetCapture() == hWnd)
        ::SendMessageW(hWnd, clientMessage, keys, MAKELPARAM(x, y));
    else if (frameMessage != 0)
        ::SendMessageW(hWnd, frameMessage, hit, MAKELPARAM(screen.x, screen.y));
}

} // namespace

void MouseMoveTo(HWND hWnd, int x, int y)
{
    SendMouse(hWnd, x, y, WM_MOUSEMOVE, WM_NCMOUSEMOVE, 0);
}

void MouseDown(HWND hWnd, int x, int y)
{
    SendMouse(hWnd, x, y, WM_LBUTTONDOWN, 0, MK_LBUTTON);
}

void MouseUp(HWND hWnd, int x, int y)
{
    SendMouse(hWnd, x, y, WM_LBUTTONUP, WM_NCLBUTTONUP, 0);
}

void ClickAt(HWND hWnd, int x, int y)
{
    MouseMoveTo(hWnd, x, y);
    MouseDown(hWnd, x, y);
    MouseUp(hWnd, x, y);
}

void RepaintNow(HWND hWnd)
{
    ::RedrawWindow(hWnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
}
