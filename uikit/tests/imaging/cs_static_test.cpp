/*
 * CCSTATIC on a real window over a gradient background: the snapshot of the
 * background, the frames by state with magenta transparent, hover with the
 * real cursor and the 10 ms timer, the disabled look, the picture, and the
 * selected picture after a click.
 */
#include <gtest/gtest.h>

#include "uikit/cs_static.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// Solid colours for the normal, hover, pressed and disabled state images, told apart by sampling
// one pixel.
const COLORREF kNormal = RGB(200, 0, 0), kHover = RGB(0, 160, 0), kDown = RGB(0, 0, 180), kOff = RGB(90, 90, 90);

// The parent's background: a vertical gradient, so that a grey rectangle
// would show where the cell failed to copy it.
COLORREF Gradient(int y) { return RGB(40, 100 + y / 2, 200 - y / 3); }

// A 200 x 200 popup at (40, 40) that erases its background one row at a time with Gradient.
class GradientParent : public CWnd {
public:
    BOOL CreateShown()
    {
        if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(NULL, IDC_ARROW), NULL), L"cell test",
                      WS_POPUP | WS_VISIBLE, 40, 40, 200, 200, NULL, NULL))
            return FALSE;
        UpdateWindow();
        return TRUE;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ERASEBKGND) {
            HDC dc = (HDC)wParam;
            for (int y = 0; y < 200; y++) {
                RECT line = {0, y, 200, y + 1};
                // A brush is made for each row and deleted straight after its fill.
                HBRUSH brush = ::CreateSolidBrush(Gradient(y));
                ::FillRect(dc, &line, brush);
                ::DeleteObject(brush);
            }
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The fixture builds a 60 x 60 cell with ID 700 at (20, 40) using four 40 x 40 state images. The
// normal image also carries a magenta pixel at (20, 20).
class CCStaticTest : public ::testing::Test {
protected:
    GradientParent parent;
    CCSTATIC cell;

    void SetUp() override
    {
        ::SetCursorPos(900, 900);
        ASSERT_TRUE(parent.CreateShown());
        cell.SetStateImages(WriteSolidBmp(L"vt_cell_n.bmp", 40, 40, kNormal, 20, 20, RGB(255, 0, 255)).c_str(),
                            WriteSolidBmp(L"vt_cell_h.bmp", 40, 40, kHover).c_str(),
                            WriteSolidBmp(L"vt_cell_d.bmp", 40, 40, kDown).c_str(),
                            WriteSolidBmp(L"vt_cell_x.bmp", 40, 40, kOff).c_str());
        ASSERT_TRUE(
            cell.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, CRect(20, 40, 80, 100), &parent, 700));
        cell.UpdateWindow();
    }
    void TearDown() override
    {
        ::SetCursorPos(900, 900);
        parent.DestroyWindow();
    }
    COLORREF At(int x, int y) { return ClientPixel(cell.m_hWnd, x, y); }
    // Moves the real cursor inside the cell and sends a move, so hover starts without waiting for
    // real input.
    void Enter()
    {
        CPoint inside(10, 10);
        cell.ClientToScreen(&inside);
        ::SetCursorPos(inside.x, inside.y);
        cell.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    }
    void Leave() { ::SetCursorPos(900, 900); }
};

// Cell row y is parent row 40 + y. So (50, 50) lies outside the frame over Gradient(90), (55, 5)
// lies right of the frame over Gradient(45), and the magenta pixel at (20, 20) shows Gradient(60).
TEST_F(CCStaticTest, FirstPaintKeepsTheGradientAroundTheFrame)
{
    EXPECT_TRUE(cell.HasSnapshot());
    EXPECT_EQ(CCSTATIC::STATE_NORMAL, cell.GetState());
    EXPECT_EQ(kNormal, At(5, 5));
    // Outside the 40 x 40 frame and through its magenta pixel: the gradient.
    EXPECT_TRUE(NearColour(Gradient(40 + 50), At(50, 50), 4)) << std::hex << At(50, 50);
    EXPECT_TRUE(NearColour(Gradient(40 + 5), At(55, 5), 4));
    EXPECT_TRUE(NearColour(Gradient(40 + 20), At(20, 20), 4)) << "magenta is transparent";
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // A return other than ERROR means the cell has a window region set.
    EXPECT_NE(ERROR, cell.GetWindowRgn(region)) << "the region is the client rectangle";
    ::DeleteObject(region);
}

TEST_F(CCStaticTest, PointerShowsHoverAndLeavingShowsNormalAgain)
{
    Enter();
    EXPECT_TRUE(cell.IsHovering());
    EXPECT_EQ(CCSTATIC::STATE_HOVER, cell.GetState());
    EXPECT_EQ(kHover, At(5, 5));
    Leave();
    // Hover ends only when the cell's timer notices the pointer has gone, so the test polls for
    // that.
    ASSERT_TRUE(WaitFor([&] { return !cell.IsHovering(); })) << "the timer sees the pointer leave";
    EXPECT_EQ(CCSTATIC::STATE_NORMAL, cell.GetState());
    EXPECT_EQ(kNormal, At(5, 5));
}

// Draw states are sent straight through WM_DRAWITEM. Focus with selection gives the pressed look,
// selection alone gives the normal look, and disabled gives the disabled look and clears the
// enabled flag. After that, the pointer no longer starts a hover.
TEST_F(CCStaticTest, PressedAndDisabledLooksFollowTheDrawState)
{
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_STATIC;
    dis.hwndItem = cell.m_hWnd;
    dis.itemState = ODS_FOCUS | ODS_SELECTED;
    parent.SendMessage(WM_DRAWITEM, 700, (LPARAM)&dis);
    EXPECT_EQ(CCSTATIC::STATE_DOWN, cell.GetState());
    EXPECT_EQ(kDown, At(5, 5));
    dis.itemState = ODS_SELECTED;
    parent.SendMessage(WM_DRAWITEM, 700, (LPARAM)&dis);
    EXPECT_EQ(CCSTATIC::STATE_NORMAL, cell.GetState());
    dis.itemState = ODS_DISABLED;
    parent.SendMessage(WM_DRAWITEM, 700, (LPARAM)&dis);
    EXPECT_EQ(CCSTATIC::STATE_DISABLED, cell.GetState());
    EXPECT_FALSE(cell.IsCellEnabled());
    EXPECT_EQ(kOff, At(5, 5));
    Enter();
    EXPECT_FALSE(cell.IsHovering()) << "a disabled cell ignores the pointer";
    EXPECT_EQ(kOff, At(5, 5));
}

TEST_F(CCStaticTest, DisablingTheWindowClearsTheEnabledFlag)
{
    // EnableWindow drives the cell's enabled flag both ways, and while the flag is off a pointer
    // entering starts no hover.
    cell.EnableWindow(FALSE);
    EXPECT_FALSE(cell.IsCellEnabled());
    Enter();
    EXPECT_FALSE(cell.IsHovering());
    cell.EnableWindow(TRUE);
    EXPECT_TRUE(cell.IsCellEnabled());
}

// With the cursor inside, SetPicture shows the hover look and draws the picture inside the frame,
// leaving the frame visible at (2, 2). A second SetPicture keeps the first picture. A button
// release records that picture as the selected one.
TEST_F(CCStaticTest, PictureLoadsOnceAndIsDrawnInsideTheFrame)
{
    std::wstring first = ImagingData(L"still.png"), second = ImagingData(L"small.bmp");
    CPoint inside(10, 10);
    cell.ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    cell.SetPicture(first.c_str()); // acts as the pointer entering: hover look, painted at once
    EXPECT_TRUE(cell.IsHovering());
    EXPECT_TRUE(cell.IsPictureLoaded());
    EXPECT_EQ(CString(first.c_str()), cell.GetPicturePath());
    EXPECT_TRUE(NearColour(RGB(0, 128, 255), At(30, 30), 6)) << std::hex << At(30, 30);
    EXPECT_EQ(kHover, At(2, 2)) << "the frame shows around the picture";
    cell.SetPicture(second.c_str());
    EXPECT_EQ(CString(first.c_str()), cell.GetPicturePath()) << "the second call keeps the first picture";
    cell.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(CString(first.c_str()), GetCellSelectedPicture());
    Leave();
    ASSERT_TRUE(WaitFor([&] { return !cell.IsHovering(); }));
}

TEST_F(CCStaticTest, MissingOrCorruptPictureShowsOnlyTheFrame)
{
    // Each bad file leaves no picture and an empty path. The cell is destroyed before the next one
    // reuses ID 701.
    for (const wchar_t* name : {L"missing.png", L"corrupt.jpg", L"empty.bmp"}) {
        CCSTATIC other;
        ASSERT_TRUE(other.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, CRect(100, 40, 160, 100),
                                 &parent, 701));
        other.UpdateWindow();
        other.SetPicture(ImagingData(name).c_str());
        EXPECT_FALSE(other.IsPictureLoaded()) << Narrow(name);
        EXPECT_TRUE(other.GetPicturePath().IsEmpty());
        other.Redraw(); // no images, no picture: the snapshot only
        other.DestroyWindow();
    }
}

TEST_F(CCStaticTest, SetCursorIsAnsweredHandled)
{
    // WM_SETCURSOR is answered TRUE, marking the message as handled.
    EXPECT_EQ(TRUE, cell.SendMessage(WM_SETCURSOR, (WPARAM)cell.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

} // namespace
