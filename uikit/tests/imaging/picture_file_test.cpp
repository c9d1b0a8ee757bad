/*
 * Photo files as picture objects: which reader the bytes go to, a PNG
 * through GDI+ with its pixels, the other formats through the picture
 * loader, and files that give no picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "classlib/gdi.h"
#include "uikit/en_bitmap.h"
#include "uikit/picture_file.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

TEST(PictureFileTest, TheBytesChooseTheReader)
{
    const struct {
        std::string bytes;
        PictureReader reader;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), PICTURE_READER_GDIPLUS},
        {std::string("\x89PNG\r\n\x1a\n", 8), PICTURE_READER_GDIPLUS},
        {std::string("\x89PNG\r\n\x1a", 7), PICTURE_READER_OLE},          // too short to tell
        {std::string("\x89PNG\r\n\x1a\0", 8), PICTURE_READER_OLE},        // one byte off
        {std::string("\x89png\r\n\x1a\n", 8), PICTURE_READER_OLE},        // case matters
        {std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11), PICTURE_READER_OLE}, // JPEG
        {std::string("GIF89a\x14\0\x0a\0", 10), PICTURE_READER_OLE},
        {std::string("BM\x36\x10\0\0\0\0\0\0", 10), PICTURE_READER_OLE},
        {std::string("\0\0\1\0\1\0\x10\x10", 8), PICTURE_READER_OLE},     // icon
        {std::string(), PICTURE_READER_OLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reader, PictureReaderOf(c.bytes.data(), c.bytes.size())) << c.bytes.size();
    EXPECT_EQ(PICTURE_READER_OLE, PictureReaderOf(NULL, 8));
}

// The pixels of a picture drawn at its size, without a background of its own.
std::vector<DWORD> PixelsOf(IPicture* picture, int* width, int* height)
{
    HBITMAP bitmap = CEnBitmap::PictureToBitmap(picture, (COLORREF)-1);
    std::vector<DWORD> pixels = bitmap != NULL ? ColoursOf(bitmap, width, height) : std::vector<DWORD>();
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
    return pixels;
}

// small.png: 20 x 10, its corner pixel transparent, the pixel beside it and
// the middle opaque blue.
TEST(PictureFileTest, APngIsReadByGdiplusOverTheBackground)
{
    std::wstring png = ImagingData(L"small.png");
    // The same bytes under a photo's name: the reader goes by the bytes.
    std::wstring named = ImagingData(L"png_bytes_named.jpg");
    ASSERT_TRUE(::CopyFileW(png.c_str(), named.c_str(), FALSE));
    for (const std::wstring& file : {png, named}) {
        IPicture* picture = PictureFileLoad(file.c_str(), RGB(10, 20, 30));
        ASSERT_NE(nullptr, picture) << Narrow(file.c_str());
        int width = 0, height = 0;
        std::vector<DWORD> pixels = PixelsOf(picture, &width, &height);
        picture->Release();
        ASSERT_EQ(20, width) << Narrow(file.c_str());
        ASSERT_EQ(10, height);
        EXPECT_EQ(0x0A141Eu, pixels[0]) << "the transparent corner shows the background";
        EXPECT_EQ(0x0000FFu, pixels[1]);
        EXPECT_EQ(0x0000FFu, pixels[5 * width + 5]);
    }
    ::DeleteFileW(named.c_str());
}

TEST(PictureFileTest, OtherFormatsGoThroughThePictureLoader)
{
    const struct {
        const wchar_t* name;
        int width, height;
        int x, y;
        COLORREF colour;
        int tolerance;
    } cases[] = {
        {L"small.jpg", 54, 40, 10, 5, RGB(40, 30, 50), 10},
        {L"small.bmp", 54, 40, 10, 5, RGB(40, 30, 50), 0},
        {L"small.gif", 54, 40, -1, -1, CLR_INVALID, 0},
    };
    for (const auto& c : cases) {
        IPicture* picture = PictureFileLoad(ImagingData(c.name).c_str(), RGB(255, 255, 255));
        ASSERT_NE(nullptr, picture) << Narrow(c.name);
        SHORT type = PICTYPE_UNINITIALIZED;
        picture->get_Type(&type);
        EXPECT_EQ(PICTYPE_BITMAP, type) << Narrow(c.name);
        int width = 0, height = 0;
        std::vector<DWORD> pixels = PixelsOf(picture, &width, &height);
        picture->Release();
        EXPECT_EQ(c.width, width) << Narrow(c.name);
        EXPECT_EQ(c.height, height) << Narrow(c.name);
        if (c.colour != CLR_INVALID && !pixels.empty()) {
            DWORD p = pixels[c.y * width + c.x];
            EXPECT_TRUE(NearColour(c.colour, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF), c.tolerance))
                << Narrow(c.name) << std::hex << " " << p;
        }
    }
}

// An avatar is drawn a little smaller than its 80 x 80 file. The display's
// default stretch ANDs the columns it drops: over the soft edge of a grey
// silhouette that gave purple dots. Drawn down, the stripes' colours stay
// within the two they are made of.
TEST(PictureFileTest, APhotoDrawnSmallerKeepsItsColours)
{
    const COLORREF light = RGB(186, 194, 204), dark = RGB(150, 160, 172);
    std::wstring file = ImagingData(L"stripes.bmp");
    ASSERT_TRUE(WriteBmpFile(file, 80, 80, [&](int x, int) { return x % 2 ? light : dark; }));
    IPicture* picture = PictureFileLoad(file.c_str(), RGB(255, 255, 255));
    ASSERT_NE(nullptr, picture);
    void* bits = NULL;
    HBITMAP surface = CreateDib32(74, 74, &bits);
    ASSERT_NE(nullptr, surface);
    HDC dc = ::CreateCompatibleDC(NULL);
    HGDIOBJ old = ::SelectObject(dc, surface);
    EXPECT_EQ(S_OK, PictureRenderScaled(picture, dc, 0, 0, 74, 74));
    EXPECT_EQ(BLACKONWHITE, ::GetStretchBltMode(dc)) << "the caller's stretch mode is kept";
    ::GdiFlush();
    const DWORD* pixels = (const DWORD*)bits;
    int outside = 0, first = -1;
    for (int i = 0; i < 74 * 74; i++) {
        int green = (pixels[i] >> 8) & 0xFF;
        if (green < GetGValue(dark) - 2 || green > GetGValue(light) + 2) {
            outside++;
            if (first < 0)
                first = i;
        }
    }
    EXPECT_EQ(0, outside) << "first at x=" << first % 74 << " y=" << first / 74 << std::hex << " "
                          << (first >= 0 ? pixels[first] : 0);
    EXPECT_EQ(E_POINTER, PictureRenderScaled(NULL, dc, 0, 0, 74, 74));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(surface);
    picture->Release();
    ::DeleteFileW(file.c_str());
}

TEST(PictureFileTest, NoPictureFromNothing)
{
    std::wstring empty = ImagingData(L"empty_picture.png");
    HANDLE file = ::CreateFileW(empty.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    ::CloseHandle(file);
    std::wstring truncated = ImagingData(L"truncated.png");
    file = ::CreateFileW(truncated.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    ::WriteFile(file, "\x89PNG\r\n\x1a\n\0\0", 10, &written, NULL);
    ::CloseHandle(file);
    const std::wstring files[] = {empty, truncated, ImagingData(L"missing.png")};
    for (const std::wstring& name : files)
        EXPECT_EQ(nullptr, PictureFileLoad(name.c_str(), RGB(255, 255, 255))) << Narrow(name.c_str());
    EXPECT_EQ(nullptr, PictureFileLoad(NULL, RGB(255, 255, 255)));
    ::DeleteFileW(empty.c_str());
    ::DeleteFileW(truncated.c_str());
}

} // namespace
