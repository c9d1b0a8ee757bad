// Shared helpers of the smiley tests (see smiley_test_support.h).
#include "smiley/tests/smiley_test_support.h"

#include <commctrl.h>

// The length comes back truncated at MAX_PATH; find_last_of accepts either separator and the +1
// keeps it, e.g. "C:\t\a.exe" gives "C:\t\"; with no separator npos + 1 wraps to 0 and the result
// is empty.
std::wstring TestFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring BlinkfaceDllPath()
{
    return TestFolder() + L"Blinkface.dll";
}

std::wstring FixturePath(const wchar_t* name)
{
    return TestFolder() + L"fixtures\\" + name;
}

DWORD RunRegsvr32(bool unregister)
{
    // /s keeps regsvr32 from showing message boxes, /u unregisters; the path is quoted in case it
    // has spaces.
    std::wstring command = std::wstring(L"regsvr32.exe /s ") + (unregister ? L"/u " : L"") + L"\"" +
                           BlinkfaceDllPath() + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi;
    // CreateProcessW may write into its command-line buffer, so a writable copy is passed.
    std::wstring buffer = command;
    // (DWORD)-1 when the process cannot start or its code cannot be read, so it never equals
    // regsvr32's 0 for success.
    if (!CreateProcessW(NULL, &buffer[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return (DWORD)-1;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = (DWORD)-1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

void EnsureBlinkfaceRegistered()
{
    // done is set only after success: a failing ASSERT returns early, so the next test tries to
    // register again.
    static bool done;
    if (!done) {
        ASSERT_EQ(0u, RunRegsvr32(false));
        done = true;
    }
}

void PumpFor(DWORD ms)
{
    // The predicate never holds, so PumpUntil pumps for the whole ms.
    PumpUntil([] { return false; }, ms);
}

static LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The user data is zero until WM_NCCREATE stores the RichEditWindow passed as lpCreateParams,
    // so messages before that see a null owner and reach no hook.
    RichEditWindow* owner = (RichEditWindow*)GetWindowLongPtrW(window, GWLP_USERDATA);
    if (message == WM_NCCREATE) {
        owner = (RichEditWindow*)((CREATESTRUCTW*)lParam)->lpCreateParams;
        SetWindowLongPtrW(window, GWLP_USERDATA, (LONG_PTR)owner);
    }
    // The hook may change the notification in place; its answer goes back through the struct, and
    // DefWindowProc still handles the message.
    if (message == WM_NOTIFY && owner && owner->notifyHook)
        owner->notifyHook((NMHDR*)lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

RichEditWindow::RichEditWindow(int x, int y) : frame(NULL), edit(NULL)
{
    // The class is registered once per process; loading riched20.dll first makes RICHEDIT_CLASSW
    // creatable. The library is never freed.
    static bool registered;
    if (!registered) {
        LoadLibraryW(L"riched20.dll");
        WNDCLASSW wc = {};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = GetModuleHandleW(NULL);
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"SmileyTestFrame";
        RegisterClassW(&wc);
        registered = true;
    }
    frame = CreateWindowExW(0, L"SmileyTestFrame", L"smiley test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 420, 220,
                            NULL, NULL, GetModuleHandleW(NULL), this);
    // The edit is a child of the frame, so its WM_NOTIFY messages reach FrameProc.
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, RICHEDIT_CLASSW, L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 380,
                           150, frame, NULL, GetModuleHandleW(NULL), NULL);
    UpdateWindow(frame);
}

RichEditWindow::~RichEditWindow()
{
    // Destroying the frame also destroys the edit, its child; IsWindow skips a frame that is
    // already gone.
    if (frame && IsWindow(frame))
        DestroyWindow(frame);
}

IRichEditOle* RichEditWindow::Ole() const
{
    IRichEditOle* ole = NULL;
    SendMessageW(edit, EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
    return ole;
}

void RichEditWindow::SetText(const wchar_t* text)
{
    SetWindowTextW(edit, text);
}

void RichEditWindow::Select(LONG from, LONG to)
{
    CHARRANGE range = {from, to};
    SendMessageW(edit, EM_EXSETSEL, 0, (LPARAM)&range);
}

void SmileyComTest::SetUp()
{
    // OleInitialize puts the test thread in a single-threaded apartment with OLE, which the rich
    // edit's embedded objects use.
    ASSERT_EQ(S_OK, OleInitialize(NULL));
    EnsureBlinkfaceRegistered();
}

void SmileyComTest::TearDown()
{
    // Lets messages already queued run before OLE shuts down.
    PumpFor(0);
    OleUninitialize();
}

IBlinkfaceCtrl* SmileyComTest::NewControl()
{
    IBlinkfaceCtrl* control = NULL;
    HRESULT hr = CoCreateInstance(CLSID_BlinkfaceCtrl, NULL, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IBlinkfaceCtrl, (void**)&control);
    EXPECT_EQ(S_OK, hr);
    return control;
}

bool GetEmbedded(IRichEditOle* ole, LONG index, REOBJECT* reo)
{
    // GetObject needs cbStruct set after zeroing; only the object pointer is asked for, so only
    // poleobj comes back holding a reference.
    ZeroMemory(reo, sizeof(*reo));
    reo->cbStruct = sizeof(*reo);
    return SUCCEEDED(ole->GetObject(index, reo, REO_GETOBJ_POLEOBJ));
}

Canvas::Canvas(int w, int h, COLORREF fill) : width(w), height(h)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height makes the DIB top-down, so row y starts at bits[y * width], as Pixel reads
    // it.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(NULL);
    void* pixels = NULL;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, NULL, 0);
    bits = (DWORD*)pixels;
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // The fill must reach the bits before a test reads them directly.
    GdiFlush();
}

Canvas::~Canvas()
{
    // The bitmap is put back out of the DC before deleting it, because a bitmap still selected
    // into a DC cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
