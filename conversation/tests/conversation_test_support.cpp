// Shared helpers of the conversation tests (see conversation_test_support.h).
#include "conversation/tests/conversation_test_support.h"

#include "conversation/input_objects.h"
#include "engine/client_context.h"

// Every message still goes on to CWnd::WindowProc; only those from 3000 up to 3099 are also
// appended to posted, which is never cleared here, so a test sees all such messages since the
// window was made.
LRESULT CRecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 3000 && message < 3100)
        posted.push_back(Posted{message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

// Builds three windows: a shown 440 x 240 popup frame at (x, y), a hidden 10 x 10 popup owner, and
// the edit as a child of the frame with id 1001 in the rectangle (10, 10)-(410, 210), which is 400
// x 200.
RichEditFrame::RichEditFrame(int x, int y)
{
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    frame.CreateEx(0, cls, L"会话测试", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, 440, 240, NULL, NULL);
    owner.CreateEx(0, cls, L"owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL);
    edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, CRect(10, 10, 410, 210), &frame,
                1001);
    // yHeight is in twips, so 180 gives a 9-point font (180 / 20); with CFM_BOLD in the mask, the
    // zero dwEffects turns bold off.
    CHARFORMAT2W format = {};
    format.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_CHARSET;
    format.dwEffects = 0;
    format.yHeight = 180;
    format.bCharSet = GB2312_CHARSET;
    lstrcpyW(format.szFaceName, L"宋体");
    edit.SetDefaultCharFormat(format);
    // The owner is set after the font, so later notifications go to the recording window and its
    // posted list.
    edit.SetOwner(&owner);
    frame.UpdateWindow();
}

// The edit is destroyed before its parent frame; the owner, which is no parent of either, goes
// last.
RichEditFrame::~RichEditFrame()
{
    edit.DestroyWindow();
    frame.DestroyWindow();
    owner.DestroyWindow();
}

// Each character is a separate, synchronous WM_CHAR with lParam 1, so the edit has handled it
// before the next is sent; an empty text sends nothing.
void RichEditFrame::Type(const wchar_t* text)
{
    for (const wchar_t* p = text; *p != 0; p++)
        edit.SendMessage(WM_CHAR, *p, 1);
}

void RichEditFrame::InsertQuietly(const wchar_t* text)
{
    // With the event mask at zero, ReplaceSel raises no change notification; restoring the old
    // mask afterwards means later typing notifies as before.
    DWORD mask = edit.SetEventMask(0);
    edit.ReplaceSel(text);
    edit.SetEventMask(mask);
}

std::wstring RichEditFrame::Text()
{
    return std::wstring(edit.GetWindowText().GetString());
}

int ObjectCount(CRichEditCtrl& edit)
{
    return InputObjectCount(edit);
}

// Returns -1 when InputObjectAt finds no object at index; otherwise the object pointer is released
// and only the position is kept.
LONG ObjectPositionAt(CRichEditCtrl& edit, int index)
{
    InputObject item;
    if (!InputObjectAt(edit, index, &item))
        return -1;
    if (item.object != NULL)
        item.object->Release();
    return item.position;
}

int RichEditFrame::ObjectCount()
{
    return ::ObjectCount(edit);
}

// "<no object>" marks an index with no object at all, which keeps it apart from the empty name the
// header gives for an object that is no smiley.
std::wstring RichEditFrame::SmileyFile(int index)
{
    InputObject item;
    if (!InputObjectAt(edit, index, &item))
        return L"<no object>";
    if (item.object != NULL)
        item.object->Release();
    return std::wstring(item.smileyFile.GetString());
}

LONG RichEditFrame::ObjectPosition(int index)
{
    return ObjectPositionAt(edit, index);
}

// OleInitialize must return S_OK, so each SetUp needs the OleUninitialize of the previous
// TearDown; the client context is made once and then kept for the rest of the process.
void ConversationTest::SetUp()
{
    ASSERT_EQ(S_OK, OleInitialize(NULL));
    EnsureBlinkfaceRegistered();
    if (g_clientContext == NULL)
        g_clientContext = new ClientContext(); // lives for the whole run, as in the client
}

void ConversationTest::TearDown()
{
    // PumpFor(0) runs before OleUninitialize, so whatever it handles still finds OLE initialized.
    PumpFor(0);
    OleUninitialize();
}

// The file header's size counts both headers plus the pixels, and its offset puts the pixels right
// after them: 2 x 2 pixels (16 bytes) give 14 + 40 + 16 = 70 bytes, with the pixels at 54. If the
// file cannot be opened, nothing is written but the path is still returned.
std::wstring WriteBmp32(const wchar_t* name, int width, int height, const std::vector<BYTE>& pixels)
{
    std::wstring path = TestFolder() + name;
    BITMAPINFOHEADER info = {sizeof(info), width, height, 1, 32, BI_RGB, (DWORD)pixels.size()};
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(file) + sizeof(info) + pixels.size()), 0, 0,
                             (DWORD)(sizeof(file) + sizeof(info))};
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (out != NULL) {
        fwrite(&file, sizeof(file), 1, out);
        fwrite(&info, sizeof(info), 1, out);
        fwrite(pixels.data(), 1, pixels.size(), out);
        fclose(out);
    }
    return path;
}

// The first call measures the text including its terminator, because the length is -1; the string
// is one byte shorter. For example, L"中" measures 3 and yields 2 bytes. An empty text measures 1
// and is never converted.
std::string Gbk(const wchar_t* text)
{
    int size = WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(936, 0, text, -1, &bytes[0], size, NULL, NULL);
    return bytes;
}

// Zeroing the whole structure before setting cbSize makes any bytes the edit leaves untouched
// compare as zero.
CHARFORMAT2W FormatAt(COleRichEditCtrl& edit, long at)
{
    edit.SetSel(at, at + 1);
    CHARFORMAT2W format;
    memset(&format, 0, sizeof(format));
    format.cbSize = sizeof(format);
    edit.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
    return format;
}

// Written by PlayPickerSteps when the picker is found, before any step is played.
RECT g_playedPickerRect;

namespace {

// Shared by the enumeration callback and the timer callback; both run on the test thread.
std::vector<FacePickerStep> g_pickerSteps;
HWND g_pickerNotThis;
HWND g_foundPicker;

// Enumeration stops (FALSE) at the first visible window of the dialog class "#32770" that is not
// g_pickerNotThis; a 16-character buffer is enough to hold that name.
BOOL CALLBACK FindFacePicker(HWND window, LPARAM)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (window != g_pickerNotThis && wcscmp(name, L"#32770") == 0 && IsWindowVisible(window)) {
        g_foundPicker = window;
        return FALSE;
    }
    return TRUE;
}

// Runs on each 20 ms tick; until a picker shows it returns with the timer still armed, then it
// kills the timer so the steps play once. Mouse moves carry no button flag, while every other
// mouse step carries MK_LBUTTON, releases included.
void CALLBACK PlayPickerSteps(HWND, UINT, UINT_PTR timer, DWORD)
{
    g_foundPicker = ShownFacePicker(g_pickerNotThis);
    if (g_foundPicker == NULL)
        return;
    KillTimer(NULL, timer);
    GetWindowRect(g_foundPicker, &g_playedPickerRect);
    for (const FacePickerStep& step : g_pickerSteps) {
        if (step.message == WM_NCACTIVATE)
            SendMessageW(g_foundPicker, WM_NCACTIVATE, FALSE, 0);
        else
            SendMessageW(g_foundPicker, step.message, step.message == WM_MOUSEMOVE ? 0 : MK_LBUTTON,
                         MAKELPARAM(step.x, step.y));
        // A step that ends the picker destroys it, so the remaining steps are dropped rather than
        // sent to a dead handle.
        if (!IsWindow(g_foundPicker))
            break;
    }
}

} // namespace

// Resets g_foundPicker first, so NULL is returned when the enumeration finds no match.
HWND ShownFacePicker(HWND notThis)
{
    g_pickerNotThis = notThis;
    g_foundPicker = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindFacePicker, 0);
    return g_foundPicker;
}

// The timer has no window; it fires only while some loop dispatches this thread's messages, such
// as the modal loop of the picker opened right after this call.
void PlayIntoFacePicker(std::vector<FacePickerStep> steps, HWND notThis)
{
    g_pickerSteps = std::move(steps);
    g_pickerNotThis = notThis;
    SetTimer(NULL, 0, 20, PlayPickerSteps);
}
