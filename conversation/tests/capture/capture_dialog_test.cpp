// The capture dialog in real windows under Xvfb: a known picture is put on
// the screen, the dialog is driven with mouse and command messages from a
// second thread, and the written Capture.bmp is compared pixel by pixel with
// what was on the screen (and with the same shapes drawn by GDI for the
// annotation tools).
#include <gtest/gtest.h>

#include <windows.h>
#include <atomic>
#include <functional>
#include <stdio.h>
#include <string>
#include <thread>
#include <vector>

#include "conversation/capture_bitmap_file.h"
#include "conversation/capture_dlg.h"
#include "conversation/capture_geometry.h"
#include "classlib/gdi.h"
#include "engine/client_context.h"
// PumpUntil
#include "smiley/tests/smiley_test_support.h"
#include "tests/support/screen_capture.h"

namespace {

// 0x00RRGGBB pixels, top row first.
typedef CapturedPixels Pixels;

DWORD Rgb(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

HBITMAP MakeDib(int w, int h, DWORD** bits) { return CreateDib32(w, h, (void**)bits); }

Pixels GrabScreen(const RECT& r) { return CaptureScreen(r); }

// Reads a 24- or 32-bit BMP as written by WriteBitmapFile.
bool ReadBmp(const wchar_t* path, Pixels* out)
{
    FILE* f = _wfopen(path, L"rb");
    if (f == NULL)
        return false;
    std::vector<unsigned char> b;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return false;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    memcpy(&fh, &b[0], sizeof fh);
    memcpy(&ih, &b[14], sizeof ih);
    if (ih.biSize != 40 || (ih.biBitCount != 24 && ih.biBitCount != 32) || fh.bfSize != b.size())
        return false;
    int w = ih.biWidth, h = ih.biHeight > 0 ? ih.biHeight : -ih.biHeight;
    size_t stride = ((size_t)ih.biBitCount * w + 31) / 32 * 4;
    if (fh.bfOffBits + stride * h > b.size())
        return false;
    out->width = w;
    out->height = h;
    out->pixels.assign((size_t)w * h, 0);
    for (int y = 0; y < h; y++) {
        const unsigned char* row = &b[fh.bfOffBits + stride * (ih.biHeight > 0 ? h - 1 - y : y)];
        for (int x = 0; x < w; x++) {
            const unsigned char* px = row + x * (ih.biBitCount / 8);
            out->pixels[(size_t)y * w + x] = ((DWORD)px[2] << 16) | ((DWORD)px[1] << 8) | px[0];
        }
    }
    return true;
}

// The known picture: a shown pop-up at (50, 50), 600 x 500, every pixel
// different from its neighbours.
const RECT kPicture = {50, 50, 650, 550};

DWORD PatternAt(int x, int y) { return ((DWORD)((x * 7) & 255) << 16) | ((DWORD)((y * 5) & 255) << 8) | ((x ^ y) & 255); }

LRESULT CALLBACK PictureProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        int w = kPicture.right - kPicture.left, h = kPicture.bottom - kPicture.top;
        DWORD* px = NULL;
        HBITMAP dib = MakeDib(w, h, &px);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px[(size_t)y * w + x] = PatternAt(x, y);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, dib);
        BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(dib);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Steps run by the driver thread against the dialog; false stops the script.
typedef std::function<bool(HWND)> Step;

Step Post(UINT msg, WPARAM wp, int x, int y)
{
    return [=](HWND h) { return PostMessageW(h, msg, wp, MAKELPARAM(x, y)) != FALSE; };
}
Step Down(int x, int y, WPARAM extra = 0) { return Post(WM_LBUTTONDOWN, MK_LBUTTON | extra, x, y); }
Step Move(int x, int y, WPARAM extra = 0) { return Post(WM_MOUSEMOVE, MK_LBUTTON | extra, x, y); }
Step Up(int x, int y, WPARAM extra = 0) { return Post(WM_LBUTTONUP, extra, x, y); }
Step RightClick(int x, int y) { return Post(WM_RBUTTONUP, 0, x, y); }
Step Command(UINT id)
{
    return [=](HWND h) { return PostMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0) != FALSE; };
}

// Waits until the control id of the dialog is shown (or hidden).
Step WaitShown(UINT id, bool shown = true)
{
    return [=](HWND h) { return PumpUntil([=] { return (IsWindowVisible(GetDlgItem(h, id)) != FALSE) == shown; }); };
}

// A dragged selection from a to b; waits until the tool bar shows.
std::vector<Step> Select(POINT a, POINT b)
{
    return {Down(a.x, a.y), Move((a.x + b.x) / 2, (a.y + b.y) / 2), Move(b.x, b.y), Up(b.x, b.y),
            WaitShown(IDC_CAPTURE_FINISH)};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CaptureDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (g_clientContext == NULL)
            g_clientContext = new ClientContext(); // lives for the whole run, as in the client
        g_clientContext->captureTaken = true;      // the dialog must clear it
        m_file = CaptureFilePath();
        DeleteFileW(m_file);
        // The real pointer rests in a corner, away from the scripted coordinates.
        SetCursorPos(1279, 1023);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PictureProc;
        wc.hInstance = GetModuleHandleW(NULL);
        wc.lpszClassName = L"VtCapturePicture";
        RegisterClassW(&wc);
        m_picture = CreateWindowExW(0, L"VtCapturePicture", L"", WS_POPUP | WS_VISIBLE, kPicture.left, kPicture.top,
                                    kPicture.right - kPicture.left, kPicture.bottom - kPicture.top, NULL, NULL,
                                    GetModuleHandleW(NULL), NULL);
        ASSERT_NE(nullptr, m_picture);
        UpdateWindow(m_picture);
        // Wait until the X screen shows the picture.
        ASSERT_TRUE(PumpUntil(
            [] {
                Pixels p = GrabScreen(kPicture);
                for (int y = 0; y < p.height; y += 37)
                    for (int x = 0; x < p.width; x += 41)
                        if (p.At(x, y) != PatternAt(x, y))
                            return false;
                return p.At(p.width - 1, p.height - 1) == PatternAt(p.width - 1, p.height - 1);
            },
            30000));
        RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        m_before = GrabScreen(all);
    }

    void TearDown() override
    {
        DestroyWindow(m_picture);
        PumpUntil([] { return true; }, 0);
    }

    // Runs the dialog modally while the steps run on a second thread, which
    // starts once the frozen screen was painted. A failed step cancels.
    INT_PTR Run(CCaptureDlg& dlg, const std::vector<Step>& steps)
    {
        // An earlier dialog's picture leaves the screen once the windows beneath have repainted.
        EXPECT_TRUE(PumpUntil([&] { return GrabScreen(kPicture).pixels == Before(kPicture).pixels; }, 30000));
        std::atomic<bool> failed(false);
        std::thread driver([&] {
            if (!PumpUntil([&] { return dlg.HasPainted(); })) {
                failed = true;
                return;
            }
            HWND h = dlg.m_hWnd;
            for (const Step& step : steps) {
                if (!step(h)) {
                    failed = true;
                    PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
                    return;
                }
            }
        });
        INT_PTR result = dlg.DoModal();
        driver.join();
        EXPECT_FALSE(failed.load()) << "a scripted step did not come true";
        return result;
    }

    // The screen as it was before the dialog, within r.
    Pixels Before(const RECT& r)
    {
        Pixels p;
        p.width = r.right - r.left;
        p.height = r.bottom - r.top;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                p.pixels.push_back(m_before.At(x, y));
        return p;
    }

    // Counts pixels of the capture file that differ from expected.
    void ExpectFileEquals(const Pixels& expected)
    {
        Pixels got;
        ASSERT_TRUE(ReadBmp(m_file, &got));
        ASSERT_EQ(expected.width, got.width);
        ASSERT_EQ(expected.height, got.height);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < got.height; y++)
            for (int x = 0; x < got.width; x++)
                if (got.At(x, y) != expected.At(x, y) && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(0, differing) << "first at " << firstX << "," << firstY;
    }

    CString m_file;
    HWND m_picture = NULL;
    Pixels m_before;
};

TEST_F(CaptureDialogTest, FinishWritesTheSelectionAsItWasOnScreen)
{
    const RECT sel = {150, 130, 260, 230};
    CCaptureDlg dlg;
    std::atomic<DWORD> dimmed(0);
    std::vector<Step> steps = Select({150, 130}, {260, 230});
    // Outside the selection the frozen screen shows dimmed.
    steps.push_back([&](HWND) {
        return PumpUntil([&] {
            RECT one = {70, 70, 71, 71};
            dimmed = GrabScreen(one).At(0, 0);
            return dimmed.load() != m_before.At(70, 70);
        });
    });
    steps.push_back(Command(IDC_CAPTURE_FINISH));
    EXPECT_EQ(IDOK, Run(dlg, steps));
    EXPECT_TRUE(g_clientContext->captureTaken.load());
    ExpectFileEquals(Before(sel));
    // Black at alpha 100 leaves 155/255 of each channel.
    DWORD was = m_before.At(70, 70), now = dimmed.load();
    for (int shift = 0; shift <= 16; shift += 8) {
        int expected = (int)((was >> shift) & 255) * 155 / 255, got = (int)((now >> shift) & 255);
        EXPECT_NEAR(expected, got, 2) << "channel " << shift;
    }
}

TEST_F(CaptureDialogTest, DragUpAndLeftGivesANormalisedSelection)
{
    CCaptureDlg dlg;
    std::vector<Step> steps = Select({300, 260}, {200, 180});
    steps.push_back(Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 250, 220));
    EXPECT_EQ(IDOK, Run(dlg, steps));
    CRect sel = dlg.GetSelection();
    EXPECT_EQ(CRect(200, 180, 300, 260), sel);
    EXPECT_TRUE(g_clientContext->captureTaken.load());
    ExpectFileEquals(Before(sel));
}

TEST_F(CaptureDialogTest, MovingAndResizingTheSelectionCapturesTheNewPlace)
{
    CCaptureDlg dlg;
    // Select, move by (+40, +25) from inside, then drag the bottom-right handle out by (20, 10).
    std::vector<Step> steps = Select({100, 100}, {200, 180}) +
                              std::vector<Step>{Down(150, 140), Move(170, 150), Move(190, 165), Up(190, 165),
                                                WaitShown(IDC_CAPTURE_FINISH), Down(240, 205), Move(260, 215),
                                                Up(260, 215), WaitShown(IDC_CAPTURE_FINISH),
                                                Command(IDC_CAPTURE_FINISH)};
    EXPECT_EQ(IDOK, Run(dlg, steps));
    EXPECT_EQ(CRect(140, 125, 260, 215), dlg.GetSelection());
    ExpectFileEquals(Before(CRect(140, 125, 260, 215)));
}

// Whether a 0x00RRGGBB pixel is magenta to the eye (or exactly).
bool IsMagenta(DWORD pixel)
{
    return ((pixel >> 16) & 255) >= 250 && ((pixel >> 8) & 255) <= 4 && (pixel & 255) >= 250;
}

// The tool bar and colour bar buttons show their faces on the bars: the
// see-through magenta of their BMP faces never shows, nor a pink tint of it;
// the magenta pen's swatch shows magenta.
TEST_F(CaptureDialogTest, BarButtonsShowNoMagenta)
{
    CCaptureDlg dlg;
    const RECT sel = {150, 130, 400, 250};
    SIZE screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CaptureBarLayout bars = CaptureLayoutBars(sel, screen);
    const RECT toolBar = {bars.left, bars.top, bars.left + 242, bars.top + 26};
    const RECT colourBar = {bars.left, bars.top + bars.colourOffset, bars.left + 248, bars.top + bars.colourOffset + 37};
    // The colour bar's own magenta button (colour 14: column 6, row 1).
    const RECT magentaButton = {colourBar.left + 125 + 15 * 6, colourBar.top + 3 + 16, colourBar.left + 125 + 15 * 7,
                                colourBar.top + 3 + 16 + 15};
    std::atomic<int> pinkTools(-1), pinkColours(-1);
    std::atomic<DWORD> magentaSwatch(0);
    // Pixels of r outside skip that are magenta or a tint of it.
    auto pinkIn = [](const RECT& r, const RECT& skip) {
        Pixels p = GrabScreen(r);
        int pink = 0;
        for (int y = 0; y < p.height; y++)
            for (int x = 0; x < p.width; x++) {
                POINT at = {r.left + x, r.top + y};
                DWORD px = p.At(x, y);
                int red = (px >> 16) & 255, green = (px >> 8) & 255, blue = px & 255;
                if (!PtInRect(&skip, at) && red >= 192 && blue >= 192 && green <= 128)
                    pink++;
            }
        return pink;
    };
    // Whether the button at r has painted its face: its glyph's ink shows.
    auto painted = [](const RECT& r) {
        Pixels p = GrabScreen(r);
        for (DWORD px : p.pixels)
            if (px == 0x1C3C64)
                return true;
        return false;
    };
    std::vector<Step> steps = Select({sel.left, sel.top}, {sel.right, sel.bottom});
    steps.push_back(Command(IDC_CAPTURE_RECTANGLE));
    steps.push_back(WaitShown(IDC_CAPTURE_COLOUR_FIRST));
    steps.push_back([&](HWND) {
        // The rectangle button, then the three width buttons.
        RECT faces[4] = {{toolBar.left + 5, toolBar.top + 3, toolBar.left + 30, toolBar.top + 23}};
        for (int n = 0; n < 3; n++)
            faces[1 + n] = RECT{colourBar.left + 5 + 25 * n, colourBar.top + 6, colourBar.left + 29 + 25 * n,
                                colourBar.top + 30};
        if (!PumpUntil([&] {
                for (const RECT& face : faces)
                    if (!painted(face))
                        return false;
                return true;
            }))
            return false;
        // The colour buttons paint after them: the swatch's middle is waited
        // for (it stays the bar's colour when the swatch is see-through).
        RECT middle = {(magentaButton.left + magentaButton.right) / 2, (magentaButton.top + magentaButton.bottom) / 2};
        middle.right = middle.left + 1;
        middle.bottom = middle.top + 1;
        PumpUntil([&] {
            magentaSwatch = GrabScreen(middle).At(0, 0);
            return IsMagenta(magentaSwatch.load());
        });
        pinkTools = pinkIn(toolBar, RECT{0, 0, 0, 0});
        pinkColours = pinkIn(colourBar, magentaButton);
        return true;
    });
    steps.push_back(Command(IDCANCEL));
    Run(dlg, steps);
    EXPECT_EQ(0, pinkTools.load());
    EXPECT_EQ(0, pinkColours.load());
    // The magenta pen's own button shows its colour, not the bar behind it.
    EXPECT_TRUE(IsMagenta(magentaSwatch.load())) << std::hex << magentaSwatch.load();
}

TEST_F(CaptureDialogTest, CancellingWritesNothing)
{
    struct Case {
        const char* name;
        std::vector<Step> ending;
    } cases[] = {
        {"escape", {Post(WM_KEYDOWN, VK_ESCAPE, 0, 0)}},
        {"exit button", {Command(IDCANCEL)}},
        {"right click twice", {RightClick(400, 400), WaitShown(IDC_CAPTURE_FINISH, false), RightClick(400, 400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_clientContext->captureTaken = true;
        CCaptureDlg dlg;
        EXPECT_EQ(IDCANCEL, Run(dlg, Select({150, 130}, {260, 230}) + c.ending));
        EXPECT_FALSE(g_clientContext->captureTaken.load());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_file));
    }
}

TEST_F(CaptureDialogTest, AClickWithoutDragLeavesNoSelection)
{
    CCaptureDlg dlg;
    // The finish command with nothing selected is ignored; the right click then cancels.
    std::vector<Step> steps = {Down(300, 300), Up(300, 300), Command(IDC_CAPTURE_FINISH),
                               Post(WM_LBUTTONDBLCLK, MK_LBUTTON, 300, 300), RightClick(300, 300)};
    EXPECT_EQ(IDCANCEL, Run(dlg, steps));
    EXPECT_TRUE(dlg.GetSelection().IsRectEmpty());
    EXPECT_FALSE(g_clientContext->captureTaken.load());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(m_file));
}

TEST_F(CaptureDialogTest, AFileThatCannotBeWrittenIsNotReportedAsTaken)
{
    // A folder in the file's place makes the write fail.
    ASSERT_TRUE(CreateDirectoryW(m_file, NULL));
    CCaptureDlg dlg;
    EXPECT_EQ(IDOK, Run(dlg, Select({150, 130}, {260, 230}) + std::vector<Step>{Command(IDC_CAPTURE_FINISH)}));
    EXPECT_FALSE(g_clientContext->captureTaken.load());
    EXPECT_TRUE(RemoveDirectoryW(m_file));
}

TEST_F(CaptureDialogTest, WidthButtonsActAsOneGroup)
{
    CCaptureDlg dlg;
    std::vector<Step> steps = Select({150, 130}, {400, 330}) +
                              std::vector<Step>{Command(IDC_CAPTURE_LINE), WaitShown(IDC_CAPTURE_WIDTH_2),
                                                Command(IDC_CAPTURE_WIDTH_5), Command(IDC_CAPTURE_WIDTH_2),
                                                Command(IDC_CAPTURE_WIDTH_2), Command(IDCANCEL)};
    EXPECT_EQ(IDCANCEL, Run(dlg, steps));
    EXPECT_EQ(2, dlg.GetPenWidth());
    EXPECT_FALSE(dlg.IsWidthButtonPressed(IDC_CAPTURE_WIDTH_1));
    EXPECT_FALSE(dlg.IsWidthButtonPressed(IDC_CAPTURE_WIDTH_2));
    EXPECT_FALSE(dlg.IsWidthButtonPressed(IDC_CAPTURE_WIDTH_5));
}

// One annotation: the tool, colour and width chosen, the drag inside the
// selection, and the shape GDI draws for it on the unannotated picture.
struct Annotation {
    const char* name;
    UINT tool, colour, width;
    int penWidth;
    WPARAM keys;                 // MK_SHIFT or 0
    std::vector<POINT> drag;     // press, moves, release
    std::function<void(HDC)> reference;
};

TEST_F(CaptureDialogTest, AnnotationsDrawTheirShapeInColourAndWidth)
{
    const RECT sel = {100, 100, 500, 420};
    Annotation cases[] = {
        {"rectangle, blue", IDC_CAPTURE_RECTANGLE, IDC_CAPTURE_COLOUR_FIRST + 1100, 0, 1, 0,
         {{150, 150}, {200, 180}, {250, 200}},
         [](HDC dc) { Rectangle(dc, 150, 150, 250, 200); }},
        {"rectangle with shift, green, width 5", IDC_CAPTURE_RECTANGLE, IDC_CAPTURE_COLOUR_FIRST + 800,
         IDC_CAPTURE_WIDTH_5, 5, MK_SHIFT, {{150, 150}, {200, 170}, {250, 190}},
         [](HDC dc) { Rectangle(dc, 150, 150, 190, 190); }},
        {"ellipse, yellow, width 2", IDC_CAPTURE_ELLIPSE, IDC_CAPTURE_COLOUR_FIRST + 700, IDC_CAPTURE_WIDTH_2, 2, 0,
         {{300, 200}, {350, 300}, {420, 380}},
         [](HDC dc) { Ellipse(dc, 300, 200, 420, 380); }},
        {"line, red (the default)", IDC_CAPTURE_LINE, 0, 0, 1, 0, {{120, 400}, {300, 300}, {480, 120}},
         [](HDC dc) { MoveToEx(dc, 120, 400, NULL); LineTo(dc, 480, 120); }},
        {"pen, black, width 2", IDC_CAPTURE_PEN, IDC_CAPTURE_COLOUR_FIRST, IDC_CAPTURE_WIDTH_2, 2, 0,
         {{200, 250}, {260, 260}, {300, 330}, {300, 330}},
         [](HDC dc) {
             MoveToEx(dc, 200, 250, NULL); LineTo(dc, 260, 260);
             MoveToEx(dc, 260, 260, NULL); LineTo(dc, 300, 330);
             MoveToEx(dc, 300, 330, NULL); LineTo(dc, 300, 330);
         }},
    };
    for (Annotation& c : cases) {
        SCOPED_TRACE(c.name);
        COLORREF colour = c.colour ? CaptureColourOf((int)(c.colour - IDC_CAPTURE_COLOUR_FIRST) / 100) : RGB(255, 0, 0);
        std::vector<Step> steps = Select({sel.left, sel.top}, {sel.right, sel.bottom});
        steps.push_back(Command(c.tool));
        steps.push_back(WaitShown(IDC_CAPTURE_WIDTH_1));
        if (c.colour)
            steps.push_back(Command(c.colour));
        if (c.width)
            steps.push_back(Command(c.width));
        steps.push_back(Down(c.drag[0].x, c.drag[0].y, c.keys));
        for (size_t i = 1; i < c.drag.size(); i++)
            steps.push_back(Move(c.drag[i].x, c.drag[i].y, c.keys));
        steps.push_back(Up(c.drag.back().x, c.drag.back().y, c.keys));
        // The finished shape shows on the screen, then the capture in progress is kept.
        steps.push_back([=](HWND) {
            return PumpUntil([=] {
                Pixels now = GrabScreen(sel);
                for (int y = 0; y < now.height; y++)
                    for (int x = 0; x < now.width; x++)
                        if (now.At(x, y) == Rgb(colour) && m_before.At(x + sel.left, y + sel.top) != Rgb(colour))
                            return true;
                return false;
            });
        });
        if (c.tool == IDC_CAPTURE_RECTANGLE && c.width == 0) {
            steps.push_back([=](HWND) {
                // The picture is kept once the last colour button (cyan, column 7, row 1) has painted.
                RECT all = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
                CaptureBarLayout bars = CaptureLayoutBars(sel, SIZE{all.right, all.bottom});
                RECT cyan = {bars.left + 125 + 15 * 7 + 7, bars.top + bars.colourOffset + 3 + 16 + 7};
                cyan.right = cyan.left + 1;
                cyan.bottom = cyan.top + 1;
                if (!PumpUntil([=] { return GrabScreen(cyan).At(0, 0) == 0x00FFFF; }))
                    return false;
                wchar_t path[MAX_PATH];
                GetModuleFileNameW(NULL, path, MAX_PATH);
                wcscpy(wcsrchr(path, L'\\') + 1, L"capture_in_progress.bmp");
                return WriteCapturedBmp(CaptureScreen(all), path);
            });
        }
        steps.push_back(Command(IDC_CAPTURE_FINISH));

        g_clientContext->captureTaken = false;
        DeleteFileW(m_file);
        CCaptureDlg dlg;
        EXPECT_EQ(IDOK, Run(dlg, steps));
        EXPECT_EQ(c.penWidth, dlg.GetPenWidth());
        EXPECT_EQ(colour, dlg.GetPenColour());

        // The same shape drawn by GDI on the picture as it was.
        Pixels expected = Before(sel);
        DWORD* bits = NULL;
        HBITMAP dib = MakeDib(expected.width, expected.height, &bits);
        memcpy(bits, &expected.pixels[0], expected.pixels.size() * 4);
        HDC mem = CreateCompatibleDC(NULL);
        HGDIOBJ oldBitmap = SelectObject(mem, dib);
        SetViewportOrgEx(mem, -sel.left, -sel.top, NULL);
        HPEN pen = CreatePen(PS_SOLID, c.penWidth, colour);
        HGDIOBJ oldPen = SelectObject(mem, pen);
        HGDIOBJ oldBrush = SelectObject(mem, GetStockObject(NULL_BRUSH));
        c.reference(mem);
        GdiFlush();
        SelectObject(mem, oldBrush);
        SelectObject(mem, oldPen);
        DeleteObject(pen);
        expected.pixels.assign(bits, bits + expected.pixels.size());
        for (DWORD& px : expected.pixels)
            px &= 0xFFFFFF;
        SelectObject(mem, oldBitmap);
        DeleteDC(mem);
        DeleteObject(dib);
        // The shape did change pixels, and exactly those GDI changes.
        EXPECT_NE(Before(sel).pixels, expected.pixels);
        ExpectFileEquals(expected);
    }
}

} // namespace
