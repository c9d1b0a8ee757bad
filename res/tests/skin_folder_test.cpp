// The generated skin folder as the client sees it under Wine: every file of the
// manifest loads with its listed size through the calls the client uses (GDI+
// for pictures, LoadImage for bitmaps and icons), the faces animate, magenta
// marks the see-through parts, the status mark names no state, and names with
// a long dash or a space are found.
#include <windows.h>
#include <objbase.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "res/tests/res_test_support.h"

namespace {

using vt_res_test::ManifestRow;

std::wstring SkinFile(const ManifestRow& row)
{
    return vt_res_test::ProgramFolder() + L"\\themes\\blue\\zh-cn\\" + row.relativePath;
}

// Width and height of a bitmap or icon handle's colour bitmap.
SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info = {};
    GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

class SkinFolderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vt_res_test::StartGdiplus(); }

    std::vector<ManifestRow> SkinRows()
    {
        std::vector<ManifestRow> rows = vt_res_test::ReadManifest();
        std::vector<ManifestRow> skin;
        for (const ManifestRow& row : rows)
            if (row.inSkin)
                skin.push_back(row);
        return skin;
    }
};

TEST_F(SkinFolderTest, EveryFileLoadsWithItsSize)
{
    std::vector<ManifestRow> rows = SkinRows();
    ASSERT_FALSE(rows.empty()) << "manifest beside the test program is missing or empty";
    for (const ManifestRow& row : rows) {
        std::wstring path = SkinFile(row);
        SCOPED_TRACE(vt_res_test::Narrow(path));
        DWORD attributes = GetFileAttributesW(path.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        if (row.format == "html")
            continue;
        if (row.format == "ico") {
            HICON icon = (HICON)LoadImageW(NULL, path.c_str(), IMAGE_ICON, row.width, row.height,
                                           LR_LOADFROMFILE);
            ASSERT_NE(icon, nullptr);
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            SIZE size = BitmapSize(info.hbmColor);
            EXPECT_EQ(size.cx, row.width);
            EXPECT_EQ(size.cy, row.height);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
            continue;
        }
        std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(path.c_str()));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ((int)picture->GetWidth(), row.width);
        EXPECT_EQ((int)picture->GetHeight(), row.height);
        if (row.format == "bmp") {
            HBITMAP bitmap = (HBITMAP)LoadImageW(NULL, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_CREATEDIBSECTION);
            ASSERT_NE(bitmap, nullptr);
            SIZE size = BitmapSize(bitmap);
            EXPECT_EQ(size.cx, row.width);
            EXPECT_EQ(size.cy, row.height);
            DeleteObject(bitmap);
        }
    }
}

// Each face: 2 to 4 frames on white, a delay for every frame, and frames that
// really differ.
TEST_F(SkinFolderTest, FacesAnimateOnWhite)
{
    int faces = 0;
    for (const ManifestRow& row : SkinRows()) {
        if (!row.HasCheck("frames"))
            continue;
        faces++;
        std::wstring path = SkinFile(row);
        SCOPED_TRACE(vt_res_test::Narrow(path));
        Gdiplus::Bitmap picture(path.c_str());
        ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
        GUID dimension = Gdiplus::FrameDimensionTime;
        UINT frames = picture.GetFrameCount(&dimension);
        EXPECT_GE(frames, 2u);
        EXPECT_LE(frames, 4u);

        UINT delaySize = picture.GetPropertyItemSize(PropertyTagFrameDelay);
        ASSERT_GT(delaySize, 0u);
        std::vector<BYTE> buffer(delaySize);
        Gdiplus::PropertyItem* item = (Gdiplus::PropertyItem*)buffer.data();
        ASSERT_EQ(picture.GetPropertyItem(PropertyTagFrameDelay, delaySize, item), Gdiplus::Ok);
        ASSERT_EQ(item->length / sizeof(LONG), frames);
        const LONG* delays = (const LONG*)item->value;
        for (UINT i = 0; i < frames; i++)
            EXPECT_GT(delays[i], 0) << "frame " << i;

        bool differs = false;
        std::vector<Gdiplus::ARGB> first;
        for (UINT i = 0; i < frames; i++) {
            ASSERT_EQ(picture.SelectActiveFrame(&dimension, i), Gdiplus::Ok);
            Gdiplus::Color corner;
            picture.GetPixel(0, 0, &corner);
            EXPECT_EQ(corner.GetValue(), 0xFFFFFFFFu) << "frame " << i << " corner not white";
            std::vector<Gdiplus::ARGB> pixels;
            for (UINT y = 0; y < picture.GetHeight(); y++)
                for (UINT x = 0; x < picture.GetWidth(); x++) {
                    Gdiplus::Color colour;
                    picture.GetPixel(x, y, &colour);
                    pixels.push_back(colour.GetValue());
                }
            if (i == 0)
                first = pixels;
            else if (pixels != first)
                differs = true;
        }
        EXPECT_TRUE(differs) << "all frames alike";
    }
    EXPECT_EQ(faces, 36);
}

// Faces the client pictures through the skin's face folder by number.
TEST_F(SkinFolderTest, FaceNumbersRunWithoutGaps)
{
    for (int number = 0; number < 36; number++) {
        wchar_t name[32];
        swprintf(name, 32, L"\\themes\\blue\\zh-cn\\Face\\%03d.gif", number);
        std::wstring path = vt_res_test::ProgramFolder() + name;
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << number;
    }
    std::wstring beyond = vt_res_test::ProgramFolder() + L"\\themes\\blue\\zh-cn\\Face\\036.gif";
    EXPECT_EQ(GetFileAttributesW(beyond.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Faces of skinned push buttons and cell frames: the parts drawn as
// see-through are exactly magenta, the face itself is not.
TEST_F(SkinFolderTest, MagentaMarksSeeThroughParts)
{
    int checked = 0;
    for (const ManifestRow& row : SkinRows()) {
        if (!row.HasCheck("magenta"))
            continue;
        checked++;
        std::wstring path = SkinFile(row);
        SCOPED_TRACE(vt_res_test::Narrow(path));
        HBITMAP bitmap = (HBITMAP)LoadImageW(NULL, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        ASSERT_NE(bitmap, nullptr);
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const COLORREF magenta = RGB(255, 0, 255);
        EXPECT_EQ(GetPixel(dc, 0, 0), magenta);
        EXPECT_EQ(GetPixel(dc, row.width - 1, 0), magenta);
        EXPECT_EQ(GetPixel(dc, 0, row.height - 1), magenta);
        EXPECT_EQ(GetPixel(dc, row.width - 1, row.height - 1), magenta);
        // The frame line one pixel in from the left edge, half-way down.
        EXPECT_NE(GetPixel(dc, 2, row.height / 2), magenta);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    EXPECT_GT(checked, 0);
}

// The status buttons (logon and main window) show "MainSkin\state.png" in
// every state: the mark holds no presence colour (no green, red or amber
// pixel), so that it does not say "online" while the user is busy or offline.
TEST_F(SkinFolderTest, TheStatusMarkNamesNoState)
{
    std::wstring path = vt_res_test::ProgramFolder() + L"\\themes\\blue\\zh-cn\\MainSkin\\state.png";
    Gdiplus::Bitmap mark(path.c_str());
    ASSERT_EQ(mark.GetLastStatus(), Gdiplus::Ok);
    int inked = 0;
    for (UINT y = 0; y < mark.GetHeight(); y++)
        for (UINT x = 0; x < mark.GetWidth(); x++) {
            Gdiplus::Color c;
            mark.GetPixel((INT)x, (INT)y, &c);
            if (c.GetA() < 128)
                continue;
            inked++;
            EXPECT_LE(c.GetG(), c.GetB()) << x << "," << y << " is green";
            EXPECT_LE(c.GetR(), c.GetB()) << x << "," << y << " is red or amber";
        }
    EXPECT_GT(inked, 10) << "the mark shows";
}

// The screen capture names its rectangle hover face with a long dash written in
// GBK (A1 AA); in the ANSI code page of a Chinese system that name must reach
// the file, as must the names with a space.
TEST_F(SkinFolderTest, CaptureNamesInTheAnsiCodePageAreFound)
{
    const char* names[] = {"CatchScreen\\rectangular\xA1\xAAhover.bmp", "CatchScreen\\call off.bmp",
                           "CatchScreen\\call off_hover.bmp", "CatchScreen\\call off_click.bmp"};
    for (const char* name : names) {
        wchar_t wide[MAX_PATH] = {};
        ASSERT_GT(MultiByteToWideChar(936, 0, name, -1, wide, MAX_PATH), 0);
        std::wstring path = vt_res_test::ProgramFolder() + L"\\themes\\blue\\zh-cn\\" + wide;
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES) << vt_res_test::Narrow(path);
    }
}

} // namespace
