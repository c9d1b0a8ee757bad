// The image cache and frame-strip loader, in process: fitting scales, strips
// and delays of animated and still pictures, bad files, sharing one entry
// between controls, the delayed sweep, and GDI+ ending with the last control
// and starting again with the next.
#include "smiley/tests/smiley_test_support.h"

#include <string>
#include <vector>

#include "smiley/blinkface_ctrl.h"
#include "smiley/blinkface_state.h"
#include "smiley/gdiplus_runtime.h"
#include "smiley/image_cache.h"
#include "smiley/image_prefetch.h"
#include "tests/support/wait.h"

namespace {

// Queues files on a control's background decoder through its interface.
HRESULT Prefetch(CBlinkfaceCtrl* control, const std::vector<std::wstring>& paths, int height)
{
    // The array of pointers borrows from paths, which outlive the call; a failed QueryInterface
    // result is returned unchanged.
    IBlinkfacePrefetch* prefetch = NULL;
    HRESULT hr = control->QueryInterface(IID_IBlinkfacePrefetch, (void**)&prefetch);
    if (FAILED(hr))
        return hr;
    std::vector<const wchar_t*> files;
    for (const std::wstring& path : paths)
        files.push_back(path.c_str());
    hr = prefetch->PrefetchFiles(files.data(), (int)files.size(), height);
    prefetch->Release();
    return hr;
}

// Holds one in-process control for the duration of a test.
struct Control {
    // Made in the constructor and released in the destructor, so the end of a scope holding the
    // last Control ends the last instance.
    CBlinkfaceCtrl* p;
    Control() : p(BlinkfaceCtrlCreate()) {}
    ~Control()
    {
        if (p)
            p->InternalRelease();
    }
    // Height 0 loads at the picture's natural size.
    HRESULT Load(const std::wstring& path, int height = 0)
    {
        Bstr name(path);
        return p->LoadFromFileSized(name.value, height);
    }
};

ImageItem* EntryOf(CBlinkfaceCtrl* control)
{
    // Finds the cache entry holding this control's strip; nullptr when there is none.
    for (ImageItem* item : g_blinkface.imageCache)
        if (item->IsImage(control->GetStrip()))
            return item;
    return nullptr;
}

std::wstring Upper(std::wstring text)
{
    // Upper-case copy, to show that cache lookups ignore the case of file names.
    CharUpperBuffW(&text[0], (DWORD)text.size());
    return text;
}

// ARGB of one strip pixel.
DWORD StripPixel(ImageStrip strip, int x, int y)
{
    // Reads through the flat GDI+ call; 0 stays when it fails. Opaque red reads 0xFFFF0000.
    Gdiplus::ARGB color = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(strip, x, y, &color);
    return color;
}

}  // namespace

TEST(FitScale, KeepsAspectAndNaturalSize)
{
    // A zero side of requested is free, and the other sets the scale: {0, 20} on 30 x 15 scales by
    // 20 / 15 to 40 x 20. With both sides given, the smaller ratio wins: {10, 30} on 20 x 20 takes
    // 0.5, not 1.5. Fitted sides land on whole pixels: 3 x 2 at 0.5 is 1.5 x 1 and fits as 1 x 1.
    struct Case {
        SIZE requested, natural;
        float scale;
        SIZE fitted;
    } cases[] = {
        {{0, 0}, {24, 24}, 1.0f, {24, 24}},   {{0, 12}, {24, 24}, 0.5f, {12, 12}},
        {{0, 20}, {30, 15}, 4.0f / 3, {40, 20}}, {{48, 0}, {24, 10}, 2.0f, {48, 20}},
        {{10, 30}, {20, 20}, 0.5f, {10, 10}}, {{0, 7}, {3, 3}, 7.0f / 3, {7, 7}},
        {{0, 1}, {3, 2}, 0.5f, {1, 1}},
        // Exact where the scale is not: 24 x (20 / 24) is 20 in either build.
        {{0, 20}, {24, 24}, 20.0f / 24, {20, 20}}, {{20, 0}, {24, 48}, 20.0f / 24, {20, 40}},
    };
    for (const Case& c : cases) {
        // Starts at -1 so a side left unwritten fails the check.
        SIZE fitted = {-1, -1};
        EXPECT_FLOAT_EQ(c.scale, FitScale(c.requested, c.natural, &fitted));
        EXPECT_EQ(c.fitted.cx, fitted.cx);
        EXPECT_EQ(c.fitted.cy, fitted.cy);
    }
}

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override { holder = new Control(); }  // keeps GDI+ started
    // TearDown frees the holder last; the cache and the sweep timer must then be gone with it.
    void TearDown() override
    {
        delete holder;
        EXPECT_EQ(0, g_blinkface.instanceCount);
        EXPECT_TRUE(g_blinkface.imageCache.empty()) << "the last control empties the cache";
        EXPECT_EQ(0u, g_blinkface.sweepTimer);
    }
    Control* holder = nullptr;
};

TEST_F(ImageCacheTest, AnimatedGifBecomesAStripWithDelays)
{
    struct Case {
        int height;
        SIZE frame;
    } cases[] = {{0, {24, 24}}, {12, {12, 12}}, {48, {48, 48}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ImageStrip strip = NULL;
        int count = 0, *delays = NULL;
        SIZE frame = {}, natural = {};
        // Heights 0, 12 and 48 give square frames of 24, 12 and 48 pixels while natural stays 24 x
        // 24; the strip is 4 frame widths wide and one frame high.
        ASSERT_TRUE(LoadImageStrip(FixturePath(L"anim4.gif").c_str(), SIZE{0, c.height}, &strip, &count, &frame,
                                   &delays, &natural));
        EXPECT_EQ(4, count);
        EXPECT_EQ(c.frame.cx, frame.cx);
        EXPECT_EQ(c.frame.cy, frame.cy);
        EXPECT_EQ(24, natural.cx);
        EXPECT_EQ(24, natural.cy);
        UINT width = 0, height = 0;
        g_gdip.GdipGetImageWidth(strip, &width);
        g_gdip.GdipGetImageHeight(strip, &height);
        EXPECT_EQ((UINT)(4 * c.frame.cx), width);
        EXPECT_EQ((UINT)c.frame.cy, height);
        // Delay values 0, 5, 25 and 10 hundredths: at least 100 ms.
        ASSERT_NE(nullptr, delays);
        EXPECT_EQ(100, delays[0]);
        EXPECT_EQ(100, delays[1]);
        EXPECT_EQ(250, delays[2]);
        EXPECT_EQ(100, delays[3]);
        // Frame colours side by side: red, green, blue, yellow, opaque.
        const DWORD colors[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        for (int i = 0; i < 4; i++) {
            // Samples each frame's centre; at height 12, for example, frame 2 is read at x = 2 x
            // 12 + 6 = 30.
            DWORD pixel = StripPixel(strip, i * frame.cx + frame.cx / 2, frame.cy / 2);
            EXPECT_EQ(colors[i], pixel) << "frame " << i;
        }
        // The caller owns both: the strip goes back to GDI+ and the delays array to delete[].
        g_gdip.GdipDisposeImage(strip);
        delete[] delays;
    }
}

TEST_F(ImageCacheTest, StillPicturesHaveOneFrameAndNoDelays)
{
    struct Case {
        const wchar_t* file;
        SIZE frame;
    } cases[] = {{L"still.bmp", {30, 20}}, {L"still.png", {16, 32}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ImageStrip strip = NULL;
        int count = 0, *delays = NULL;
        SIZE frame = {}, natural = {};
        ASSERT_TRUE(LoadImageStrip(FixturePath(c.file).c_str(), SIZE{0, 0}, &strip, &count, &frame, &delays, &natural));
        EXPECT_EQ(1, count);
        EXPECT_EQ(nullptr, delays);
        EXPECT_EQ(c.frame.cx, frame.cx);
        EXPECT_EQ(c.frame.cy, frame.cy);
        // A still picture's delays stay null, so only the strip is freed.
        g_gdip.GdipDisposeImage(strip);
    }
}

TEST_F(ImageCacheTest, BadFilesFailAndKeepTheName)
{
    const std::wstring files[] = {FixturePath(L"corrupt.gif"), FixturePath(L"missing.gif"), std::wstring()};
    // Covers a damaged file, a missing one and an empty name; each Control is released at the end
    // of its iteration.
    for (const std::wstring& file : files) {
        Control c;
        EXPECT_EQ(E_FAIL, c.Load(file));
        EXPECT_EQ(nullptr, c.p->GetStrip());
        EXPECT_EQ(0, c.p->GetFrameCount());
        BSTR name = NULL;
        ASSERT_EQ(S_OK, c.p->GetFileName(&name));
        // The name is kept exactly as given, the empty one included, even though the load failed.
        EXPECT_EQ(file, std::wstring(name, SysStringLen(name)));
        SysFreeString(name);
        SIZEL extent = {-1, -1};
        // A failed load still answers GetExtent with S_OK and a 0 x 0 size.
        EXPECT_EQ(S_OK, c.p->GetExtent(DVASPECT_CONTENT, &extent));
        EXPECT_EQ(0, extent.cx);
        EXPECT_EQ(0, extent.cy);
    }
    // A strip too large for GDI+ fails the same way.
    Control huge;
    EXPECT_EQ(E_FAIL, huge.Load(FixturePath(L"anim4.gif"), 100000));
}

TEST_F(ImageCacheTest, OneEntryPerFileAndHeight)
{
    std::wstring path = FixturePath(L"anim4.gif");
    Control a, b, c;
    // a and b name one file in different case and share a strip; c's height of 20 makes a second
    // entry.
    ASSERT_EQ(S_OK, a.Load(path));
    ASSERT_EQ(S_OK, b.Load(Upper(path)));
    ASSERT_EQ(S_OK, c.Load(path, 20));
    EXPECT_EQ(a.p->GetStrip(), b.p->GetStrip());
    EXPECT_NE(a.p->GetStrip(), c.p->GetStrip());
    EXPECT_EQ(2u, g_blinkface.imageCache.size());
    EXPECT_EQ(2, EntryOf(a.p)->GetRefCount());
    EXPECT_EQ(1, EntryOf(c.p)->GetRefCount());
    EXPECT_EQ(20, c.p->GetFrameSize().cy);

    // Extent: (24 + 2) x 24 pixels in HIMETRIC.
    HDC screen = GetDC(NULL);
    // 26 x 24 pixels in HIMETRIC, 2540 per inch: at 96 dpi this is MulDiv(26, 2540, 96) = 688 by
    // 635.
    SIZEL expected = {MulDiv(26, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                      MulDiv(24, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(NULL, screen);
    SIZEL extent = {};
    EXPECT_EQ(S_OK, a.p->GetExtent(DVASPECT_CONTENT, &extent));
    EXPECT_EQ(expected.cx, extent.cx);
    EXPECT_EQ(expected.cy, extent.cy);
}

TEST_F(ImageCacheTest, SweepDeletesUnreferencedEntriesOnly)
{
    std::wstring path = FixturePath(L"anim4.gif");
    Control a, b, c;
    ASSERT_EQ(S_OK, a.Load(path));
    ASSERT_EQ(S_OK, b.Load(path, 12));
    ASSERT_EQ(S_OK, c.Load(FixturePath(L"still.bmp")));
    EXPECT_EQ(0u, g_blinkface.sweepTimer);

    // Entries outlive their last reference until the sweep; the first release arms the timer and
    // the second reuses it.
    a.p->Unload();
    UINT_PTR sweep = g_blinkface.sweepTimer;
    EXPECT_NE(0u, sweep) << "the last reference arms the sweep";
    b.p->Unload();
    EXPECT_EQ(sweep, g_blinkface.sweepTimer) << "one sweep for both";
    EXPECT_EQ(3u, g_blinkface.imageCache.size());

    // anim4 at height 0 is referenced again before the sweep: it survives.
    ASSERT_EQ(S_OK, a.Load(path));
    // Calls the timer procedure by hand with the armed id, so the test needs no wait; the
    // surviving entries keep their order.
    CacheSweepTimerProc(NULL, WM_TIMER, sweep, 0);
    EXPECT_EQ(0u, g_blinkface.sweepTimer);
    ASSERT_EQ(2u, g_blinkface.imageCache.size());
    EXPECT_EQ(EntryOf(a.p), g_blinkface.imageCache[0]);
    EXPECT_EQ(EntryOf(c.p), g_blinkface.imageCache[1]);

    // A release after the sweep arms a new one.
    c.p->Unload();
    EXPECT_NE(0u, g_blinkface.sweepTimer);
}

TEST(GdiplusLifetime, LastControlStopsGdiplusAndTheNextStartsIt)
{
    ASSERT_EQ(0, g_blinkface.instanceCount);
    {
        // No fixture here, so this Control is the only instance and the end of its scope is the
        // last release.
        Control a;
        ASSERT_EQ(S_OK, a.Load(FixturePath(L"anim4.gif")));
        EXPECT_FALSE(GdiplusUnavailable());
    }
    EXPECT_TRUE(GdiplusUnavailable()) << "shut down with the last control";
    EXPECT_TRUE(g_blinkface.imageCache.empty());
    Control b;
    // A new control starts GDI+ again before anything is loaded.
    EXPECT_FALSE(GdiplusUnavailable());
    EXPECT_EQ(S_OK, b.Load(FixturePath(L"anim4.gif")));
    EXPECT_EQ(4, b.p->GetFrameCount());
}

// Files named in advance are decoded once on the background thread: a
// control loading one takes that strip (any case of the name), also again
// after the sweep deleted its entry; another height is decoded as before.
TEST_F(ImageCacheTest, PrefetchedFileIsDecodedOnceAndShared)
{
    std::wstring path = FixturePath(L"anim4.gif");
    ASSERT_EQ(S_OK, Prefetch(holder->p, {path, FixturePath(L"still.png"), path}, 0));
    EXPECT_EQ(2, ImagePrefetchCount()) << "a file named twice is queued once";
    // The decoder catches up on its own: nothing is left pending.
    IBlinkfacePrefetch* prefetch = NULL;
    ASSERT_EQ(S_OK, holder->p->QueryInterface(IID_IBlinkfacePrefetch, (void**)&prefetch));
    int pending = -1;
    EXPECT_EQ(E_POINTER, prefetch->PendingFiles(NULL));
    // Waits, with a limit of 30000, until nothing is pending or PendingFiles stops returning S_OK.
    PumpUntil([&] { return prefetch->PendingFiles(&pending) != S_OK || pending == 0; }, 30000);
    prefetch->Release();
    EXPECT_EQ(0, pending) << "the background decoder never finished";
    ImageStrip prepared = NULL;
    int frames = 0;
    SIZE frame = {};
    const int* delays = NULL;
    // Looking the strip up here does not stop the load below from getting the same strip and the
    // same delays pointer.
    ASSERT_TRUE(ImagePrefetchTake(path.c_str(), 0, &prepared, &frames, &frame, &delays));
    EXPECT_EQ(4, frames);
    ASSERT_NE(nullptr, delays);
    EXPECT_EQ(250, delays[2]);

    Control a;
    ASSERT_EQ(S_OK, a.Load(Upper(path)));
    EXPECT_EQ(prepared, a.p->GetStrip()) << "the prepared strip, not a new decode";
    EXPECT_EQ(4, a.p->GetFrameCount());
    EXPECT_EQ(24, a.p->GetFrameSize().cx);
    EXPECT_EQ(delays, a.p->GetDelays());
    a.p->Unload();
    UINT_PTR sweep = g_blinkface.sweepTimer;
    ASSERT_NE(0u, sweep);
    // Fires the sweep by hand; the cache empties, yet the reload still gets the prepared strip,
    // readable as the blue third frame.
    CacheSweepTimerProc(NULL, WM_TIMER, sweep, 0);
    EXPECT_TRUE(g_blinkface.imageCache.empty());
    ASSERT_EQ(S_OK, a.Load(path));
    EXPECT_EQ(prepared, a.p->GetStrip()) << "the sweep leaves the prepared strip";
    EXPECT_EQ(0xFF0000FFu, StripPixel(a.p->GetStrip(), 2 * 24 + 12, 12)) << "third frame blue";

    Control other;
    // Height 12 differs from the prefetch height of 0, so this one is decoded on its own.
    ASSERT_EQ(S_OK, other.Load(path, 12));
    EXPECT_NE(prepared, other.p->GetStrip());
    EXPECT_EQ(12, other.p->GetFrameSize().cy);
}

// A named file that does not decode fails its load as before; the last
// control takes the decoder's strips along.
TEST_F(ImageCacheTest, PrefetchOfABadFileFailsTheLoadAndGoesWithTheLastControl)
{
    std::wstring bad = FixturePath(L"corrupt.gif");
    ASSERT_EQ(S_OK, Prefetch(holder->p, {bad, FixturePath(L"still.bmp")}, 0));
    IBlinkfacePrefetch* prefetch = NULL;
    ASSERT_EQ(S_OK, holder->p->QueryInterface(IID_IBlinkfacePrefetch, (void**)&prefetch));
    EXPECT_EQ(E_POINTER, prefetch->PrefetchFiles(NULL, 1, 0));
    prefetch->Release();
    Control a;
    EXPECT_EQ(E_FAIL, a.Load(bad));
    EXPECT_EQ(nullptr, a.p->GetStrip());
    Control b;
    ASSERT_EQ(S_OK, b.Load(FixturePath(L"still.bmp")));
    EXPECT_EQ(1, b.p->GetFrameCount());
    EXPECT_EQ(nullptr, b.p->GetDelays());
    // Both named files are counted, the one that failed to decode as well.
    EXPECT_EQ(2, ImagePrefetchCount());
}

TEST(ImagePrefetchLifetime, LastControlEndsTheDecoderAndItsStrips)
{
    ASSERT_EQ(0, g_blinkface.instanceCount);
    {
        Control a;
        ASSERT_EQ(S_OK, Prefetch(a.p, {FixturePath(L"anim4.gif")}, 0));
        ASSERT_EQ(S_OK, a.Load(FixturePath(L"anim4.gif")));
        EXPECT_EQ(1, ImagePrefetchCount());
    }
    // The decoder's count drops to 0, together with GDI+, when the scope's Control, the last
    // instance, is released.
    EXPECT_EQ(0, ImagePrefetchCount()) << "gone with the last control";
    EXPECT_TRUE(GdiplusUnavailable());
    Control b;
    EXPECT_EQ(S_OK, Prefetch(b.p, {FixturePath(L"anim4.gif")}, 0)) << "a later control starts a new decoder";
    ASSERT_EQ(S_OK, b.Load(FixturePath(L"anim4.gif")));
    EXPECT_EQ(4, b.p->GetFrameCount());
}
