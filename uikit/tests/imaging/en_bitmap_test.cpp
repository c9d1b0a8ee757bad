/*
 * CEnBitmap: file kinds, loading each format, the pixel buffers, and the
 * gray and resize processors checked pixel by pixel against a plain
 * reference on small images.
 */
#include <gtest/gtest.h>

#include <string>

#include "uikit/en_bitmap.h"
#include "uikit/image_processors.h"
#include "uikit/tests/controls/controls_test_util.h"
#include "uikit/tests/imaging/imaging_test_util.h"

namespace {

// The expected kinds come from the name alone and ignore case. A name holding two known extensions
// expects the first one (a.bmp.gif is BMP, a.gif.png is GIF), an extension inside a folder part
// still counts (d:\x.jpg\y is JPG), and a bare ".GIF" with nothing before the dot is unknown.
TEST(EnBitmapFileKindTest, NamesMapToKinds)
{
    const struct {
        const wchar_t* name;
        int kind;
    } cases[] = {
        {L"c:\\a\\photo.bmp", ENBITMAP_BMP}, {L"x.ICO", ENBITMAP_ICO},        {L"face.jpg", ENBITMAP_JPG},
        {L"face.JpEg", ENBITMAP_JPG},        {L"face.jpeg", ENBITMAP_JPG},    {L"anim.gif", ENBITMAP_GIF},
        {L"a.bmp.gif", ENBITMAP_BMP},        {L".GIF", ENBITMAP_UNKNOWN},     {L"x.GIF", ENBITMAP_GIF},
        {L"notes.txt", ENBITMAP_UNKNOWN},    {L"", ENBITMAP_UNKNOWN},         {L"avatar.png", ENBITMAP_PNG},
        {L"a.gif.png", ENBITMAP_GIF},        {L"d:\\x.jpg\\y", ENBITMAP_JPG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, CEnBitmap::GetFileKind(c.name)) << Narrow(c.name);
    // A NULL name must give unknown rather than being read.
    EXPECT_EQ(ENBITMAP_UNKNOWN, CEnBitmap::GetFileKind(NULL));
}

// Each known signature maps to its kind. Near misses give unknown: the PngCut case holds only the
// first seven of the Png case's bytes, GifOther differs from Gif89 only in its version digits, and
// Cursor differs from Icon only in its third byte.
TEST(EnBitmapFileKindTest, FirstBytesMapToKinds)
{
    const struct {
        const char* name;
        std::string bytes;
        int kind;
    } cases[] = {
        {"Png", std::string("\x89PNG\r\n\x1a\n\0\0", 10), ENBITMAP_PNG},
        {"PngCut", std::string("\x89PNG\r\n\x1a", 7), ENBITMAP_UNKNOWN},
        {"Gif87", "GIF87a..", ENBITMAP_GIF},
        {"Gif89", "GIF89a", ENBITMAP_GIF},
        {"GifOther", "GIF90a", ENBITMAP_UNKNOWN},
        {"Jpeg", "\xff\xd8\xff\xe0", ENBITMAP_JPG},
        {"Icon", std::string("\0\0\1\0\1\0", 6), ENBITMAP_ICO},
        {"Cursor", std::string("\0\0\2\0\1\0", 6), ENBITMAP_UNKNOWN},
        {"Bitmap", "BM6\0", ENBITMAP_BMP},
        {"Text", "hello", ENBITMAP_UNKNOWN},
        {"Empty", "", ENBITMAP_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, CEnBitmap::GetContentKind(c.bytes.data(), c.bytes.size())) << c.name;
    // A NULL buffer with a nonzero length must not be read.
    EXPECT_EQ(ENBITMAP_UNKNOWN, CEnBitmap::GetContentKind(NULL, 8));
}

// A photo stored under another format's name (a PNG as avatar.gif, as the
// server's type named it) loads by what it holds.
TEST(EnBitmapLoadTest, TheContentDecidesNotTheName)
{
    // The temporary folder's path is built from this buffer; the folder name carries the process
    // id, so runs in separate processes do not share copies.
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"vt_enbitmap_" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    // A folder left by an earlier run that stopped at a failed ASSERT is reused rather than
    // treated as an error.
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), NULL) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    // Each case copies a test image under a name whose extension names another format, or none,
    // and gives the size and one pixel colour that the load must still yield.
    const struct {
        const wchar_t* source;
        const wchar_t* stored;
        int width, height, x, y;
        COLORREF colour;
        int tolerance;
    } cases[] = {
        {L"small.png", L"avatar.gif", 20, 10, 0, 0, RGB(10, 20, 30), 0}, // transparent corner over the background
        {L"small.png", L"avatar.bmp", 20, 10, 5, 5, RGB(0, 0, 255), 0},
        {L"small.png", L"avatar", 20, 10, 5, 5, RGB(0, 0, 255), 0},
        {L"small.jpg", L"avatar.bmp", 54, 40, 10, 5, RGB(40, 30, 50), 10},
        {L"small.bmp", L"avatar.ico", 54, 40, 10, 5, RGB(40, 30, 50), 0},
        {L"small.gif", L"avatar.jpeg", 54, 40, 0, 0, CLR_INVALID, 0},
    };
    for (const auto& c : cases) {
        std::wstring stored = folder + c.stored;
        ASSERT_TRUE(::CopyFileW(ImagingData(c.source).c_str(), stored.c_str(), FALSE)) << Narrow(c.stored);
        CEnBitmap bitmap;
        HBITMAP h = bitmap.LoadFromFile(stored.c_str(), RGB(10, 20, 30));
        ::DeleteFileW(stored.c_str());
        ASSERT_NE((HBITMAP)NULL, h) << Narrow(c.source) << " as " << Narrow(c.stored);
        EXPECT_EQ(CSize(c.width, c.height), bitmap.GetSize()) << Narrow(c.stored);
        // CLR_INVALID marks the GIF case, which is checked for size only.
        if (c.colour != CLR_INVALID) {
            COLORREF got = BitmapPixel(h, c.x, c.y);
            EXPECT_TRUE(NearColour(c.colour, got, c.tolerance)) << Narrow(c.stored) << std::hex << " " << got;
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}

// For each format, the handle that is returned must also be the one stored in m_hObject.
TEST(EnBitmapLoadTest, EachFormatLoadsAtItsSize)
{
    const struct {
        const wchar_t* name;
        int width, height;
        int x, y;
        COLORREF colour; // CLR_INVALID: not checked
        int tolerance;
    } cases[] = {
        {L"small.bmp", 54, 40, 10, 5, RGB(40, 30, 50), 0},   {L"small.jpg", 54, 40, 10, 5, RGB(40, 30, 50), 10},
        {L"small.gif", 54, 40, 0, 0, CLR_INVALID, 0},        {L"small.ico", 16, 16, 5, 5, RGB(90, 90, 90), 0},
        {L"small.png", 20, 10, 0, 0, RGB(255, 255, 255), 0}, // transparent corner over white
        {L"small.png", 20, 10, 5, 5, RGB(0, 0, 255), 0},     {L"photo.jpg", 640, 480, 0, 0, CLR_INVALID, 0},
    };
    for (const auto& c : cases) {
        CEnBitmap bitmap;
        HBITMAP h = bitmap.LoadFromFile(ImagingData(c.name).c_str());
        ASSERT_NE((HBITMAP)NULL, h) << Narrow(c.name);
        EXPECT_EQ(h, bitmap.m_hObject);
        EXPECT_EQ(CSize(c.width, c.height), bitmap.GetSize()) << Narrow(c.name);
        int w = 0, hgt = 0;
        // ColoursOf gives the pixels row by row from the top as 0x00RRGGBB, so pixel (x, y) is at
        // index y * w + x.
        std::vector<DWORD> px = ColoursOf(h, &w, &hgt);
        if (c.colour != CLR_INVALID) {
            DWORD p = px[c.y * w + c.x];
            // This converts back to COLORREF, which keeps red in the low byte. For example,
            // 0x0A141E becomes RGB(10, 20, 30).
            COLORREF got = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            EXPECT_TRUE(NearColour(c.colour, got, c.tolerance)) << Narrow(c.name) << std::hex << " " << got;
        }
    }
}

TEST(EnBitmapLoadTest, PngBlendsOverTheGivenBackground)
{
    CEnBitmap bitmap;
    ASSERT_NE((HBITMAP)NULL, bitmap.LoadFromFile(ImagingData(L"small.png").c_str(), RGB(10, 20, 30)));
    int w = 0, h = 0;
    std::vector<DWORD> px = ColoursOf(bitmap.m_hObject, &w, &h);
    // In ColoursOf's 0x00RRGGBB layout, 0x0A141E is the background RGB(10, 20, 30) passed to
    // LoadFromFile, unchanged, and 0x0000FF is pure blue.
    EXPECT_EQ(0x0A141Eu, px[0]) << "transparent pixel shows the background";
    EXPECT_EQ(0x0000FFu, px[1]) << "opaque blue stays";
}

// Every name in the list is expected to fail to load. After each failure, m_hObject must still
// hold the bitmap loaded first.
TEST(EnBitmapLoadTest, BadFilesGiveNoneAndKeepTheOldBitmap)
{
    CEnBitmap bitmap;
    ASSERT_NE((HBITMAP)NULL, bitmap.LoadFromFile(ImagingData(L"small.bmp").c_str()));
    HBITMAP old = bitmap.m_hObject;
    const wchar_t* bad[] = {L"missing.jpg", L"corrupt.jpg", L"empty.bmp",  L"not_a_gif.gif",
                            L"stamp",       L"missing.png", L"missing.bmp"};
    for (const wchar_t* name : bad) {
        EXPECT_EQ((HBITMAP)NULL, bitmap.LoadFromFile(ImagingData(name).c_str())) << Narrow(name);
        EXPECT_EQ(old, bitmap.m_hObject);
    }
}

// The same file through the platform's picture object, drawn into a bitmap.
std::vector<DWORD> ThroughPictureObject(const wchar_t* name, int* width, int* height)
{
    // If the load fails, the function returns an empty vector and leaves *width and *height
    // untouched. The caller's widths then stay 0, so its ASSERT_EQ on sizes fails before any pixel
    // is indexed.
    IPicture* picture = NULL;
    std::wstring path = ImagingData(name);
    if (FAILED(::OleLoadPicturePath((LPOLESTR)path.c_str(), NULL, 0, 0, IID_IPicture, (void**)&picture)))
        return {};
    // The picture is drawn over white (0xFFFFFF). The returned handle belongs to this function and
    // is deleted once its pixels are read.
    HBITMAP drawn = CEnBitmap::PictureToBitmap(picture, 0xFFFFFF);
    picture->Release();
    std::vector<DWORD> colours = ColoursOf(drawn, width, height);
    ::DeleteObject(drawn);
    return colours;
}

// Photos are decoded straight into a top-down 32-bit DIB section; the
// pixels are those the picture object gives, for colour and gray files.
TEST(EnBitmapLoadTest, JpegDecodesIntoADibSectionLikeThePictureObject)
{
    ::OleInitialize(NULL);
    for (const wchar_t* name : {L"photo.jpg", L"small.jpg", L"still.jpg", L"gray.jpg"}) {
        CEnBitmap bitmap;
        ASSERT_NE((HBITMAP)NULL, bitmap.LoadFromFile(ImagingData(name).c_str())) << Narrow(name);
        DIBSECTION dib;
        // GetObjectW fills the whole DIBSECTION only for a DIB section; for a device-dependent
        // bitmap it returns the smaller size of a BITMAP. Matching the full size therefore proves
        // the load made a DIB section.
        ASSERT_EQ((int)sizeof(dib), ::GetObjectW(bitmap.m_hObject, sizeof(dib), &dib)) << Narrow(name);
        EXPECT_EQ(32, dib.dsBm.bmBitsPixel);
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        std::vector<DWORD> ours = ColoursOf(bitmap.m_hObject, &w1, &h1);
        // The processors read these bits in place: the rows are top-down.
        const DWORD* bits = (const DWORD*)dib.dsBm.bmBits;
        // This counts the pixels where the section's memory order differs from ColoursOf's
        // top-down reading. The top byte is masked off because only the colour is compared.
        int misplaced = 0;
        for (size_t i = 0; i < ours.size(); i++)
            misplaced += (bits[i] & 0xFFFFFF) != (ours[i] & 0xFFFFFF);
        EXPECT_EQ(0, misplaced) << Narrow(name);
        std::vector<DWORD> theirs = ThroughPictureObject(name, &w2, &h2);
        // The sizes are asserted before the pixel loop so that indexing theirs stays in bounds.
        ASSERT_EQ(w2, w1) << Narrow(name);
        ASSERT_EQ(h2, h1) << Narrow(name);
        int differ = 0;
        for (size_t i = 0; i < ours.size(); i++)
            differ += (ours[i] & 0xFFFFFF) != (theirs[i] & 0xFFFFFF);
        EXPECT_EQ(0, differ) << Narrow(name) << ": pixels that differ from the picture object's";

        // The chain reads the section in place and gives what it gives on a
        // plain copy of the same pixels.
        CEnBitmap copy;
        // The copy is taken before any processing, so both bitmaps start from the same pixels.
        ASSERT_TRUE(copy.CopyFromHandle(bitmap.m_hObject));
        CImageResizer resize(27.0 / (w1 > h1 ? w1 : h1));
        CImageGrayer grayer;
        // The chain resizes first and then grays. The same processor objects serve both
        // ProcessImage calls.
        C32BitImageProcessorArray chain;
        chain.Add(&resize);
        chain.Add(&grayer);
        ASSERT_TRUE(bitmap.ProcessImage(chain));
        ASSERT_TRUE(copy.ProcessImage(chain));
        EXPECT_EQ(ColoursOf(copy.m_hObject, &w2, &h2), ColoursOf(bitmap.m_hObject, &w1, &h1)) << Narrow(name);
        EXPECT_EQ(27, w1 > h1 ? w1 : h1);
    }
    int w = 0, h = 0;
    CEnBitmap gray;
    ASSERT_NE((HBITMAP)NULL, gray.LoadFromFile(ImagingData(L"gray.jpg").c_str()));
    std::vector<DWORD> px = ColoursOf(gray.m_hObject, &w, &h);
    // Every decoded pixel of the gray file must have equal red, green and blue bytes.
    for (DWORD p : px)
        ASSERT_TRUE((p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF)) << std::hex << p;
    ::OleUninitialize();
}

// The expected bytes show the COLORREF being swapped into RGBQUAD order: RGB(1, 2, 3) gives blue 3
// and red 1. White and (COLORREF)-1 both expect every byte to be 0xFF, the reserved one included,
// while black and RGB(1, 2, 3) expect the reserved byte to be 0.
TEST(EnBitmapPixelsTest, FillPixelsByColour)
{
    const struct {
        COLORREF colour;
        BYTE b, g, r, a;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {0xFFFFFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {(COLORREF)-1, 0xFF, 0xFF, 0xFF, 0xFF},
        {RGB(1, 2, 3), 3, 2, 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<RGBQUAD> px(7 * 5);
        // Filling the buffer with 0x5A first makes any byte that FillPixels leaves unwritten fail
        // the check, across all 7 x 5 = 35 pixels.
        memset(px.data(), 0x5A, px.size() * 4);
        CEnBitmap::FillPixels(c.colour, px.data(), 7, 5);
        for (const RGBQUAD& q : px) {
            ASSERT_EQ(c.b, q.rgbBlue);
            ASSERT_EQ(c.g, q.rgbGreen);
            ASSERT_EQ(c.r, q.rgbRed);
            ASSERT_EQ(c.a, q.rgbReserved);
        }
    }
}

TEST(EnBitmapPixelsTest, NoBitmapOrZeroSizeGivesNothing)
{
    CEnBitmap empty;
    EXPECT_EQ(NULL, empty.GetPixels32());
    CImageGrayer gray;
    EXPECT_FALSE(empty.ProcessImage(&gray));
    EXPECT_FALSE(empty.CopyFromHandle(NULL));
    EXPECT_EQ(NULL, empty.m_hObject);
    BITMAPINFOHEADER header;
    EXPECT_EQ(0, CEnBitmap::PrepareBitmapInfo32(NULL, &header));
    // An arbitrary handle value that is not a bitmap must also be refused, leaving m_hObject
    // unchanged.
    EXPECT_FALSE(empty.CopyFromHandle((HBITMAP)(INT_PTR)0x7654321)) << "not a bitmap";
}

TEST(EnBitmapPixelsTest, ScalingToZeroSizeFailsAndKeepsTheBitmap)
{
    CEnBitmap bitmap;
    bitmap.Attach(BitmapFromColours(RandomColours(1, 4), 1, 1));
    HBITMAP old = bitmap.m_hObject;
    CImageResizer resize(0.5);
    // A 1 x 1 bitmap at factor 0.5 would shrink to zero size, so processing must fail and the old
    // handle must stay.
    EXPECT_FALSE(bitmap.ProcessImage(&resize));
    EXPECT_EQ(old, bitmap.m_hObject);
}

TEST(EnBitmapPixelsTest, CopyFromHandleCopiesThePixels)
{
    std::vector<DWORD> src = RandomColours(9 * 4, 3);
    HBITMAP h = BitmapFromColours(src, 9, 4);
    CEnBitmap copy;
    ASSERT_TRUE(copy.CopyFromHandle(h));
    // The copy must be a new handle holding the same pixels, not the source handle itself.
    EXPECT_NE(h, copy.m_hObject);
    int w = 0, hgt = 0;
    EXPECT_EQ(src, ColoursOf(copy.m_hObject, &w, &hgt));
    BITMAPINFOHEADER header;
    EXPECT_EQ(4, CEnBitmap::PrepareBitmapInfo32(h, &header));
    EXPECT_EQ(9, header.biWidth);
    // The negative height asks for top-down rows. The image size is 9 x 4 pixels at 4 bytes each,
    // which is 144 bytes.
    EXPECT_EQ(-4, header.biHeight);
    EXPECT_EQ(32, header.biBitCount);
    EXPECT_EQ(9u * 4 * 4, header.biSizeImage);
    ::DeleteObject(h);
}

// The expected values follow (6 * g + 3 * r + b) / 10 with truncation. For example, red 255 gives
// 765 / 10 = 76, blue 255 gives 25, and (r 30, g 20, b 10) gives 220 / 10 = 22.
TEST(ImageGrayerTest, GrayOfPureColours)
{
    const struct {
        BYTE b, g, r, gray;
    } cases[] = {{0, 0, 255, 76},      {0, 255, 0, 153}, {255, 0, 0, 25},
                 {255, 255, 255, 255}, {0, 0, 0, 0},     {10, 20, 30, 22}};
    for (const auto& c : cases) {
        // RGBQUAD holds its bytes in blue, green, red order.
        RGBQUAD q = {c.b, c.g, c.r, 0};
        EXPECT_EQ(c.gray, ImageGrayOf(q));
    }
}

TEST(ImageGrayerTest, GraysABitmapPixelByPixel)
{
    std::vector<DWORD> src = RandomColours(13 * 7, 5);
    CEnBitmap bitmap;
    bitmap.Attach(BitmapFromColours(src, 13, 7));
    CImageGrayer gray;
    ASSERT_TRUE(bitmap.ProcessImage(&gray));
    int w = 0, h = 0;
    std::vector<DWORD> out = ColoursOf(bitmap.m_hObject, &w, &h);
    ASSERT_EQ(13, w);
    ASSERT_EQ(7, h);
    for (size_t i = 0; i < src.size(); i++) {
        int r = (src[i] >> 16) & 0xFF, g = (src[i] >> 8) & 0xFF, b = src[i] & 0xFF;
        // This reference repeats the gray formula with integer division. The result is written to
        // all three channels of the output, with the top byte zero.
        DWORD v = (DWORD)((6 * g + 3 * r + b) / 10);
        ASSERT_EQ(v | v << 8 | v << 16, out[i]) << "pixel " << i;
    }
}

struct ResizeCase {
    int w, h;
    double factor;
};

class ImageResizerTest : public ::testing::TestWithParam<ResizeCase> {};

TEST_P(ImageResizerTest, MatchesThePlainReference)
{
    const ResizeCase c = GetParam();
    // The seed comes from the size, so each instantiated case gets its own pixels.
    std::vector<DWORD> src = RandomColours(c.w * c.h, (unsigned)(c.w * 31 + c.h));
    CEnBitmap bitmap;
    bitmap.Attach(BitmapFromColours(src, c.w, c.h));
    CImageResizer resize(c.factor);
    ASSERT_TRUE(bitmap.ProcessImage(&resize));
    int refW = 0, refH = 0;
    std::vector<DWORD> ref = c.factor > 1 ? ReferenceEnlarge(src, c.w, c.h, c.factor, &refW, &refH)
                                          : ReferenceShrink(src, c.w, c.h, c.factor, &refW, &refH);
    // A factor of exactly 1 took the shrink branch above, but the expected result is the unchanged
    // source, so the reference is replaced here.
    if (c.factor == 1.0)
        ref = src, refW = c.w, refH = c.h;
    int w = 0, h = 0;
    std::vector<DWORD> out = ColoursOf(bitmap.m_hObject, &w, &h);
    ASSERT_EQ(refW, w);
    ASSERT_EQ(refH, h);
    for (size_t i = 0; i < ref.size(); i++)
        ASSERT_EQ(ref[i], out[i]) << "pixel " << i % w << "," << i / w;
}

// The sizes cover odd dimensions at half size, a factor that is not a simple fraction (27/40), a
// strong shrink (0.3), three enlargements and the identity.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageResizerTest,
                         ::testing::Values(ResizeCase{54, 40, 0.5}, ResizeCase{9, 7, 0.5},
                                           ResizeCase{20, 13, 27.0 / 40}, ResizeCase{5, 5, 0.3}, ResizeCase{4, 3, 2.0},
                                           ResizeCase{3, 5, 2.5}, ResizeCase{6, 6, 1.0}, ResizeCase{2, 2, 1.5}));

// Halving 54 x 40 gives 27 x 20. Each output channel is the truncated mean of a 2 x 2 source
// block; for example, values 10, 11, 12 and 14 sum to 47, giving 11.
TEST(ImageResizerHalfTest, HalfSizeIsTheMeanOfTwoByTwoBoxes)
{
    std::vector<DWORD> src = RandomColours(54 * 40, 9);
    CEnBitmap bitmap;
    bitmap.Attach(BitmapFromColours(src, 54, 40));
    CImageResizer resize(27.0 / 54);
    ASSERT_TRUE(bitmap.ProcessImage(&resize));
    int w = 0, h = 0;
    std::vector<DWORD> out = ColoursOf(bitmap.m_hObject, &w, &h);
    ASSERT_EQ(27, w);
    ASSERT_EQ(20, h);
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 27; x++) {
            // The loop over c reads the blue, green and red bytes at shifts 0, 8 and 16 of the
            // 0x00RRGGBB value.
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        sum += (src[(2 * y + dy) * 54 + 2 * x + dx] >> (8 * c)) & 0xFF;
                ASSERT_EQ(sum / 4, (int)((out[y * 27 + x] >> (8 * c)) & 0xFF)) << x << "," << y;
            }
        }
    }
}

// Zero and negative factors must both fail and keep the original handle.
TEST(ImageResizerFailTest, FactorZeroOrBelowFailsAndKeepsTheBitmap)
{
    for (double factor : {0.0, -1.0}) {
        CEnBitmap bitmap;
        bitmap.Attach(BitmapFromColours(RandomColours(16, 1), 4, 4));
        HBITMAP old = bitmap.m_hObject;
        CImageResizer resize(factor);
        EXPECT_FALSE(bitmap.ProcessImage(&resize));
        EXPECT_EQ(old, bitmap.m_hObject);
    }
}

TEST(EnBitmapChainTest, PhotoScaledTo27AndGrayedMatchesTheStepsOneByOne)
{
    CEnBitmap chained;
    ASSERT_NE((HBITMAP)NULL, chained.LoadFromFile(ImagingData(L"small.bmp").c_str()));
    CEnBitmap stepwise;
    // The copy is taken before the chain runs, so the stepwise path starts from the same loaded
    // pixels.
    ASSERT_TRUE(stepwise.CopyFromHandle(chained.m_hObject));
    CImageResizer resize(27.0 / 54);
    CImageGrayer gray;
    C32BitImageProcessorArray both;
    both.Add(&resize);
    both.Add(&gray);
    ASSERT_TRUE(chained.ProcessImage(both));
    ASSERT_TRUE(stepwise.ProcessImage(&resize));
    ASSERT_TRUE(stepwise.ProcessImage(&gray));
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<DWORD> a = ColoursOf(chained.m_hObject, &w1, &h1);
    // Half of small.bmp's 54 x 40 is 27 x 20.
    EXPECT_EQ(27, w1);
    EXPECT_EQ(20, h1);
    EXPECT_EQ(a, ColoursOf(stepwise.m_hObject, &w2, &h2));
    C32BitImageProcessorArray none;
    HBITMAP before = chained.m_hObject;
    // An empty list counts as success.
    EXPECT_TRUE(chained.ProcessImage(none));
    EXPECT_EQ(before, chained.m_hObject) << "an empty list changes nothing";
}

// A bitmap of the colours as a DIB section, rows top-down or bottom-up.
HBITMAP DibSectionOf(const std::vector<DWORD>& colours, int width, int height, bool topDown)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the section's rows top-down.
    info.bmiHeader.biHeight = topDown ? -height : height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    DWORD* bits = NULL;
    HBITMAP bitmap = ::CreateDIBSection(NULL, &info, DIB_RGB_COLORS, (void**)&bits, NULL, 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            bits[(topDown ? y : height - 1 - y) * width + x] = colours[(size_t)y * width + x];
    return bitmap;
}

// Chains of one, two and three steps give the same pixels whether the
// source is a screen bitmap or a DIB section read in place, and the shrink
// matches the plain reference on a DIB section too.
TEST(EnBitmapChainTest, DibSectionSourcesGiveTheSamePixels)
{
    const int W = 54, H = 40;
    std::vector<DWORD> src = RandomColours(W * H, 7);
    // grow followed by half gives a net factor of 1.5. The last chain grays before it resizes.
    CImageResizer shrink(27.0 / 54), grow(3.0), half(0.5);
    CImageGrayer gray;
    std::vector<std::vector<C32BitImageProcessor*>> chains = {
        {&shrink}, {&shrink, &gray}, {&grow, &half, &gray}, {&gray, &grow, &shrink}};
    for (size_t c = 0; c < chains.size(); c++) {
        C32BitImageProcessorArray list;
        for (C32BitImageProcessor* p : chains[c])
            list.Add(p);
        CEnBitmap screen, topDown, bottomUp;
        // The same pixels go into a screen bitmap and into top-down and bottom-up DIB sections;
        // all three must end identical after each chain.
        screen.Attach(BitmapFromColours(src, W, H));
        topDown.Attach(DibSectionOf(src, W, H, true));
        bottomUp.Attach(DibSectionOf(src, W, H, false));
        ASSERT_TRUE(screen.ProcessImage(list)) << c;
        ASSERT_TRUE(topDown.ProcessImage(list)) << c;
        ASSERT_TRUE(bottomUp.ProcessImage(list)) << c;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
        std::vector<DWORD> expected = ColoursOf(screen.m_hObject, &w1, &h1);
        EXPECT_EQ(expected, ColoursOf(topDown.m_hObject, &w2, &h2)) << "chain " << c;
        EXPECT_EQ(expected, ColoursOf(bottomUp.m_hObject, &w3, &h3)) << "chain " << c;
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
    }
    // On a fresh top-down section, the shrink alone is compared with ReferenceShrink, ignoring the
    // top byte.
    CEnBitmap dib;
    dib.Attach(DibSectionOf(src, W, H, true));
    ASSERT_TRUE(dib.ProcessImage(&shrink));
    int ow = 0, oh = 0, w = 0, h = 0;
    std::vector<DWORD> reference = ReferenceShrink(src, W, H, 27.0 / 54, &ow, &oh);
    std::vector<DWORD> got = ColoursOf(dib.m_hObject, &w, &h);
    ASSERT_EQ(ow, w);
    ASSERT_EQ(oh, h);
    for (size_t i = 0; i < got.size(); i++)
        ASSERT_EQ(reference[i] & 0xFFFFFF, got[i] & 0xFFFFFF) << "pixel " << i;
}

// A processor that grows the picture, then one that fails: nothing changes.
class FailingProcessor : public C32BitImageProcessor {
public:
    // Every call reports failure, so any chain that contains this processor fails.
    BOOL ProcessPixels(const RGBQUAD*, int, int, RGBQUAD*, int, int) override { return FALSE; }
};

// The enlargement runs before the failing step. Afterwards the bitmap must keep its old handle and
// its original 6 x 4 pixels, not the enlarged intermediate result.
TEST(EnBitmapChainTest, AFailingStepLeavesTheBitmap)
{
    std::vector<DWORD> src = RandomColours(6 * 4, 2);
    CEnBitmap bitmap;
    bitmap.Attach(BitmapFromColours(src, 6, 4));
    HBITMAP old = bitmap.m_hObject;
    CImageResizer grow(3.0);
    FailingProcessor fail;
    C32BitImageProcessorArray list;
    list.Add(&grow);
    list.Add(&fail);
    EXPECT_FALSE(bitmap.ProcessImage(list));
    EXPECT_EQ(old, bitmap.m_hObject);
    int w = 0, h = 0;
    EXPECT_EQ(src, ColoursOf(bitmap.m_hObject, &w, &h));
}

} // namespace
