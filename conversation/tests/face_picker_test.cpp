// The face picker: its grid geometry and hit test as tables, and the real
// modal picker driven with mouse messages: a cell picked, a release over an
// empty cell, a leave then a click elsewhere, an inactive picker; and with
// real input (SendInput): Esc, a press on its owner, a picked face.
#include "conversation/tests/conversation_test_support.h"

#include "conversation/face_picker.h"

#include <functional>

namespace {

TEST(FacePickerGrid, CellRectangles)
{
    struct {
        int cell;
        RECT rect;
    } cases[] = {
        {0, {7, 29, 34, 57}}, {9, {268, 29, 295, 57}}, {10, {7, 58, 34, 86}}, {49, {268, 145, 295, 173}},
    };
    for (const auto& c : cases) {
        RECT rect = FacePickerCellRect(c.cell);
        EXPECT_TRUE(EqualRect(&rect, &c.rect)) << c.cell;
    }
}

TEST(FacePickerGrid, HitTest)
{
    struct {
        int x, y, count, cell;
    } cases[] = {
        {6, 28, 36, 0},    {34, 56, 36, 0},   {35, 56, 36, 1},   {295, 28, 36, 9},  {296, 28, 36, -1},
        {5, 40, 36, -1},   {20, 27, 36, -1},  {20, 172, 36, -1}, {20, 173, 36, -1}, {156, 115, 36, 35}, {180, 115, 36, -1},
        {210, 115, 36, -1}, {20, 150, 60, 40}, {20, 150, 40, -1}, {20, 40, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cell, FacePickerHitTest(c.x, c.y, c.count)) << c.x << "," << c.y << " of " << c.count;
}

class FacePickerTest : public ConversationTest {
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        ASSERT_EQ(36, FaceImageTableLoad(NULL));
        EXPECT_EQ(1, g_faceImages.pageCount);
        EXPECT_EQ(24, g_faceImages.images[0]->GetWidth());
    }
};

// A chat window loads the table each time its picker opens: a second load
// of the same folder keeps the decoded pictures and takes the new module.
TEST_F(FacePickerTest, LoadingAgainKeepsTheDecodedPictures)
{
    const CImage* first = g_faceImages.images[0].get();
    const CImage* last = g_faceImages.images[35].get();
    HINSTANCE module = GetModuleHandleW(NULL);
    ASSERT_EQ(36, FaceImageTableLoad(module));
    EXPECT_EQ(first, g_faceImages.images[0].get());
    EXPECT_EQ(last, g_faceImages.images[35].get());
    EXPECT_EQ(module, g_faceImages.instance);
    EXPECT_EQ(24, g_faceImages.images[35]->GetWidth());
    ASSERT_EQ(36, FaceImageTableLoad(NULL));
}

int RunWith(std::vector<FacePickerStep> steps, int x = 100, int y = 100)
{
    PlayIntoFacePicker(std::move(steps));
    return RunFacePicker(NULL, x, y);
}

TEST_F(FacePickerTest, ReleaseOverAFacePicksIt)
{
    EXPECT_EQ(13, RunWith({{WM_MOUSEMOVE, 100, 70}, {WM_LBUTTONDOWN, 100, 70}, {WM_LBUTTONUP, 100, 70}}, 120, 90));
    EXPECT_EQ(120, g_playedPickerRect.left);
    EXPECT_EQ(90, g_playedPickerRect.top);
    EXPECT_EQ(300, g_playedPickerRect.right - g_playedPickerRect.left);
    EXPECT_EQ(200, g_playedPickerRect.bottom - g_playedPickerRect.top);
}

TEST_F(FacePickerTest, ReleaseOverAnEmptyCellPicksNothing)
{
    EXPECT_EQ(-1, RunWith({{WM_MOUSEMOVE, 250, 150}, {WM_LBUTTONUP, 250, 150}}));
}

TEST_F(FacePickerTest, ReleaseOutsideTheGridKeepsThePickerOpen)
{
    // The release below the grid does nothing; the one on face 1 ends it.
    EXPECT_EQ(1, RunWith({{WM_MOUSEMOVE, 40, 40}, {WM_LBUTTONUP, 40, 190}, {WM_LBUTTONUP, 40, 40}}));
}

TEST_F(FacePickerTest, LeavingClearsTheHover)
{
    EXPECT_EQ(-1, RunWith({{WM_MOUSEMOVE, 40, 40}, {WM_MOUSELEAVE, 0, 0}, {WM_NCACTIVATE, 0, 0}}));
}

TEST_F(FacePickerTest, ClickElsewhereEndsWithTheHoveredFace)
{
    EXPECT_EQ(0, RunWith({{WM_MOUSEMOVE, 20, 40}, {WM_NCACTIVATE, 0, 0}}));
}

// Picking ends the picker once: as it closes, the owner takes the
// activation back and the picker is told it lost it; that must not end it
// again (each ending hands the activation on anew, and under Wine that
// went on some sixty times over).
int g_lostActivations;
HHOOK g_activationHook;

LRESULT CALLBACK CountLostActivations(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* message = (const CWPSTRUCT*)lParam;
    wchar_t name[16] = {};
    if (code == HC_ACTION && message->message == WM_NCACTIVATE && !message->wParam &&
        GetClassNameW(message->hwnd, name, 16) && wcscmp(name, L"#32770") == 0)
        g_lostActivations++;
    return CallNextHookEx(g_activationHook, code, wParam, lParam);
}

TEST_F(FacePickerTest, PickingEndsThePickerOnce)
{
    CWnd owner;
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_TRUE(owner.CreateEx(0, cls, L"picker owner", WS_POPUP | WS_VISIBLE, 10, 400, 300, 200, NULL, NULL));
    SetForegroundWindow(owner.m_hWnd);
    g_lostActivations = 0;
    g_activationHook = SetWindowsHookExW(WH_CALLWNDPROC, CountLostActivations, NULL, GetCurrentThreadId());
    PlayIntoFacePicker({{WM_MOUSEMOVE, 100, 70}, {WM_LBUTTONUP, 100, 70}}, owner.m_hWnd);
    EXPECT_EQ(13, RunFacePicker(owner.m_hWnd, 120, 90));
    UnhookWindowsHookEx(g_activationHook);
    EXPECT_LE(g_lostActivations, 1);
    owner.DestroyWindow();
}

// --- real input -------------------------------------------------------------

std::function<void()> g_input;  // what the user does once the picker shows
HWND g_inputOwner;
HWND g_inputPicker;
DWORD g_inputAt;
bool g_pickerOutlived;          // still open long after the input

// Once the picker shows: the input, then a watch for its end. A picker
// still open 10 s later is ended (as by a lost activation) and noted, so
// that a failing case ends.
void CALLBACK PlayInput(HWND, UINT, UINT_PTR timer, DWORD)
{
    if (g_inputPicker == NULL) {
        g_inputPicker = ShownFacePicker(g_inputOwner);
        if (g_inputPicker != NULL) {
            g_inputAt = GetTickCount();
            g_input();
        }
        return;
    }
    if (!IsWindow(g_inputPicker) || !IsWindowVisible(g_inputPicker)) {
        KillTimer(NULL, timer);
        return;
    }
    if (GetTickCount() - g_inputAt > 10000) {
        g_pickerOutlived = true;
        KillTimer(NULL, timer);
        SendMessageW(g_inputPicker, WM_NCACTIVATE, FALSE, 0);
    }
}

void SendKey(WORD key)
{
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void SendMouse(DWORD flags, int x, int y)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    input.mi.dx = (x * 65536 + 65535) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (y * 65536 + 65535) / GetSystemMetrics(SM_CYSCREEN);
    SendInput(1, &input, sizeof(input));
}

void ClickScreen(int x, int y)
{
    SendMouse(0, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN, x, y);
    SendMouse(MOUSEEVENTF_LEFTUP, x, y);
}

TEST_F(FacePickerTest, EscAndAPressElsewhereEndItWithNothingPicked)
{
    CWnd owner;
    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    ASSERT_TRUE(owner.CreateEx(0, cls, L"picker owner", WS_POPUP | WS_VISIBLE, 10, 400, 300, 200, NULL, NULL));
    SetForegroundWindow(owner.m_hWnd);
    // The picker at (120, 90): its cell 13 is at screen (220, 160); the
    // owner's point (60, 500) is outside it.
    struct Case {
        const char* what;
        std::function<void()> input;
        int result;
    } cases[] = {
        {"Esc", [] { SendKey(VK_ESCAPE); }, -1},
        {"Esc over a face", [] { SendMouse(0, 220, 160); SendKey(VK_ESCAPE); }, -1},
        {"a press on the owner", [] { ClickScreen(60, 500); }, -1},
        {"a press on the owner after a face", [] { SendMouse(0, 220, 160); ClickScreen(60, 500); }, -1},
        {"a click on a face", [] { ClickScreen(220, 160); }, 13},
    };
    for (const Case& c : cases) {
        SendMouse(0, 700, 700);
        g_input = c.input;
        g_inputOwner = owner.m_hWnd;
        g_inputPicker = NULL;
        g_pickerOutlived = false;
        SetTimer(NULL, 0, 20, PlayInput);
        EXPECT_EQ(c.result, RunFacePicker(owner.m_hWnd, 120, 90)) << c.what;
        EXPECT_FALSE(g_pickerOutlived) << c.what << ": the picker stayed open";
        EXPECT_NE(GetCapture(), g_inputPicker) << c.what;
    }
    owner.DestroyWindow();
}

TEST_F(FacePickerTest, NegativeCornerIsKept)
{
    EXPECT_EQ(-1, RunWith({{WM_NCACTIVATE, 0, 0}}, -15, -40));
    EXPECT_EQ(-15, g_playedPickerRect.left);
    EXPECT_EQ(-40, g_playedPickerRect.top);
}

} // namespace
