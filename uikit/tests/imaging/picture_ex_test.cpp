/*
 * CPictureEx on a real window: still and animated GIFs split into frames,
 * the frame delays, disposal 2 and 3 on the surface, damaged and odd data,
 * the program's logon animation, and stopping or destroying the control
 * while its thread plays (no thread left behind).
 */
#include <gtest/gtest.h>

#include <atomic>

#include "uikit/picture_ex.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// The three colours that anim3.gif's full-screen frames show in turn and that the disposal files
// draw with.
const COLORREF kRed = RGB(255, 0, 0), kLime = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// Each test gets a shown 300 x 200 parent and a child control with id 500. TearDown destroys the
// control before its parent.
class PictureExTest : public ::testing::Test {
protected:
    RecordingParent parent;
    CPictureEx picture;

    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateShown(300, 200));
        ASSERT_TRUE(picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &parent, 500));
    }
    void TearDown() override
    {
        picture.DestroyWindow();
        parent.DestroyWindow();
    }
    // The global memory is freed as soon as LoadFromMemory returns. Tests that play afterwards
    // therefore rely on the control having taken what it needs during the call.
    BOOL Load(const wchar_t* name)
    {
        DWORD size = 0;
        HGLOBAL memory = ReadToGlobal(ImagingData(name), &size);
        if (memory == NULL)
            return FALSE;
        BOOL done = picture.LoadFromMemory(memory, size);
        ::GlobalFree(memory);
        return done;
    }
    // Reads the control's off-screen surface rather than the window, so a frame is visible as soon
    // as the thread draws it.
    COLORREF Surface(int x, int y) { return ::GetPixel(picture.GetSurfaceDC(), x, y); }
    // Waits until the thread has drawn count frames since the load.
    bool WaitFrames(LONG count)
    {
        return WaitFor([&] { return picture.GetFramesDrawn() >= count; });
    }
    // The state expected after a failed load: no surface, frames, size or thread, and
    // StartPlayback answering false.
    void ExpectEmpty()
    {
        EXPECT_FALSE(picture.IsSurfaceReady());
        EXPECT_EQ(0, picture.GetFrameCount());
        EXPECT_FALSE(picture.HasSinglePicture());
        EXPECT_EQ(CSize(0, 0), picture.GetSize());
        EXPECT_FALSE(picture.StartPlayback());
        EXPECT_EQ((HANDLE)NULL, picture.GetThreadHandle());
    }
};

// Delays of 4 or less, and -1 for a frame with no control extension, wait 100 ms. Others wait ten
// times the delay: 5 gives 50 ms and 500 gives 5000 ms.
TEST(PictureExWaitTest, FrameDelaysBecomeWaits)
{
    const struct {
        int delay;
        DWORD ms;
    } cases[] = {{-1, 100}, {0, 100}, {3, 100}, {4, 100}, {5, 50}, {10, 100}, {500, 5000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.ms, PictureExFrameWaitMs(c.delay)) << c.delay;
}

TEST_F(PictureExTest, AnimatedGifIsSplitIntoItsFrames)
{
    ASSERT_TRUE(Load(L"anim3.gif"));
    EXPECT_TRUE(picture.IsSurfaceReady());
    EXPECT_FALSE(picture.HasSinglePicture());
    ASSERT_EQ(3, picture.GetFrameCount());
    const int delays[] = {3, 5, -1}, disposals[] = {1, 1, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(delays[i], picture.GetFrame(i).delay) << i;
        EXPECT_EQ(disposals[i], picture.GetFrame(i).disposal) << i;
        EXPECT_EQ(16, picture.GetFrame(i).width);
        EXPECT_EQ(16, picture.GetFrame(i).height);
    }
    EXPECT_EQ(CSize(16, 16), picture.GetSize());
    CRect window;
    picture.GetWindowRect(&window);
    EXPECT_EQ(CSize(16, 16), window.Size()) << "the control takes the picture's size";
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), picture.GetBkColor());
    EXPECT_EQ(::GetSysColor(COLOR_MENU), Surface(5, 5)) << "surface starts in the menu colour";
}

TEST_F(PictureExTest, FramesPlayInOrderOnTheThreadAndReachTheWindow)
{
    ASSERT_TRUE(Load(L"anim3.gif"));
    // StartPlayback answers true only for a single picture. For an animation it answers false yet
    // still starts the thread, as the next line checks.
    EXPECT_FALSE(picture.StartPlayback()) << "an animation answers false";
    ASSERT_NE((HANDLE)NULL, picture.GetThreadHandle());
    ASSERT_TRUE(WaitFor([&] { return picture.IsPlaying() != FALSE; }));
    ASSERT_TRUE(WaitFrames(1));
    // Each frame fills the screen: the surface shows red, lime, blue in turn.
    // Between the last frame and the first the loop clears the surface to the
    // background for a moment; a sample may catch it there.
    const COLORREF background = ::GetSysColor(COLOR_BTNFACE);
    std::vector<COLORREF> seen;
    // Background samples are skipped and only colour changes are kept. Four changes make the cycle
    // wrap at least once from wherever it began, for example lime, blue, red, lime.
    ASSERT_TRUE(WaitFor([&] {
        COLORREF c = Surface(8, 8);
        if (c == background)
            return false;
        if (seen.empty() || seen.back() != c)
            seen.push_back(c);
        return seen.size() >= 4;
    }));
    std::vector<COLORREF> cycle = {kRed, kLime, kBlue};
    // A first colour outside the cycle makes find return the end, index 3, which the ASSERT
    // rejects.
    size_t start = std::find(cycle.begin(), cycle.end(), seen[0]) - cycle.begin();
    ASSERT_LT(start, cycle.size());
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(cycle[(start + i) % 3], seen[i]) << i;
    EXPECT_TRUE(WaitFor([&] { return ClientPixel(picture.m_hWnd, 8, 8) != ::GetSysColor(COLOR_MENU); }))
        << "the paint copies the surface";
    EXPECT_FALSE(picture.StartPlayback()) << "a second start while playing starts nothing";
    // StopAnimation is synchronous: once it returns, nothing plays and the handle is gone.
    picture.StopAnimation();
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ((HANDLE)NULL, picture.GetThreadHandle());
}

// With dispose2.gif, the second frame's rectangle is cleared to the button face colour while the
// first frame's red stays outside it.
TEST_F(PictureExTest, DisposalTwoLeavesTheButtonFaceColour)
{
    ASSERT_TRUE(Load(L"dispose2.gif"));
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(3)); // the third frame then stays 5 s
    EXPECT_EQ(kLime, Surface(1, 1)) << "third frame";
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), Surface(6, 6)) << "second frame's rectangle cleared";
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), Surface(11, 11));
    EXPECT_EQ(kRed, Surface(14, 14)) << "first frame outside it";
}

// The first wait ends when the blue second frame is seen or the third frame has already been
// drawn, so a missed sample cannot hang the test.
TEST_F(PictureExTest, DisposalThreeRestoresWhatWasUnderTheFrame)
{
    ASSERT_TRUE(Load(L"dispose3.gif"));
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_TRUE(WaitFor([&] { return Surface(6, 6) == kBlue || picture.GetFramesDrawn() >= 3; }));
    ASSERT_TRUE(WaitFrames(3));
    EXPECT_EQ(kLime, Surface(1, 1));
    EXPECT_EQ(kRed, Surface(6, 6)) << "the red under the blue frame is back";
    EXPECT_EQ(kRed, Surface(11, 11));
}

// A still GIF has no frames. Its picture is drawn onto the surface at load, StartPlayback answers
// true without a thread, and UpdateWindow makes the paint copy it into the window.
TEST_F(PictureExTest, StillGifShowsWithoutAThread)
{
    ASSERT_TRUE(Load(L"still_frame.gif"));
    EXPECT_TRUE(picture.HasSinglePicture());
    EXPECT_EQ(0, picture.GetFrameCount());
    EXPECT_TRUE(picture.StartPlayback());
    EXPECT_EQ((HANDLE)NULL, picture.GetThreadHandle());
    EXPECT_EQ(kBlue, Surface(8, 8));
    picture.UpdateWindow();
    EXPECT_TRUE(WaitFor([&] { return ClientPixel(picture.m_hWnd, 8, 8) == kBlue; }));
}

// The colour is checked with a tolerance of 6 because JPEG is lossy.
TEST_F(PictureExTest, PngAndJpegShowStillAtTheirOwnSize)
{
    for (const wchar_t* name : {L"still.png", L"still.jpg"}) {
        ASSERT_TRUE(Load(name)) << Narrow(name);
        EXPECT_EQ(CSize(30, 20), picture.GetSize());
        EXPECT_TRUE(picture.HasSinglePicture());
        EXPECT_TRUE(picture.StartPlayback());
        EXPECT_TRUE(NearColour(RGB(0, 128, 255), Surface(15, 10), 6)) << Narrow(name);
    }
}

// Every failure must leave the control empty. The 8-byte allocation holds 7 meaningful bytes. A
// stated size of 4096 beyond the allocation must be refused, and so must a null handle.
TEST_F(PictureExTest, BadDataLeavesTheControlEmpty)
{
    for (const wchar_t* name : {L"truncated_first.gif", L"not_a_gif.gif", L"corrupt.jpg"}) {
        EXPECT_FALSE(Load(name)) << Narrow(name);
        ExpectEmpty();
    }
    HGLOBAL tiny = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    memcpy(::GlobalLock(tiny), "GIF89a\x10", 7);
    ::GlobalUnlock(tiny);
    EXPECT_FALSE(picture.LoadFromMemory(tiny, 7)) << "header cut before the screen";
    ExpectEmpty();
    EXPECT_FALSE(picture.LoadFromMemory(tiny, 4096)) << "a size beyond the memory";
    ExpectEmpty();
    ::GlobalFree(tiny);
    EXPECT_FALSE(picture.LoadFromMemory(NULL, 10));
    ExpectEmpty();
}

// The thread handle is duplicated so its end can be observed after the control closes its own. A
// failed load must still end the old thread and drop the previous animation.
TEST_F(PictureExTest, ALoadReplacesWhatPlayed)
{
    ASSERT_TRUE(Load(L"anim3.gif"));
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(1));
    HANDLE thread = NULL;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), picture.GetThreadHandle(), ::GetCurrentProcess(), &thread, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_FALSE(Load(L"not_a_gif.gif"));
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 0)) << "the old thread has ended";
    ::CloseHandle(thread);
    ExpectEmpty();
}

TEST_F(PictureExTest, TruncatedAfterTwoFramesPlaysTwo)
{
    ASSERT_TRUE(Load(L"truncated_third.gif"));
    EXPECT_EQ(2, picture.GetFrameCount());
}

// bad_version.gif is never split into frames. It may still load as one picture, and
// HasSinglePicture must match whatever the load answered.
TEST_F(PictureExTest, BadVersionIsLoadedWholeNotSplit)
{
    BOOL loaded = Load(L"bad_version.gif");
    EXPECT_EQ(0, picture.GetFrameCount());
    EXPECT_EQ(loaded, picture.HasSinglePicture());
}

// The test plays through all frames twice before stopping, so each out-of-screen frame is drawn at
// least once.
TEST_F(PictureExTest, FramesOutsideTheScreenPlayWithoutHarm)
{
    ASSERT_TRUE(Load(L"outside.gif"));
    EXPECT_EQ(CSize(16, 16), picture.GetSize());
    ASSERT_GE(picture.GetFrameCount(), 2);
    EXPECT_EQ(1000, picture.GetFrame(1).left);
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(2 * picture.GetFrameCount()));
    picture.StopAnimation();
    EXPECT_EQ((HANDLE)NULL, picture.GetThreadHandle());
}

// The control keeps at most PICTUREEX_MAX_FRAMES of the file's 3000 frames and still plays them.
TEST_F(PictureExTest, HugeFrameCountLoadsAtMostTheLimit)
{
    ASSERT_TRUE(Load(L"many_frames.gif"));
    EXPECT_EQ(PICTUREEX_MAX_FRAMES, picture.GetFrameCount());
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(3));
}

TEST_F(PictureExTest, LogonAnimationResourceLoads)
{
    ASSERT_TRUE(picture.LoadGifResource());
    EXPECT_GT(picture.GetFrameCount(), 1);
    EXPECT_GT(picture.GetSize().cx, 0);
}

// The third frame of dispose2.gif waits 5 s. A thread already ended when DestroyWindow returns, in
// under 5000 ms, shows that the stop cut the wait short. The unsigned subtraction stays correct
// across a tick-count wrap.
TEST_F(PictureExTest, DestroyingWhilePlayingLeavesNoThread)
{
    ASSERT_TRUE(Load(L"dispose2.gif"));
    picture.StartPlayback();
    ASSERT_TRUE(WaitFrames(3)); // now inside the third frame's 5 s wait
    HANDLE thread = NULL;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), picture.GetThreadHandle(), ::GetCurrentProcess(), &thread, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    DWORD start = ::GetTickCount();
    picture.DestroyWindow();
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 0)) << "the thread ended before DestroyWindow returned";
    EXPECT_LT(::GetTickCount() - start, 5000u) << "the stop event cut the frame's wait short";
    ::CloseHandle(thread);
    EXPECT_EQ((HANDLE)NULL, picture.GetThreadHandle());
}

// Deletes the object without calling DestroyWindow first, so the destructor alone must end the
// thread.
TEST(PictureExLifetimeTest, DeletingThePlayingObjectLeavesNoThread)
{
    RecordingParent parent;
    ASSERT_TRUE(parent.CreateShown(100, 100));
    CPictureEx* picture = new CPictureEx;
    ASSERT_TRUE(picture->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    DWORD size = 0;
    HGLOBAL memory = ReadToGlobal(ImagingData(L"anim3.gif"), &size);
    ASSERT_TRUE(picture->LoadFromMemory(memory, size));
    ::GlobalFree(memory);
    picture->StartPlayback();
    ASSERT_TRUE(WaitFor([&] { return picture->IsPlaying() != FALSE; }));
    HANDLE thread = NULL;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), picture->GetThreadHandle(), ::GetCurrentProcess(), &thread, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    delete picture;
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 0));
    ::CloseHandle(thread);
    parent.DestroyWindow();
}

// The frame hook below: blocks the animation thread before its second frame
// until released, and notes whether the surface it is about to draw into
// still exists then.
HANDLE g_inFrame = NULL, g_letGo = NULL;
// Counts hook calls so that only the second one blocks.
std::atomic<int> g_hookCalls{0};
std::atomic<DWORD> g_surfaceKind{0};

// At its second call the hook signals g_inFrame, blocks until g_letGo is set, then records the
// type of the DC it was given. OBJ_MEMDC means the surface was still a live memory DC.
void BlockingFrameHook(HDC surface)
{
    if (++g_hookCalls != 2)
        return;
    ::SetEvent(g_inFrame);
    ::WaitForSingleObject(g_letGo, INFINITE);
    g_surfaceKind = ::GetObjectType(surface);
}

// The stop wait of 50 ms is shorter than the hold, so ReleasePicture returns while the thread is
// still inside its frame. The object is deleted, and only then is the thread let go.
TEST(PictureExLifetimeTest, AThreadOutlivingTheStopKeepsItsFramesAndSurface)
{
    // The thread is held inside a frame for longer than the stop waits: the
    // control lets go, is deleted, and only then does the thread go on.
    RecordingParent parent;
    ASSERT_TRUE(parent.CreateShown(100, 100));
    // Both events are manual-reset and start unsignalled, so one SetEvent releases every wait on
    // them.
    g_inFrame = ::CreateEventW(NULL, TRUE, FALSE, NULL);
    g_letGo = ::CreateEventW(NULL, TRUE, FALSE, NULL);
    g_hookCalls = 0;
    g_surfaceKind = 0;
    // The hook applies to every CPictureEx, so it is set before creation and cleared at the end to
    // keep other tests unaffected.
    CPictureEx::SetFrameHook(BlockingFrameHook);
    CPictureEx* picture = new CPictureEx;
    ASSERT_TRUE(picture->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
    picture->SetStopWait(50);
    DWORD size = 0;
    HGLOBAL memory = ReadToGlobal(ImagingData(L"anim3.gif"), &size);
    ASSERT_TRUE(picture->LoadFromMemory(memory, size));
    ::GlobalFree(memory);
    picture->StartPlayback();
    HANDLE thread = NULL;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), picture->GetThreadHandle(), ::GetCurrentProcess(), &thread, 0,
                                  FALSE, DUPLICATE_SAME_ACCESS));
    // The 10 s bound turns a hook that is never reached into a failure rather than a hang.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(g_inFrame, 10000));
    picture->ReleasePicture();
    EXPECT_EQ(0, picture->GetFrameCount());
    EXPECT_EQ(WAIT_TIMEOUT, ::WaitForSingleObject(thread, 0)) << "the thread is still inside its frame";
    delete picture;
    ::SetEvent(g_letGo);
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 10000)) << "the thread ends once let go";
    EXPECT_EQ((DWORD)OBJ_MEMDC, g_surfaceKind.load()) << "the surface it draws into was not freed under it";
    CPictureEx::SetFrameHook(NULL);
    ::CloseHandle(thread);
    ::CloseHandle(g_inFrame);
    ::CloseHandle(g_letGo);
    parent.DestroyWindow();
}

} // namespace
