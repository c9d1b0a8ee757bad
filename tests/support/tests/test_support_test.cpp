// The shared test support: waits that end on the state and dispatch the
// thread's messages, and pixel copies that read back exactly what was drawn.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/median.h"
#include "tests/support/screen_capture.h"
#include "tests/support/test_files.h"
#include "tests/support/wait.h"

namespace {

// A private message number that only ProbeProc counts.
const UINT PROBE = WM_APP + 1;
// Count of PROBE messages dispatched to ProbeProc; each test resets it before posting.
std::atomic<int> g_probes{0};

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == PROBE) {
        g_probes++;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window on this thread that counts PROBE.
struct ProbeWindow {
    HWND handle = NULL;
    ProbeWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ProbeProc;
        wc.hInstance = GetModuleHandleW(NULL);
        wc.lpszClassName = L"VantriTestSupportProbe";
        RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window that receives posted messages on this thread
        // but shows nothing; RegisterClassW fails for every ProbeWindow after the first because
        // the class already exists, and CreateWindowW still finds it.
        handle = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    }
    ~ProbeWindow() { DestroyWindow(handle); }
};

bool g_filterTakes = false;
int g_filtered = 0;
// Counts each PROBE it sees and, when g_filterTakes is set, returns true so the pump treats the
// message as taken and does not dispatch it.
bool CountingFilter(MSG* message)
{
    if (message->message != PROBE)
        return false;
    g_filtered++;
    return g_filterTakes;
}

} // namespace

TEST(PumpUntil, EndsWhenAnotherThreadSetsTheState)
{
    std::atomic<bool> set{false};
    // The other thread sets the flag without posting any message, so the wait must end by testing
    // the state and not only on a message.
    std::thread other([&] { set = true; });
    EXPECT_TRUE(PumpUntil([&] { return set.load(); }));
    other.join();
}

TEST(PumpUntil, AnswersFalseForAStateThatNeverComes)
{
    EXPECT_FALSE(PumpUntil([] { return false; }, 30));
}

TEST(PumpUntil, DispatchesOnceEvenWithoutTime)
{
    ProbeWindow window;
    g_probes = 0;
    PostMessageW(window.handle, PROBE, 0, 0);
    // A limit of 0 still pumps the queue once before giving up, so the posted message is
    // dispatched.
    EXPECT_FALSE(PumpUntil([] { return false; }, 0));
    EXPECT_EQ(1, g_probes.load());
}

TEST(PumpUntil, DispatchesThePostedMessagesTheStateWaitsFor)
{
    ProbeWindow window;
    ASSERT_NE((HWND)NULL, window.handle);
    g_probes = 0;
    PostMessageW(window.handle, PROBE, 0, 0);
    PostMessageW(window.handle, PROBE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return g_probes == 2; }));
}

TEST(PumpUntil, AMessageTheFilterTakesIsNotDispatched)
{
    ProbeWindow window;
    struct Case {
        bool takes;
        int dispatched;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        g_probes = 0;
        g_filtered = 0;
        g_filterTakes = c.takes;
        PostMessageW(window.handle, PROBE, 0, 0);
        // The state is the filter having seen the message once; takes true expects 0 dispatches,
        // false expects 1.
        EXPECT_TRUE(PumpUntil([] { return g_filtered == 1; }, TEST_WAIT_MS, CountingFilter)) << c.takes;
        // Dispatches anything still queued, so the count does not depend on whether PumpUntil
        // stopped before or after dispatching.
        PumpPending(CountingFilter);
        EXPECT_EQ(c.dispatched, g_probes.load()) << c.takes;
    }
}

TEST(PumpUntil, SeesAStateThatLastsOneMessage)
{
    // The first message sets the state, the second clears it again.
    ProbeWindow window;
    g_probes = 0;
    PostMessageW(window.handle, PROBE, 0, 0);
    PostMessageW(window.handle, PROBE, 0, 0);
    // g_probes equals 1 only between the two messages, so the state must be tested after each
    // dispatched message, not once the queue is empty.
    EXPECT_TRUE(PumpUntil([] { return g_probes == 1; }));
    // Dispatches the second message, left queued when the wait ended at 1.
    PumpPending();
    EXPECT_EQ(2, g_probes.load());
}

TEST(PumpPending, DispatchesWhatIsQueuedAndReturns)
{
    ProbeWindow window;
    g_probes = 0;
    for (int i = 0; i < 3; i++)
        PostMessageW(window.handle, PROBE, 0, 0);
    // Returns once the three queued messages are dispatched, without waiting for more.
    PumpPending();
    EXPECT_EQ(3, g_probes.load());
}

namespace {

// A 32-bit memory DC of width x height holding pixel(x, y) = colour(x, y).
struct DrawnDc {
    HDC dc = NULL;
    HBITMAP bitmap = NULL;
    HGDIOBJ old = NULL;
    DrawnDc(int width, int height)
    {
        HDC screen = GetDC(NULL);
        dc = CreateCompatibleDC(screen);
        BITMAPINFO info = {};
        // In order: size, width, negative height for top-down rows, one plane, 32 bits, BI_RGB.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        void* bits = NULL;
        bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        ReleaseDC(NULL, screen);
        old = SelectObject(dc, bitmap);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                SetPixel(dc, x, y, Colour(x, y));
    }
    ~DrawnDc()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Every pixel differs within the sizes used: (2, 1) is RGB(40, 30, 197).
    static COLORREF Colour(int x, int y) { return RGB(x * 20, y * 30, 200 - x - y); }
};

std::vector<unsigned char> FileBytes(const std::wstring& path)
{
    std::vector<unsigned char> bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == NULL)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back((unsigned char)c);
    fclose(f);
    return bytes;
}

} // namespace

TEST(CaptureDc, ReadsThePixelsOfTheRectangleTopRowFirst)
{
    DrawnDc drawn(7, 5);
    RECT part = {2, 1, 6, 4};
    CapturedPixels shot = CaptureDc(drawn.dc, part);
    ASSERT_EQ(4, shot.width);
    ASSERT_EQ(3, shot.height);
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++) {
            // Captured pixel (0, 0) is drawn pixel (2, 1), the rectangle's top-left corner.
            COLORREF want = DrawnDc::Colour(x + 2, y + 1);
            EXPECT_EQ(want, shot.Colour(x, y)) << x << "," << y;
            // At gives 0x00RRGGBB, the reverse byte order of a COLORREF: RGB(40, 30, 197) is
            // 0x00281EC5 from At.
            EXPECT_EQ(((DWORD)GetRValue(want) << 16) | ((DWORD)GetGValue(want) << 8) | GetBValue(want), shot.At(x, y));
        }
}

TEST(CaptureDc, AnEmptyRectangleGivesNothing)
{
    DrawnDc drawn(4, 4);
    // Zero width, zero height, and right and bottom before left and top.
    RECT cases[] = {{0, 0, 0, 4}, {0, 0, 4, 0}, {3, 3, 1, 1}};
    for (const RECT& r : cases)
        EXPECT_TRUE(CaptureDc(drawn.dc, r).Empty()) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

TEST(WriteCapturedBmp, WritesABottomUpBmpOfThePixels)
{
    DrawnDc drawn(5, 3); // 5 pixels: rows padded from 15 to 16 bytes
    CapturedPixels shot = CaptureDc(drawn.dc, RECT{0, 0, 5, 3});
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"vt_test_support_shot.bmp";
    ASSERT_TRUE(WriteCapturedBmp(shot, path));
    std::vector<unsigned char> bytes = FileBytes(path);
    DeleteFileW(path.c_str());
    // 54 header bytes plus 3 rows of 16.
    ASSERT_EQ(54u + 16u * 3u, bytes.size());
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            // File row 0 is the picture's bottom row, so picture row y sits at file row 2 - y,
            // each pixel stored blue, green, red.
            const unsigned char* p = &bytes[54 + (size_t)(2 - y) * 16 + (size_t)x * 3];
            EXPECT_EQ(DrawnDc::Colour(x, y), RGB(p[2], p[1], p[0])) << x << "," << y;
        }
    // An empty capture writes nothing and fails.
    EXPECT_FALSE(WriteCapturedBmp(CapturedPixels(), path));
}

TEST(SaveScreenShot, WritesNothingWithoutTheShotFolder)
{
    // Sets the variable empty, which SaveScreenShot treats like an unset one.
    _wputenv(L"VANTRI_SHOT_DIR=");
    EXPECT_EQ(std::wstring(), SaveScreenShot(RECT{0, 0, 10, 10}, L"unused"));
}

// Run only by the case below, in a process of its own.
TEST(CrashExit, DISABLED_FaultingChild)
{
    // Writing through a null pointer faults, so the filter installed before main reports and ends
    // the process.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

TEST(CrashExit, AFaultEndsTheProgramWithItsCodeAndAReport)
{
    wchar_t exe[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(NULL, exe, MAX_PATH));
    wchar_t folder[MAX_PATH], report[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"vcr", 0, report);
    // Inheritable so the child writes its output and its crash report into this file.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), NULL, TRUE};
    HANDLE out = CreateFileW(report, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, out);
    // Reruns this program with only the faulting case, which normal runs skip as disabled.
    std::wstring command = L"\"" + std::wstring(exe) +
                           L"\" --gtest_filter=CrashExit.DISABLED_FaultingChild --gtest_also_run_disabled_tests";
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = out;
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessW(exe, &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &start, &child));
    // The parent's copy is closed now, so only the child holds the file for writing.
    CloseHandle(out);
    // Without the report the child waited on a crash dialog until killed.
    DWORD ended = WaitForSingleObject(child.hProcess, TEST_WAIT_MS);
    // Kills a child still running so no process outlives the test; the assertion below then fails
    // and shows the output.
    if (ended != WAIT_OBJECT_0)
        TerminateProcess(child.hProcess, 1);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    std::string text = ReadTestFile(std::wstring(report));
    DeleteFileW(report);
    ASSERT_EQ(WAIT_OBJECT_0, ended) << text;
    // The exit code is the fault's own code, as the filter's EXCEPTION_EXECUTE_HANDLER ends the
    // process with it.
    EXPECT_EQ((DWORD)EXCEPTION_ACCESS_VIOLATION, code) << text;
    EXPECT_NE(std::string::npos, text.find("crash: exception 0xC0000005 at ")) << text;
    // The report names the faulting module, this test program, with the offset into it.
    EXPECT_NE(std::string::npos, text.find("test_support_tests.exe+0x")) << text;
}

TEST(Median, TakesTheMiddleOrTheMeanOfTheTwoMiddleOnes)
{
    // The even case sorts to 0.97, 1.05, 1.55, 2.0 and gives (1.05 + 1.55) / 2 = 1.30; an empty
    // list gives -1.
    const struct {
        std::vector<double> values;
        double median;
    } cases[] = {
        {{3, 1, 2}, 2},
        {{2.0, 0.97, 1.55, 1.05}, 1.30}, // not the upper middle, 1.55
        {{5}, 5},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.median, Median(c.values)) << c.values.size();
}
