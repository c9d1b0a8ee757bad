/*
 * ie_notifier_test.cpp - the HTML notifier: its shape from the skin bitmap
 * (checked pixel by pixel), the slide in from the taskbar edge, staying until
 * closed, the slide out that ends in its own deletion, and a missing skin.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/client_context.h"
#include "res/resource.h"
#include "uikit/ie_notifier.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/html/html_test_util.h"
#include "uikit/tests/shell/shell_test_util.h"

namespace {

class CountedNotifier : public CIENotifier {
public:
    explicit CountedNotifier(bool* deleted) : m_deleted(deleted) {}
    ~CountedNotifier() override { *m_deleted = true; }

private:
    bool* m_deleted;
};

// The bitmap's pixels as 0x00RRGGBB, row by row from the top.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int& width, int& height)
{
    BITMAP info;
    ::GetObjectW(bitmap, sizeof(info), &info);
    width = info.bmWidth;
    height = info.bmHeight;
    std::vector<DWORD> raw((size_t)width * height);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    HDC screen = ::GetDC(NULL);
    ::GetDIBits(screen, bitmap, 0, height, raw.data(), &bmi, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    std::vector<COLORREF> pixels;
    for (DWORD p : raw)
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return pixels;
}

// Whether region holds exactly the non-magenta pixels left of the width
// rounded down to a multiple of 4 (the simple reference).
void ExpectShape(HRGN region, HBITMAP bitmap)
{
    int width, height;
    std::vector<COLORREF> pixels = Pixels(bitmap, width, height);
    int cut = width / 4 * 4;
    int wrong = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            bool expected = x < cut && pixels[(size_t)y * width + x] != RGB(255, 0, 255);
            wrong += (::PtInRegion(region, x, y) != FALSE) != expected;
        }
    EXPECT_EQ(0, wrong) << "pixels whose place in the shape is wrong";
}

class IENotifier : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (g_clientContext == NULL)
            g_clientContext = new ClientContext();
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    }
    RECT workArea;
};

} // namespace

TEST_F(IENotifier, RegionCutsMagentaAndTheColumnsPastAMultipleOfFour)
{
    struct Case {
        int width, height;
        std::vector<POINT> holes;
    } cases[] = {
        {10, 3, {{0, 0}, {9, 2}, {4, 1}, {7, 0}}},
        {8, 2, {}},
        {3, 3, {{1, 1}}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        HDC screen = ::GetDC(NULL);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, c.width, c.height);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        RECT all = {0, 0, c.width, c.height};
        HBRUSH grey = ::CreateSolidBrush(RGB(200, 200, 200));
        ::FillRect(dc, &all, grey);
        ::DeleteObject(grey);
        for (POINT p : c.holes)
            ::SetPixel(dc, p.x, p.y, RGB(255, 0, 255));
        ::SetPixel(dc, 0, c.height - 1, RGB(254, 0, 255)); // near magenta stays
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::ReleaseDC(NULL, screen);
        HRGN region = CIENotifier::RegionFromBitmap(bitmap);
        if (c.width < 4) {
            // Nothing is left of a bitmap narrower than 4 pixels.
            ASSERT_NE(nullptr, region);
            RECT box;
            EXPECT_EQ(NULLREGION, ::GetRgnBox(region, &box)) << c.width;
        } else {
            ASSERT_NE(nullptr, region);
            ExpectShape(region, bitmap);
        }
        ::DeleteObject(region);
        ::DeleteObject(bitmap);
    }
    EXPECT_EQ(nullptr, CIENotifier::RegionFromBitmap(NULL));
}

TEST_F(IENotifier, SlidesInStaysUntilClosedThenSlidesOutAndGoes)
{
    TestLog log;
    CWnd mainWindow;
    ASSERT_TRUE(CreateTestWindow(&mainWindow));
    bool deleted = false;
    CountedNotifier* notifier = new CountedNotifier(&deleted);
    ASSERT_TRUE(notifier->Create(&mainWindow));
    HWND window = notifier->m_hWnd;
    EXPECT_TRUE(notifier->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_FALSE(notifier->IsWindowVisible());
    ASSERT_TRUE(notifier->LoadSkin());
    HBITMAP reference = ::LoadBitmapW(::GetModuleHandleW(NULL), MAKEINTRESOURCEW(IDB_IENOTIFIER_SKIN));
    BITMAP info;
    ::GetObjectW(reference, sizeof(info), &info);
    EXPECT_EQ(info.bmWidth, notifier->m_width);
    EXPECT_EQ(info.bmHeight, notifier->m_height);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, notifier->GetWindowRgn(shape));
    ExpectShape(shape, reference);
    ::DeleteObject(shape);
    ::DeleteObject(reference);

    // The close button and the view, placed as the window lays them out.
    HWND close = ::GetDlgItem(window, IENOTIFIER_CLOSE_ID);
    ASSERT_NE(nullptr, close);
    RECT r;
    ::GetWindowRect(close, &r);
    ::MapWindowPoints(NULL, window, (LPPOINT)&r, 2);
    EXPECT_EQ(207, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(20, r.right - r.left);
    HWND view = ::GetDlgItem(window, IENOTIFIER_PLACEHOLDER_ID);
    ASSERT_EQ(notifier->m_view.m_hWnd, view);
    ::GetWindowRect(view, &r);
    ::MapWindowPoints(NULL, window, (LPPOINT)&r, 2);
    EXPECT_EQ(1, r.left);
    EXPECT_EQ(23, r.top);
    EXPECT_EQ(234, r.right - r.left);
    EXPECT_EQ(135, r.bottom - r.top);
    EXPECT_FALSE(notifier->m_view.m_newWindowInWebView) << "its links go to the system's browser";
    EXPECT_FALSE(notifier->m_view.m_scrollBars);

    notifier->SetHtml("<b>\xB9\xAB\xB8\xE6</b>");
    EXPECT_STREQ("<b>\xB9\xAB\xB8\xE6</b>", notifier->m_pendingHtml);

    // The taskbar is at the bottom here: in from below, 4 pixels a tick.
    notifier->Show();
    EXPECT_TRUE(notifier->IsWindowVisible());
    EXPECT_EQ(IENOTIFIER_FROM_BOTTOM, notifier->m_direction);
    EXPECT_EQ(workArea.right - notifier->m_width - 10, notifier->m_start.x);
    EXPECT_EQ(workArea.bottom, notifier->m_start.y);
    EXPECT_EQ((UINT)(500 / (notifier->m_height / 4)), notifier->m_inInterval);
    ASSERT_TRUE(WaitFor([&] { return notifier->m_state == IENOTIFIER_STAYING; }));
    int steps = (notifier->m_height + 3) / 4;
    notifier->GetWindowRect(&r);
    EXPECT_EQ(workArea.right - notifier->m_width - 10, r.left);
    EXPECT_EQ(workArea.bottom - 4 * steps, r.top);
    EXPECT_EQ(notifier->m_width, r.right - r.left);

    // The stay ends, the window stays.
    notifier->SendMessage(WM_TIMER, IENOTIFIER_TIMER_STAY);
    PumpPostedMessages();
    EXPECT_EQ(IENOTIFIER_STAYING, notifier->m_state);
    EXPECT_TRUE(::IsWindow(window));

    // Showing while sliding out snaps it back into place.
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IENOTIFIER_CLOSE_ID, BN_CLICKED), (LPARAM)close);
    EXPECT_EQ(IENOTIFIER_OUT, notifier->m_state);
    ASSERT_TRUE(WaitFor([&] { return deleted || notifier->m_pos.y > workArea.bottom - 4 * steps; }));
    ASSERT_FALSE(deleted);
    notifier->Show();
    EXPECT_EQ(IENOTIFIER_STAYING, notifier->m_state);
    EXPECT_EQ(workArea.bottom - notifier->m_height, notifier->m_pos.y);

    // The close button slides it out; at the start it is destroyed and deleted.
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IENOTIFIER_CLOSE_ID, BN_CLICKED), (LPARAM)close);
    ASSERT_TRUE(WaitFor([&] { return deleted; }));
    EXPECT_FALSE(::IsWindow(window));
    mainWindow.DestroyWindow();
}

TEST_F(IENotifier, WithoutItsSkinItHasNoSizeNoShapeAndStillEnds)
{
    CWnd mainWindow;
    ASSERT_TRUE(CreateTestWindow(&mainWindow));
    bool deleted = false;
    CountedNotifier* notifier = new CountedNotifier(&deleted);
    ASSERT_TRUE(notifier->Create(&mainWindow));
    HINSTANCE resources = AfxGetResourceHandle();
    AfxSetResourceHandle(::GetModuleHandleW(L"kernel32.dll"));
    EXPECT_FALSE(notifier->LoadSkin());
    AfxSetResourceHandle(resources);
    EXPECT_EQ(0, notifier->m_width);
    EXPECT_EQ(0, notifier->m_height);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ERROR, notifier->GetWindowRgn(shape));
    ::DeleteObject(shape);

    // No travel: no division by zero, it is in place at once and still closes.
    notifier->Show();
    ASSERT_TRUE(WaitFor([&] { return notifier->m_state == IENOTIFIER_STAYING; }));
    notifier->SendMessage(WM_COMMAND, MAKEWPARAM(IENOTIFIER_CLOSE_ID, BN_CLICKED),
                          (LPARAM)::GetDlgItem(notifier->m_hWnd, IENOTIFIER_CLOSE_ID));
    ASSERT_TRUE(WaitFor([&] { return deleted; }));
    mainWindow.DestroyWindow();
}

namespace {

// The screen colours of a window rectangle, top-down.
std::vector<COLORREF> ScreenColours(const RECT& r)
{
    CapturedPixels shot = CaptureScreen(r);
    std::vector<COLORREF> colours;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            colours.push_back(shot.Colour(x, y));
    return colours;
}

// The places of the notifier where its own skin shows: inside the shape and
// outside the close button and the view.
bool SkinShowsAt(HWND window, const std::vector<COLORREF>& skin, int width, int x, int y)
{
    if (x >= width / 4 * 4 || skin[(size_t)y * width + x] == RGB(255, 0, 255))
        return false;
    POINT p = {x, y};
    HWND child = ::ChildWindowFromPointEx(window, p, CWP_SKIPINVISIBLE);
    return child == window;
}

} // namespace

// The window slides in from below the screen: every row of it, not only the
// part that was on screen first, shows the skin once it is in place, and the
// view is no black hole.
TEST_F(IENotifier, ShowsItsWholeSkinOnScreenOnceIn)
{
    CWnd mainWindow;
    ASSERT_TRUE(CreateTestWindow(&mainWindow));
    bool deleted = false;
    CountedNotifier* notifier = new CountedNotifier(&deleted);
    ASSERT_TRUE(notifier->Create(&mainWindow));
    ASSERT_TRUE(notifier->LoadSkin());
    HWND window = notifier->m_hWnd;
    int width, height;
    std::vector<COLORREF> skin = Pixels(notifier->m_skin, width, height);
    notifier->SetHtml("<p>x</p>");
    notifier->Show();
    ASSERT_TRUE(WaitFor([&] { return notifier->m_state == IENOTIFIER_STAYING; }));

    RECT place;
    notifier->GetWindowRect(&place);
    int wrong = 0, lowestRight = -1;
    auto compare = [&] {
        std::vector<COLORREF> shown = ScreenColours(place);
        wrong = 0;
        lowestRight = -1;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                if (!SkinShowsAt(window, skin, width, x, y))
                    continue;
                if (shown[(size_t)y * width + x] != skin[(size_t)y * width + x])
                    wrong++;
                else
                    lowestRight = y;
            }
        return wrong == 0;
    };
    EXPECT_TRUE(WaitFor(compare)) << wrong << " skin pixels differ on screen; the lowest right row is " << lowestRight;
    EXPECT_EQ(height - 1, lowestRight);
    SaveScreenShot(place, L"ie_notifier");

    // Nothing inside the shape is left black where the window came in from
    // off the screen, the view's area (empty here, no HTML engine) included.
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, notifier->GetWindowRgn(shape));
    // The view is a child window that paints after the frame: wait for it.
    int black = 0;
    auto noBlack = [&] {
        std::vector<COLORREF> shown = ScreenColours(place);
        black = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                black += ::PtInRegion(shape, x, y) && shown[(size_t)y * width + x] == RGB(0, 0, 0);
        return black == 0;
    };
    EXPECT_TRUE(WaitFor(noBlack)) << black << " black pixels inside the shape";
    ::DeleteObject(shape);

    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(IENOTIFIER_CLOSE_ID, BN_CLICKED),
                   (LPARAM)::GetDlgItem(window, IENOTIFIER_CLOSE_ID));
    ASSERT_TRUE(WaitFor([&] { return deleted; }));
    mainWindow.DestroyWindow();
}
