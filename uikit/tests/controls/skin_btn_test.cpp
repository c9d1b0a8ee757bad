/*
 * Skinned buttons on a real window: state faces chosen from the owner-draw
 * state and the flags, hover tracking with the cursor, the twelve-slice
 * strip, missing images and the logon button's colours.
 */
#include <gtest/gtest.h>

#include "uikit/skin_btn.h"
#include "uikit/skin_logon_btn.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

// Four distinct solid colours, one per state image, so a single sampled pixel tells which face was
// drawn.
const COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 180, 0), kBlue = RGB(0, 0, 190), kGrey = RGB(90, 90, 90);

// With 10 px slices (a 120 px strip split into 12), a 75 px button gets slice starts 0 to 60 in
// steps of 10 and a last one at 65, so the final slice ends flush at 75 instead of running past
// it. A 20 px button takes exactly two slices, and a slice width of 0 yields no positions.
TEST(SkinStripTest, SlicePositionsStretchToTheButton)
{
    int xs[64];
    int n = SkinStripSlicePositions(75, 120 / 12, xs, 64);
    std::vector<int> got(xs, xs + n);
    EXPECT_EQ((std::vector<int>{0, 10, 20, 30, 40, 50, 60, 65}), got);
    n = SkinStripSlicePositions(20, 10, xs, 64);
    EXPECT_EQ((std::vector<int>{0, 10}), std::vector<int>(xs, xs + n));
    EXPECT_EQ(0, SkinStripSlicePositions(75, 0, xs, 64)) << "an empty strip";
}

class SkinBtnTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CSkinBtn button;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 200));
        // The button is created as an ordinary push button. The next line checks that it has
        // switched itself to owner-draw, which is what sends its painting through DrawItem.
        ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 60, 40), &parent, 900));
        EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & BS_TYPEMASK);
        // The normal image gets extra arguments that put a magenta pixel at (3, 3), the pixel the
        // resting-face test expects to come out transparent.
        button.SetImages(WriteSolidBmp(L"vt_btn_n.bmp", 40, 20, kRed, 3, 3, RGB(255, 0, 255)).c_str(),
                         WriteSolidBmp(L"vt_btn_h.bmp", 40, 20, kGreen).c_str(),
                         WriteSolidBmp(L"vt_btn_d.bmp", 40, 20, kBlue).c_str(),
                         WriteSolidBmp(L"vt_btn_x.bmp", 40, 20, kGrey).c_str());
        // After the first paint, the real pointer is parked far from the button so that no test
        // starts out hovering.
        button.UpdateWindow();
        ::SetCursorPos(500, 500);
    }
    void TearDown() override { parent.DestroyWindow(); }
    // Samples (10, 10), well inside the 40 by 20 button and away from the transparent pixel at (3,
    // 3).
    COLORREF Face() { return ClientPixel(button.m_hWnd, 10, 10); }
    // Calls DrawItem directly with only the control type, window and item state filled in, so the
    // choice of state is tested without a real WM_DRAWITEM from the parent.
    void DrawWith(UINT itemState)
    {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.hwndItem = button.m_hWnd;
        dis.itemState = itemState;
        button.DrawItem(&dis);
    }
};

TEST_F(SkinBtnTest, RestingButtonShowsTheNormalFaceWithMagentaTransparent)
{
    button.DrawButton();
    EXPECT_EQ(kRed, Face());
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(button.m_hWnd, 3, 3)) << "the parent's white shows through";
}

// Each row sets the four flags, draws with one owner-draw state, and checks both the chosen state
// and the painted face. A toggled-on button shows the disabled face when pressed and the down face
// when disabled.
TEST_F(SkinBtnTest, StatesFromTheOwnerDrawStateAndFlags)
{
    const struct {
        const char* name;
        BYTE checked, toggled, noPress, hovering;
        UINT itemState;
        int state;
        COLORREF face;
    } cases[] = {
        {"rest", 0, 0, 0, 0, 0, SKINBTN_NORMAL, kRed},
        {"focused and pressed", 0, 0, 0, 0, ODS_FOCUS | ODS_SELECTED, SKINBTN_DOWN, kBlue},
        {"pressed without press look", 0, 0, 1, 0, ODS_FOCUS | ODS_SELECTED, SKINBTN_HOVER, kGreen},
        {"focused and hovering", 0, 0, 0, 1, ODS_FOCUS, SKINBTN_HOVER, kGreen},
        {"disabled", 0, 0, 0, 0, ODS_DISABLED, SKINBTN_DISABLED, kGrey},
        {"checked at rest", 1, 0, 0, 0, 0, SKINBTN_DOWN, kBlue},
        {"toggled on at rest", 0, 1, 0, 0, 0, SKINBTN_DOWN, kBlue},
        {"toggled on, pressed", 0, 1, 0, 0, ODS_FOCUS | ODS_SELECTED, SKINBTN_DISABLED, kGrey},
        {"toggled on, disabled", 0, 1, 0, 0, ODS_DISABLED, SKINBTN_DOWN, kBlue},
    };
    for (const auto& c : cases) {
        button.m_checked = c.checked;
        button.m_toggledOn = c.toggled;
        button.m_noPressLook = c.noPress;
        button.m_hovering = c.hovering;
        // Reset on every pass, because drawing with ODS_DISABLED clears m_enabled and the check
        // below expects it to follow the item state.
        button.m_enabled = 1;
        DrawWith(c.itemState);
        EXPECT_EQ(c.state, button.m_state) << c.name;
        EXPECT_EQ(c.face, Face()) << c.name;
        EXPECT_EQ((c.itemState & ODS_DISABLED) ? 0 : 1, button.m_enabled) << c.name;
    }
}

// Hovering starts from a mouse move while the real pointer is over the button. Once the pointer
// leaves, only the hover timer notices, so the test waits for it instead of sending a leave
// message.
TEST_F(SkinBtnTest, HoverLastsUntilTheTimerFindsTheCursorOutside)
{
    POINT inside = {30, 30};
    // The button sits at (20, 20) in the parent, so (30, 30) in parent coordinates is (10, 10) on
    // the button, the same point the mouse move reports.
    parent.ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(button.m_hovering);
    EXPECT_EQ(SKINBTN_HOVER, button.m_state);
    EXPECT_EQ(kGreen, Face());
    ::SetCursorPos(600, 600);
    ASSERT_TRUE(WaitFor([&] { return !button.m_hovering; }));
    EXPECT_EQ(SKINBTN_NORMAL, button.m_state);
    EXPECT_EQ(kRed, Face());
}

// A checked button draws the down face both while hovered and after the hover ends.
TEST_F(SkinBtnTest, CheckedButtonKeepsTheDownFaceAfterTheMouseLeaves)
{
    button.m_checked = 1;
    POINT inside = {30, 30};
    parent.ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(SKINBTN_DOWN, button.m_state);
    ::SetCursorPos(600, 600);
    ASSERT_TRUE(WaitFor([&] { return !button.m_hovering; }));
    EXPECT_EQ(kBlue, Face());
}

TEST_F(SkinBtnTest, DisabledButtonIgnoresMouseMoves)
{
    button.EnableWindow(FALSE);
    EXPECT_EQ(0, button.m_enabled);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(button.m_hovering);
    // KillTimer fails when no timer with that id exists, so a FALSE result shows the move started
    // no hover tracking.
    EXPECT_FALSE(::KillTimer(button.m_hWnd, SKINBTN_HOVER_TIMER)) << "no hover timer runs";
    button.EnableWindow(TRUE);
    EXPECT_EQ(1, button.m_enabled);
}

TEST_F(SkinBtnTest, HandCursorAndDestroyWhileHovering)
{
    // A TRUE result means the button set the cursor itself instead of passing the message on.
    EXPECT_EQ(TRUE, button.SendMessage(WM_SETCURSOR, (WPARAM)button.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    POINT inside = {30, 30};
    parent.ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    ASSERT_TRUE(button.m_hovering);
    button.DestroyWindow();
    // Dispatches anything still queued, such as a hover timer tick, for a window that no longer
    // exists.
    PumpPostedMessages();
    EXPECT_FALSE(button.IsWindow());
}

TEST_F(SkinBtnTest, StripSlicesAndCaption)
{
    // A strip of 12 slices of 4 px: slice k has red k * 20.
    std::wstring strip = WriteSolidBmp(L"vt_btn_strip.bmp", 48, 20, RGB(0, 0, 0));
    {
        // The scoped load only confirms that the file reads as an image before its bytes are
        // patched directly.
        CImage image;
        ASSERT_EQ(S_OK, image.Load(strip.c_str()));
    }
    HANDLE f = ::CreateFileW(strip.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD size = ::GetFileSize(f, NULL), got = 0;
    std::vector<BYTE> data(size);
    ::ReadFile(f, data.data(), size, &got, NULL);
    BITMAPFILEHEADER* file = (BITMAPFILEHEADER*)data.data();
    // The row stride rounds three bytes per pixel up to a multiple of four: (48 * 3 + 3) & ~3 is
    // 144, already aligned. The byte at + 2 is red because pixels are stored blue, green, red.
    int row = (48 * 3 + 3) & ~3;
    // Every row gets the same values, so row order does not matter. Slice k gets red 20 * k + 10,
    // so slice 3 is 70, slice 4 is 90 and slice 5 is 110.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 48; x++)
            data[file->bfOffBits + y * row + x * 3 + 2] = (BYTE)((x / 4) * 20 + 10);
    ::SetFilePointer(f, 0, NULL, FILE_BEGIN);
    ::WriteFile(f, data.data(), size, &got, NULL);
    ::CloseHandle(f);
    // Clearing the four state images leaves the strip as the only source of the face.
    button.SetImages(nullptr, nullptr, nullptr, nullptr);
    // The icon path does not exist, yet m_hasIcon is set while m_icon stays null, and drawing
    // still uses the strip.
    button.SetIcon(L"C:\\no\\such\\icon.ico", strip.c_str(), 16, 16);
    EXPECT_TRUE(button.m_hasIcon);
    EXPECT_EQ(nullptr, button.m_icon);
    // The hover state takes slices 3, 4 and 5, so the probes at 1, 20 and 38 see the left end, the
    // stretched middle and the right end.
    button.m_state = SKINBTN_HOVER;
    button.DrawButton();
    // Button 40 wide, slices 4 wide: slice 3 at 0, slice 4 from 4 to 32, slice 5 at 36.
    EXPECT_EQ(RGB(70, 0, 0), ClientPixel(button.m_hWnd, 1, 10));
    EXPECT_EQ(RGB(90, 0, 0), ClientPixel(button.m_hWnd, 20, 10));
    EXPECT_EQ(RGB(110, 0, 0), ClientPixel(button.m_hWnd, 38, 10));
}

TEST_F(SkinBtnTest, MissingImagesDrawOnlyTheBackground)
{
    // Three paths that do not exist plus a bare name, and a missing overlay. Drawing each of the
    // states 0 to 3 then leaves only the parent's white.
    button.SetImages(L"C:\\no\\a.bmp", L"C:\\no\\b.bmp", L"C:\\no\\c.png", L"corrupt");
    button.SetOverlayImages(L"C:\\no\\d.bmp", NULL);
    for (int state = 0; state < 4; state++) {
        button.m_state = state;
        button.DrawButton();
        EXPECT_EQ(RGB(255, 255, 255), Face()) << "state " << state;
    }
}

TEST(SkinLogonBtnTest, TransparentTextOnTheDialogsBrush)
{
    RecordingParent parent;
    ASSERT_TRUE(parent.CreateShown(200, 100));
    CSkinLogonBtn check;
    ASSERT_TRUE(check.Create(L"记住密码", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(10, 10, 150, 30), &parent, 5));
    HDC dc = ::GetDC(check.m_hWnd);
    // While m_brush is still empty, the answer is expected to come from the parent's own handling,
    // which still yields a brush.
    LRESULT brush = parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)check.m_hWnd);
    EXPECT_NE((LRESULT)0, brush) << "empty brush: the parent's own handling";
    // Once the control has a brush, the same message returns exactly that brush and switches the
    // DC to a transparent background, undoing the OPAQUE set just before.
    check.m_brush.CreateSolidBrush(RGB(1, 2, 3));
    ::SetBkMode(dc, OPAQUE);
    brush = parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)check.m_hWnd);
    EXPECT_EQ((LRESULT)check.m_brush.m_hObject, brush);
    EXPECT_EQ(TRANSPARENT, ::GetBkMode(dc));
    ::ReleaseDC(check.m_hWnd, dc);
    parent.DestroyWindow();
}

} // namespace
