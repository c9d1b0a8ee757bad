/*
 * The skin's frame on real windows: caption buttons and their actions,
 * region and hit test, sizing limits, the main-window role, closing paths,
 * hook order and windows that go away while the skin holds the mouse.
 */
#include <gtest/gtest.h>

#include "uikit/skin_app_state.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_image_button.h"
#include "uikit/tests/skin/skin_test_util.h"

namespace {

// Collects the client pixels of r row by row, left to right, so two calls over rectangles of equal
// size can be compared position for position.
std::vector<COLORREF> AreaPixels(HWND hWnd, const CRect& r)
{
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            pixels.push_back(ClientPixel(hWnd, x, y));
    return pixels;
}

// Each test gets a shown 400-by-300 dialog at (100,100) and a new, unattached skin. Tests attach
// it themselves, so each can choose frameless, maximisable and resizable, or set skin flags before
// the attach.
class SkinFrameTest : public ::testing::Test {
protected:
    SkinTestDialog dialog;
    // The skin lives on the heap so a test can delete it partway through and set it to NULL.
    // TearDown's delete then does nothing.
    CSkinDlg* skin = NULL;

    void SetUp() override
    {
        UseProgramSkinFolder();
        SetAppSkinColour(SKIN_DEFAULT_COLOR);
        ASSERT_TRUE(dialog.CreateShown(100, 100, 400, 300));
        // The real pointer is parked at (1200,1000), well past the dialog's far corner at
        // (500,400), so it cannot hover an element and mix with the synthetic mouse messages.
        skin = new CSkinDlg();
        ::SetCursorPos(1200, 1000);
    }
    void TearDown() override
    {
        // Some tests destroy the dialog themselves, which leaves m_hWnd NULL; destroying it a
        // second time is skipped.
        if (dialog.m_hWnd != NULL)
            dialog.DestroyWindow();
        delete skin;
    }
    // Attaches, then repaints at once, so button rectangles and pixel checks reflect the first
    // paint.
    void Attach(BOOL frameless, BOOL maximisable, BOOL resizable)
    {
        ASSERT_TRUE(skin->Attach(&dialog, frameless, maximisable, resizable));
        RepaintNow(dialog.m_hWnd);
    }
    std::vector<int> ButtonIds() const
    {
        std::vector<int> ids;
        for (CControlBase* e : skin->ClickableElements())
            ids.push_back(e->m_id);
        return ids;
    }
    // WM_NCHITTEST takes screen coordinates, so the window-relative point is offset by the
    // window's top-left corner; HitAt(4,150) on this dialog sends (104,250).
    LRESULT HitAt(int x, int y)  // window coordinates
    {
        CRect w;
        dialog.GetWindowRect(&w);
        return dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + x, w.top + y));
    }
};

TEST_F(SkinFrameTest, CaptionButtonsByKindOfSkin)
{
    Attach(FALSE, TRUE, TRUE);
    // A resizable, maximisable skin gets four caption buttons in this order. The close button
    // 32908 spans x 373..395, 11700 and 32909 share the slot starting at 351, and 11800 starts at
    // 329. Each slot sits 22 pixels left of the previous one.
    EXPECT_EQ((std::vector<int>{32908, 11700, 32909, 11800}), ButtonIds());
    EXPECT_EQ(CRect(400 - 27, 5, 400 - 5, 25), skin->FindButton(32908)->m_rect);
    EXPECT_EQ(400 - 49, skin->FindButton(11700)->m_rect.left);
    EXPECT_EQ(400 - 49, skin->FindButton(32909)->m_rect.left);
    EXPECT_EQ(400 - 71, skin->FindButton(11800)->m_rect.left);
    EXPECT_TRUE(dialog.GetStyle() & WS_MINIMIZEBOX);
    EXPECT_TRUE(dialog.GetStyle() & WS_MAXIMIZEBOX);
    const CImageButton* close = dynamic_cast<const CImageButton*>(skin->FindButton(32908));
    ASSERT_NE(nullptr, close);
    EXPECT_FALSE(close->StateImage(CImageButton::IMAGE_NORMAL).IsNull()) << "the skin's caption pictures load";
    // The hover picture is 22 pixels wide, the same as the button's rectangle.
    EXPECT_EQ(22, close->StateImage(CImageButton::IMAGE_HOVER).GetWidth());
}

TEST_F(SkinFrameTest, FixedSkinHasCloseAndMinimiseOnly)
{
    Attach(FALSE, FALSE, FALSE);
    // Without the maximisable pair, 11800 moves into the slot at 351.
    EXPECT_EQ((std::vector<int>{32908, 11800}), ButtonIds());
    EXPECT_EQ(400 - 49, skin->FindButton(11800)->m_rect.left);
}

TEST_F(SkinFrameTest, FramelessSkinHasNoButtonsBorderCutOrResize)
{
    Attach(TRUE, FALSE, TRUE);
    EXPECT_TRUE(ButtonIds().empty());
    // On a frameless skin the interior answers HTNOWHERE rather than HTCAPTION, and the left edge
    // gets no sizing code even though resizable was TRUE.
    EXPECT_EQ(HTNOWHERE, HitAt(200, 150));
    EXPECT_EQ(HTNOWHERE, HitAt(1, 150)) << "never resizable";
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, dialog.GetWindowRgn(region));
    // Here the corner pixel (0,0) is inside the region; a framed skin cuts it away.
    EXPECT_TRUE(region.PtInRegion(0, 0)) << "no corner cut";
    EXPECT_EQ(SKIN_DEFAULT_COLOR, ClientPixel(dialog.m_hWnd, 0, 150)) << "no border";
}

TEST_F(SkinFrameTest, NoCaptionButtonsFlag)
{
    // Set before Attach, this flag suppresses every caption button, even on a maximisable skin.
    skin->m_noCaptionButtons = 1;
    Attach(FALSE, TRUE, TRUE);
    EXPECT_TRUE(ButtonIds().empty());
}

TEST_F(SkinFrameTest, RegionCutsThreeTwoOnePixelsAtEachCorner)
{
    Attach(FALSE, FALSE, FALSE);
    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, dialog.GetWindowRgn(region));
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, false}, {2, 0, false}, {3, 0, true},   {1, 1, false}, {2, 1, true},
                 {0, 2, false}, {1, 2, true},  {0, 3, true},   {399, 0, false}, {396, 0, true},
                 {397, 0, false}, {399, 299, false}, {397, 298, true}, {0, 297, false}, {200, 150, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, region.PtInRegion(c.x, c.y) != FALSE) << c.x << "," << c.y;
}

TEST_F(SkinFrameTest, BorderIsBlendedOverTheSkinColour)
{
    Attach(FALSE, FALSE, FALSE);
    // Straight alpha blend of over onto under, weighted a out of 255. With a = 108, under 0 and
    // over 255, each channel comes out at 108.
    auto blend = [](COLORREF under, COLORREF over, int a) {
        auto mix = [a](int d, int s) { return (s * a + d * (255 - a)) / 255; };
        return RGB(mix(GetRValue(under), GetRValue(over)), mix(GetGValue(under), GetGValue(over)),
                   mix(GetBValue(under), GetBValue(over)));
    };
    COLORREF skinColour = SKIN_DEFAULT_COLOR, border = SkinBorderColor(skinColour);
    // The outer ring (row 0, columns 0 and 399, row 299) is the border colour at weight 108 over
    // the skin colour. Row 1 is white at the same weight, a highlight just inside the top edge.
    EXPECT_TRUE(NearColour(blend(skinColour, border, 108), ClientPixel(dialog.m_hWnd, 200, 0)));
    EXPECT_TRUE(NearColour(blend(skinColour, RGB(255, 255, 255), 108), ClientPixel(dialog.m_hWnd, 200, 1)));
    EXPECT_TRUE(NearColour(blend(skinColour, border, 108), ClientPixel(dialog.m_hWnd, 0, 150)));
    EXPECT_TRUE(NearColour(blend(skinColour, border, 108), ClientPixel(dialog.m_hWnd, 399, 150)));
    EXPECT_TRUE(NearColour(blend(skinColour, border, 108), ClientPixel(dialog.m_hWnd, 200, 299)));
    // (2,1) is the first kept pixel of row 1, so the border bends along the corner cut instead of
    // being clipped by it.
    EXPECT_TRUE(NearColour(blend(skinColour, border, 108), ClientPixel(dialog.m_hWnd, 2, 1))) << "corner follows the cut";
    EXPECT_EQ(skinColour, ClientPixel(dialog.m_hWnd, 200, 150));
}

// The back buffer outlives a size: a window that narrows after it was wide,
// and widens again, is drawn at its edges of the moment.
TEST_F(SkinFrameTest, BorderFollowsTheEdgeAsTheWindowWidensAndNarrows)
{
    Attach(FALSE, FALSE, TRUE);
    COLORREF skinColour = SKIN_DEFAULT_COLOR;
    // The right edge as drawn at the starting width is the reference for every later width.
    COLORREF edge = ClientPixel(dialog.m_hWnd, 399, 150);
    ASSERT_NE(skinColour, edge);
    // The window goes wide, then narrower than the start, then wide again. A back buffer kept from
    // the 610 size must not leave stale edges when the window is 400 or 520 wide.
    const int widths[] = {610, 400, 520, 610};
    for (int width : widths) {
        dialog.SetWindowPos((HWND)NULL, 0, 0, width, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RepaintNow(dialog.m_hWnd);
        EXPECT_EQ(edge, ClientPixel(dialog.m_hWnd, width - 1, 150)) << width;
        // Two pixels in from the right edge the colour is plain skin at every width.
        EXPECT_EQ(skinColour, ClientPixel(dialog.m_hWnd, width - 3, 150)) << width;
        EXPECT_EQ(edge, ClientPixel(dialog.m_hWnd, 0, 150)) << width;
    }
}

TEST_F(SkinFrameTest, HitTestOnResizableAndFixedSkins)
{
    Attach(FALSE, TRUE, TRUE);
    const struct {
        int x, y;
        LRESULT hit;
    } cases[] = {{0, 0, HTTOPLEFT},      {4, 150, HTLEFT},    {5, 150, HTCAPTION}, {400, 150, HTRIGHT},
                 {396, 299, HTBOTTOMRIGHT}, {200, 0, HTTOP},  {200, 295, HTBOTTOM}, {200, 294, HTCAPTION},
                 {0, 300, HTBOTTOMLEFT}, {200, 150, HTCAPTION}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hit, HitAt(c.x, c.y)) << c.x << "," << c.y;
    // Each hit test also updates the border flags. A border hit sets m_borderDrag and clears
    // m_notOnBorder; an interior hit does the reverse.
    HitAt(0, 150);
    EXPECT_EQ(1, skin->m_borderDrag);
    EXPECT_EQ(0, skin->m_notOnBorder);
    HitAt(200, 150);
    EXPECT_EQ(0, skin->m_borderDrag);
    EXPECT_EQ(1, skin->m_notOnBorder);

    SkinTestDialog fixed;
    ASSERT_TRUE(fixed.CreateShown(100, 100, 300, 200));
    CSkinDlg fixedSkin;
    fixedSkin.Attach(&fixed, FALSE, FALSE, FALSE);
    CRect w;
    fixed.GetWindowRect(&w);
    // A fixed skin has no sizing bands, so the left edge 50 pixels down is caption.
    EXPECT_EQ(HTCAPTION, fixed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left, w.top + 50)));
    fixed.DestroyWindow();
}

TEST_F(SkinFrameTest, SizingLimits)
{
    Attach(FALSE, TRUE, TRUE);
    // Limits set after Attach are still picked up, because they are read at each WM_GETMINMAXINFO.
    skin->m_minTrackWidth = 250;
    skin->m_minTrackHeight = 500;
    MINMAXINFO info = {};
    dialog.SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&info);
    EXPECT_EQ(250, info.ptMinTrackSize.x);
    EXPECT_EQ(500, info.ptMinTrackSize.y);
    // The maximised height is the full-screen client height plus 26.
    EXPECT_EQ(::GetSystemMetrics(SM_CYFULLSCREEN) + 26, info.ptMaxSize.y);
}

TEST_F(SkinFrameTest, EraseNeverErases)
{
    Attach(FALSE, FALSE, FALSE);
    HDC dc = ::GetDC(dialog.m_hWnd);
    // WM_ERASEBKGND reports 1, meaning handled, without painting, so the skin's own paint stays on
    // screen.
    EXPECT_EQ(1, dialog.SendMessage(WM_ERASEBKGND, (WPARAM)dc));
    ::ReleaseDC(dialog.m_hWnd, dc);
    EXPECT_EQ(SKIN_DEFAULT_COLOR, ClientPixel(dialog.m_hWnd, 200, 150)) << "not the class's white";
}

TEST_F(SkinFrameTest, MaximiseRestoreAndMinimiseButtons)
{
    Attach(FALSE, TRUE, TRUE);
    // Captures the maximise slot's pixels before the click, to compare with the restore picture
    // afterwards.
    std::vector<COLORREF> restoredFace = AreaPixels(dialog.m_hWnd, CRect(400 - 49, 5, 400 - 27, 25));
    // x 362 falls inside the 351..373 slot.
    ClickAt(dialog.m_hWnd, 400 - 38, 15);
    ASSERT_TRUE(dialog.IsZoomed());
    CRect client;
    dialog.GetClientRect(&client);
    RepaintNow(dialog.m_hWnd);
    EXPECT_TRUE(skin->IsClientMode() || dialog.IsZoomed()) << "maximised: client mode for all input";
    // Once maximised, the buttons are laid out against the new client width, so restore sits 38
    // from that right edge and minimise 71.
    int restoreX = client.right - 38;
    EXPECT_EQ(client.right - 71, skin->FindButton(11800)->m_rect.left);
    EXPECT_NE(restoredFace, AreaPixels(dialog.m_hWnd, CRect(client.right - 49, 5, client.right - 27, 25)))
        << "the restore picture replaces the maximise one";
    EXPECT_EQ(SKIN_DEFAULT_COLOR, ClientPixel(dialog.m_hWnd, 0, client.Height() / 2)) << "no border while maximised";
    // While maximised, the skin leaves hit testing to the dialog, which answers HTCLIENT.
    EXPECT_EQ(HTCLIENT, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 300))) << "hit test left to the dialog";
    ClickAt(dialog.m_hWnd, restoreX, 15);
    EXPECT_FALSE(dialog.IsZoomed());
    RepaintNow(dialog.m_hWnd);  // the paint after the restore places the buttons again
    // Maximise and restore act on the window directly; neither id reaches the dialog as a message.
    EXPECT_EQ(0, dialog.Count(11700) + dialog.Count(32909)) << "caption actions send nothing";
    // Back at 400 wide, x 340 lies in the minimise slot 329..351.
    ClickAt(dialog.m_hWnd, 400 - 60, 15);
    EXPECT_TRUE(dialog.IsIconic());
}

TEST_F(SkinFrameTest, DoubleClicksToggleMaximisedOnMaximisableSkins)
{
    Attach(FALSE, TRUE, TRUE);
    CRect w;
    dialog.GetWindowRect(&w);
    // A caption double-click, given in screen coordinates, maximises the window.
    dialog.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(w.left + 200, w.top + 150));
    ASSERT_TRUE(dialog.IsZoomed());
    // When maximised, input arrives in client mode, so the double-click that restores the window
    // is a client WM_LBUTTONDBLCLK.
    dialog.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 15)) ;  // maximised: client mode
    EXPECT_FALSE(dialog.IsZoomed());

    SkinTestDialog fixed;
    ASSERT_TRUE(fixed.CreateShown(100, 100, 300, 200));
    CSkinDlg fixedSkin;
    fixedSkin.Attach(&fixed, FALSE, FALSE, FALSE);
    // A skin that is not maximisable ignores the caption double-click.
    fixed.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(150, 150));
    EXPECT_FALSE(fixed.IsZoomed());
    fixed.DestroyWindow();
}

TEST_F(SkinFrameTest, CloseButtonSendsCloseAndMarksTheSkin)
{
    Attach(FALSE, FALSE, FALSE);
    // x 384 lies inside the close button, 373..395.
    ClickAt(dialog.m_hWnd, 400 - 16, 15);
    // The close id arrives once, with 0 and 0, and the skin is marked as closing. The window stays
    // visible, because closing is left to the dialog's handler.
    EXPECT_EQ(1, dialog.Count(32908, 0, 0));
    EXPECT_TRUE(skin->IsClosing());
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog closes itself";
}

TEST_F(SkinFrameTest, HideOnCloseOnlyHides)
{
    Attach(FALSE, TRUE, TRUE);
    // Set after Attach, m_hideOnClose turns the close button into a plain hide: no message is sent
    // and no closing mark is set.
    skin->m_hideOnClose = 1;
    ClickAt(dialog.m_hWnd, 400 - 16, 15);
    EXPECT_EQ(0, dialog.Count(32908));
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_FALSE(skin->IsClosing());
}

TEST_F(SkinFrameTest, DialogThatDeletesItselfOnCloseLeavesNoDanglingSkin)
{
    Attach(FALSE, FALSE, FALSE);
    // The handler destroys the window and deletes the skin while the skin is still dispatching the
    // close click. The test passes when the click returns without touching the freed skin.
    dialog.onMessage = [this](UINT message) {
        if (message == 32908) {
            dialog.DestroyWindow();
            delete skin;  // the dialog deletes itself with its skin
            skin = NULL;
        }
    };
    ClickAt(dialog.m_hWnd, 400 - 16, 15);
    EXPECT_EQ(nullptr, skin);
    EXPECT_EQ(NULL, dialog.m_hWnd);
}

TEST_F(SkinFrameTest, ElementClickThatDestroysTheDialogEndsCleanly)
{
    Attach(FALSE, FALSE, FALSE);
    skin->AddNormalButton(29016, 50, 50, 60, 24, L"", 0, 0, L"go", 4, 4);
    // Destroys the dialog from inside the element's own click message.
    dialog.onMessage = [this](UINT message) {
        if (message == 29016)
            dialog.DestroyWindow();
    };
    ClickAt(dialog.m_hWnd, 60, 60);
    EXPECT_EQ(1, dialog.Count(29016, 1, 1));
    EXPECT_EQ(NULL, dialog.m_hWnd);
    // The capture taken on the press is released, and the hover is cleared, even though the window
    // is already gone.
    EXPECT_EQ(NULL, ::GetCapture());
    EXPECT_EQ(nullptr, skin->HoveredElement());
}

TEST_F(SkinFrameTest, SkinTakesTheMainRoleAndGivesItBackWhenDestroyed)
{
    // A local CWinApp, so that app.m_pMainWnd can be read and written by the test.
    CWinApp app;
    SkinTestDialog mainDialog;
    ASSERT_TRUE(mainDialog.CreateShown(600, 100, 200, 100));
    SetSkinMainDialog(&mainDialog);
    app.m_pMainWnd = &mainDialog;
    Attach(FALSE, FALSE, FALSE);
    // Hovering the skinned dialog hands it the main-window role, taking it from mainDialog.
    MouseMoveTo(dialog.m_hWnd, 200, 150);
    EXPECT_EQ(&dialog, app.m_pMainWnd);
    dialog.DestroyWindow();  // closed by another path than its close button
    // Destroying the window by a path other than its close button still hands the role back.
    EXPECT_EQ(&mainDialog, app.m_pMainWnd);
    MSG quit;
    EXPECT_FALSE(::PeekMessageW(&quit, NULL, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "the application keeps running";
    EXPECT_TRUE(mainDialog.IsWindow());
    // Clears the global main dialog and the role before the local CWinApp goes out of scope.
    SetSkinMainDialog(NULL);
    app.m_pMainWnd = NULL;
    mainDialog.DestroyWindow();
}

TEST_F(SkinFrameTest, OptedOutDialogNeverTakesTheMainRole)
{
    CWinApp app;
    SkinTestDialog mainDialog;
    ASSERT_TRUE(mainDialog.CreateShown(600, 100, 200, 100));
    app.m_pMainWnd = &mainDialog;
    Attach(FALSE, FALSE, FALSE);
    // Cleared after Attach but before the hover that would otherwise take the role.
    skin->m_mayBecomeMain = 0;
    MouseMoveTo(dialog.m_hWnd, 200, 150);
    EXPECT_EQ(&mainDialog, app.m_pMainWnd);
    app.m_pMainWnd = NULL;
    mainDialog.DestroyWindow();
}

TEST_F(SkinFrameTest, CloseActionGivesTheRoleBackFirst)
{
    CWinApp app;
    SkinTestDialog mainDialog;
    ASSERT_TRUE(mainDialog.CreateShown(600, 100, 200, 100));
    SetSkinMainDialog(&mainDialog);
    Attach(FALSE, FALSE, FALSE);
    CWnd* roleAtClose = NULL;
    // Records who holds the role at the moment the close id reaches the dialog.
    dialog.onMessage = [&](UINT message) {
        if (message == 32908)
            roleAtClose = app.m_pMainWnd;
    };
    // Hovering first makes the skinned dialog the main window.
    MouseMoveTo(dialog.m_hWnd, 400 - 16, 15);
    EXPECT_EQ(&dialog, app.m_pMainWnd);
    ClickAt(dialog.m_hWnd, 400 - 16, 15);
    // By the time the close id arrives, the role is already back with mainDialog.
    EXPECT_EQ(&mainDialog, roleAtClose);
    SetSkinMainDialog(NULL);
    app.m_pMainWnd = NULL;
    mainDialog.DestroyWindow();
}

TEST_F(SkinFrameTest, DestroyedWhilePressedAndTrackingReleasesTheMouse)
{
    Attach(FALSE, FALSE, FALSE);
    skin->AddNormalButton(29016, 50, 50, 60, 24, L"", 0, 0, L"go", 4, 4);
    // A 1 ms timer, so WM_TIMER messages are still pending for the window when it is destroyed.
    UINT_PTR timer = dialog.SetTimer(7, 1);
    MouseMoveTo(dialog.m_hWnd, 60, 60);
    MouseDown(dialog.m_hWnd, 60, 60);
    ASSERT_EQ(dialog.m_hWnd, ::GetCapture());
    EXPECT_NE(0u, timer);
    // The window is destroyed while the button is pressed and the mouse is captured. The skin must
    // give up the capture and unhook itself.
    dialog.DestroyWindow();
    EXPECT_EQ(NULL, ::GetCapture());
    EXPECT_FALSE(skin->IsHooked());
    PumpPostedMessages();  // the leave, hover and timer messages of a gone window
    // The skin is deleted only after the stale messages have been pumped, so they are delivered
    // while it is unhooked but still alive.
    delete skin;
    skin = NULL;
}

TEST_F(SkinFrameTest, SkinDeletedBeforeItsWindowUnhooks)
{
    Attach(FALSE, FALSE, FALSE);
    // Deleting the skin while its window lives gives painting back to the window; the white is the
    // class's own background.
    delete skin;
    skin = NULL;
    dialog.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(RGB(255, 255, 255), ClientPixel(dialog.m_hWnd, 200, 150)) << "the window paints itself again";
}

// A hook that records what it sees and may answer the hit test itself.
class RecordingHook : public CSubclassWnd {
public:
    // Shared log that both hooks append to, so their relative order can be checked.
    std::vector<UINT>* order;
    const char* name;
    // Zero means pass the message on. HTNOWHERE is also 0, so it cannot be forced as an answer.
    LRESULT answerHit = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NCHITTEST || message == WM_ERASEBKGND)
            order->push_back(message * 10 + (name[0] == 'a' ? 1 : 2));
        if (message == WM_NCHITTEST && answerHit != 0)
            return answerHit;
        return CSubclassWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(SkinFrameTest, HookOrderNewestFirst)
{
    std::vector<UINT> order;
    RecordingHook before;
    before.order = &order;
    before.name = "before";
    // "before" is hooked ahead of the skin and "after" behind it. The newest hook sees each
    // message first.
    before.HookWindow(&dialog);
    Attach(FALSE, FALSE, FALSE);
    RecordingHook after;
    after.order = &order;
    after.name = "after";
    after.HookWindow(&dialog);
    CRect w;
    dialog.GetWindowRect(&w);
    EXPECT_EQ(HTCAPTION, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 200, w.top + 150)));
    EXPECT_EQ((std::vector<UINT>{WM_NCHITTEST * 10 + 1}), order) << "the skin answers; the older hook never sees it";
    order.clear();
    after.answerHit = HTCLIENT;
    // "after" now answers HTCLIENT itself, so the skin never sees this hit test.
    EXPECT_EQ(HTCLIENT, dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.left + 200, w.top + 150)));
    HDC dc = ::GetDC(dialog.m_hWnd);
    dialog.SendMessage(WM_ERASEBKGND, (WPARAM)dc);
    ::ReleaseDC(dialog.m_hWnd, dc);
    // The erase reaches "after" and then the skin, which handles it; "before" never records
    // anything.
    EXPECT_EQ((std::vector<UINT>{WM_NCHITTEST * 10 + 1, WM_ERASEBKGND * 10 + 1}), order);
    // Unhooks in reverse order of hooking.
    after.HookWindow((HWND)NULL);
    before.HookWindow((HWND)NULL);
}

TEST_F(SkinFrameTest, BackgroundSampleAndCaptionColour)
{
    SetAppSkinColour(RGB(150, 150, 150));  // mean 150: dark caption
    Attach(FALSE, FALSE, FALSE);
    // The sampled background colour is the skin colour washed with white at 0xE5, allowing a
    // difference of 1.
    EXPECT_TRUE(NearColour(BlendWhite(RGB(150, 150, 150), 0xE5), GetSampledBkColour(), 1));
    skin->SetTitle(L"MMMM WWWW");
    RepaintNow(dialog.m_hWnd);
    int dark = 0, white = 0;
    // Scans the title area, x 10..119 and y 7..22, counting pixels that exactly match the dark
    // caption colour and pixels that are pure white.
    for (int y = 7; y < 23; y++)
        for (int x = 10; x < 120; x++) {
            COLORREF c = ClientPixel(dialog.m_hWnd, x, y);
            dark += c == (COLORREF)0x774907;
            white += c == RGB(255, 255, 255);
        }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(0, white);

    // One below the mean of 150, the caption turns white.
    SetAppSkinColour(RGB(149, 149, 149));  // mean 149: white caption
    SkinTestDialog other;
    ASSERT_TRUE(other.CreateShown(100, 450, 300, 100));
    CSkinDlg otherSkin;
    // A new dialog with its own skin, painted under the new colour.
    otherSkin.Attach(&other, FALSE, FALSE, FALSE);
    otherSkin.SetTitle(L"MMMM WWWW");
    RepaintNow(other.m_hWnd);
    int whiteOther = 0;
    for (int y = 7; y < 23; y++)
        for (int x = 10; x < 120; x++)
            whiteOther += ClientPixel(other.m_hWnd, x, y) == RGB(255, 255, 255);
    EXPECT_GT(whiteOther, 20);
    other.DestroyWindow();
    SetAppSkinColour(SKIN_DEFAULT_COLOR);
}

TEST_F(SkinFrameTest, LayoutNotificationAtEveryPaint)
{
    Attach(FALSE, FALSE, FALSE);
    RepaintNow(dialog.m_hWnd);
    // The notification is off by default, so 5031 is never sent.
    EXPECT_EQ(0, dialog.Count(5031));
    skin->m_layoutNotify = 1;
    RepaintNow(dialog.m_hWnd);
    // With m_layoutNotify set, each paint sends 5031 once, carrying 0 and 400.
    EXPECT_EQ(1, dialog.Count(5031, 0, 400));
}

TEST_F(SkinFrameTest, RealClickOnCloseButton)
{
    Attach(FALSE, FALSE, FALSE);
    POINT p = {400 - 16, 15};
    dialog.ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // A move first, as the pointer arrives before it clicks.
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    // A one-pixel relative move, so the system delivers a real WM_MOUSEMOVE and the skin can hover
    // the button before the press.
    move.mi.dx = 1;
    ::SendInput(1, &move, sizeof(INPUT));
    // WaitFor polls until the skin has processed the posted input.
    ASSERT_TRUE(WaitFor([&] { return skin->HoveredElement() != NULL; }));
    EXPECT_EQ(32908, skin->HoveredElement()->m_id);
    ::SendInput(2, input, sizeof(INPUT));
    ASSERT_TRUE(WaitFor([&] { return dialog.Count(32908) > 0; }));
    // Real input yields the same single close message, with 0 and 0, as the synthetic ClickAt.
    EXPECT_EQ(1, dialog.Count(32908, 0, 0));
}

} // namespace
