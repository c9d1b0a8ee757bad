/*
 * Skin pictures decoded once per file: later requests copy the pixels, each
 * caller owns its copy, and a file replaced on disk is read again.
 */
#include <gtest/gtest.h>

#include "uikit/skin_picture_cache.h"
#include "uikit/tests/skin/skin_test_util.h"

namespace {

// Two clearly different solid colours, so reading one pixel tells an old decode from a new one.
const COLORREF kPictureRed = RGB(220, 30, 40);
const COLORREF kPictureGreen = RGB(20, 200, 60);

class SkinPictureCacheTest : public ::testing::Test {
protected:
    // The cache is cleared before each test, so decode counts and cached entries never carry over
    // from an earlier test.
    void SetUp() override
    {
        UseProgramSkinFolder();
        SkinPictureCacheClear();
    }
};

// Moves the file's last-write time one hour on.
void TouchLater(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    // An ASSERT here only returns from this helper, so the calling test goes on even when the file
    // could not be opened.
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME written;
    ASSERT_TRUE(::GetFileTime(file, NULL, NULL, &written));
    ULARGE_INTEGER t;
    t.LowPart = written.dwLowDateTime;
    t.HighPart = written.dwHighDateTime;
    // FILETIME counts 100-nanosecond ticks, so 36,000,000,000 ticks make 3,600 seconds. Adding
    // through the 64-bit union carries any overflow from the low part into the high part.
    t.QuadPart += 36000000000ULL;
    written.dwLowDateTime = t.LowPart;
    written.dwHighDateTime = t.HighPart;
    EXPECT_TRUE(::SetFileTime(file, NULL, NULL, &written));
    ::CloseHandle(file);
}

TEST_F(SkinPictureCacheTest, ASecondRequestCopiesWithoutDecoding)
{
    std::wstring path = SkinFullPath(WriteSkinBmp(L"cache_once.bmp", 10, 8, kPictureRed));
    int before = SkinPictureDecodeCount();
    CImage first, second;
    ASSERT_EQ(S_OK, SkinPictureLoad(first, path.c_str()));
    ASSERT_EQ(S_OK, SkinPictureLoad(second, path.c_str()));
    // Two loads of one unchanged file must decode it only once; the second load is served from the
    // cache.
    EXPECT_EQ(before + 1, SkinPictureDecodeCount());
    EXPECT_EQ(10, second.GetWidth());
    EXPECT_EQ(8, second.GetHeight());
    EXPECT_EQ(kPictureRed, second.GetPixel(9, 7));
    EXPECT_NE((HBITMAP)first, (HBITMAP)second) << "each caller owns its own bitmap";

    // Drawing into one copy changes neither the other nor a later one.
    ((DWORD*)first.GetBits())[0] = 0xFF000000;
    // The top-left pixel of first was overwritten through its bits, yet second still reads red, so
    // the two share no pixel memory.
    EXPECT_EQ(kPictureRed, second.GetPixel(0, 0));
    CImage third;
    ASSERT_EQ(S_OK, SkinPictureLoad(third, path.c_str()));
    EXPECT_EQ(kPictureRed, third.GetPixel(0, 0));
    first.Destroy();
    // third still reads red after first is destroyed, so no copy depends on another's bitmap.
    EXPECT_EQ(kPictureRed, third.GetPixel(5, 5)) << "a copy outlives another";
}

TEST_F(SkinPictureCacheTest, AReplacedFileIsDecodedAgain)
{
    // Each case rewrites the same file with green pixels; only the width and whether the write
    // time is moved differ.
    const struct {
        const char* name;
        int width;
        BOOL touch; // same size: only the time of the change tells
    } cases[] = {{"another size", 12, FALSE}, {"same size, later time", 10, TRUE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path = SkinFullPath(WriteSkinBmp(L"cache_replaced.bmp", 10, 8, kPictureRed));
        CImage before, after;
        ASSERT_EQ(S_OK, SkinPictureLoad(before, path.c_str()));
        WriteSkinBmp(L"cache_replaced.bmp", c.width, 8, kPictureGreen);
        // With the width unchanged, the size cannot reveal the new file, so the write time is
        // pushed an hour on to make the change certain.
        if (c.touch)
            TouchLater(path);
        int decodes = SkinPictureDecodeCount();
        ASSERT_EQ(S_OK, SkinPictureLoad(after, path.c_str()));
        EXPECT_EQ(decodes + 1, SkinPictureDecodeCount());
        EXPECT_EQ(c.width, after.GetWidth());
        EXPECT_EQ(kPictureGreen, after.GetPixel(1, 1));
        // The copy made before the reload keeps its red pixels.
        EXPECT_EQ(kPictureRed, before.GetPixel(1, 1));
    }
}

TEST_F(SkinPictureCacheTest, MissingOrBrokenFilesLeaveTheImageEmpty)
{
    std::wstring good = SkinFullPath(WriteSkinBmp(L"cache_good.bmp", 4, 4, kPictureRed));
    std::wstring junk = SkinFullPath(WriteSkinJunk(L"cache_junk.png"));
    std::wstring missing = SkinFullPath(L"vt_test\\cache_no_such_file.png");
    // A NULL name, a missing file and a junk file must each fail. The junk file appears twice, so
    // its second try must also fail rather than return a remembered picture.
    const wchar_t* paths[] = {NULL, missing.c_str(), junk.c_str(), junk.c_str()};
    for (const wchar_t* path : paths) {
        CImage image;
        // A good picture is loaded first so the image is not empty; IsNull below then shows that
        // the failed load cleared it.
        ASSERT_EQ(S_OK, SkinPictureLoad(image, good.c_str()));
        EXPECT_EQ(E_FAIL, SkinPictureLoad(image, path)) << (path != NULL ? "file" : "NULL");
        EXPECT_TRUE(image.IsNull());
    }
    // A broken file is tried again each time, not remembered as broken.
    int decodes = SkinPictureDecodeCount();
    CImage image;
    EXPECT_EQ(E_FAIL, SkinPictureLoad(image, junk.c_str()));
    // The failed decode was attempted again, which raises the count by exactly one.
    EXPECT_EQ(decodes + 1, SkinPictureDecodeCount());
}

} // namespace
