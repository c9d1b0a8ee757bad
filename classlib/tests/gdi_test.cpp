/*
 * gdi_test.cpp - who frees which handle: owning wrappers delete theirs,
 * handle types leave theirs alone; CImage loading and drawing from real
 * files (GDI+), missing and corrupt ones included.
 */
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>
#include <stdio.h>

#include "classlib/tests/test_windows.h"

namespace {

// Handles of owning wrappers are live inside the scope, and GetObjectType gives 0 for them
// afterwards, so the destructors deleted them. Handle wrappers leave their objects alive.
TEST(Gdi, OwningWrappersDeleteTheirObjectsAndHandlesDoNot)
{
    HGDIOBJ owned[4];
    {
        CBrush brush(RGB(1, 2, 3));
        CPen pen;
        pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        CBitmap bitmap;
        bitmap.CreateDIB32(4, 4);
        CRgn region;
        region.CreateRectRgn(0, 0, 5, 5);
        owned[0] = brush.m_hObject;
        owned[1] = pen.m_hObject;
        owned[2] = bitmap.m_hObject;
        owned[3] = region.m_hObject;
        // Every object must exist before the scope ends, so a 0 afterwards means it was deleted,
        // not that it was never created.
        for (HGDIOBJ h : owned)
            ASSERT_NE(0u, (unsigned)::GetObjectType(h));
    }
    for (HGDIOBJ h : owned)
        EXPECT_EQ(0u, (unsigned)::GetObjectType(h));

    HBRUSH borrowed = ::CreateSolidBrush(RGB(9, 9, 9));
    HFONT font = ::CreateFontW(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    {
        CBrushHandle brush(borrowed);
        CFontHandle fontHandle(font);
        // CBrushHandle converts to CBrush*, so it stands in for the owning type, yet its
        // destructor leaves the brush alive.
        CBrush* asBrush = &brush; // usable where the owning type is expected
        EXPECT_EQ(borrowed, asBrush->m_hObject);
    }
    EXPECT_EQ((DWORD)OBJ_BRUSH, ::GetObjectType(borrowed));
    EXPECT_EQ((DWORD)OBJ_FONT, ::GetObjectType(font));
    ::DeleteObject(borrowed);
    ::DeleteObject(font);
}

TEST(Gdi, DeviceContextsAndMenusFollowTheirTypes)
{
    HDC made;
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
        made = dc.m_hDC;
        EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(made));
    }
    // Once the CDC goes out of scope, its memory DC no longer exists.
    EXPECT_EQ(0u, (unsigned)::GetObjectType(made));

    HDC borrowed = ::CreateCompatibleDC(NULL);
    {
        CDCHandle dc(borrowed);
        // The text color set through the borrowed wrapper is still on the DC after the wrapper is
        // gone, so the wrapper acted on that same handle.
        dc.SetTextColor(RGB(1, 2, 3));
    }
    EXPECT_EQ((DWORD)OBJ_MEMDC, ::GetObjectType(borrowed));
    EXPECT_EQ(RGB(1, 2, 3), ::GetTextColor(borrowed));
    ::DeleteDC(borrowed);

    HMENU ownedMenu;
    HMENU sub;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, 1, L"一");
        ownedMenu = menu.m_hMenu;
        sub = ::CreatePopupMenu();
        // At the end of this scope the CMenu destroys its menu, while the CMenuHandle leaves sub
        // alive.
        CMenuHandle borrowedMenu(sub);
        EXPECT_EQ(1, menu.GetMenuItemCount());
    }
    EXPECT_FALSE(::IsMenu(ownedMenu));
    EXPECT_TRUE(::IsMenu(sub));
    ::DestroyMenu(sub);
}

// After a white fill, Draw3dRect on 2,2 to 12,12 (right and bottom edges excluded) paints the top
// and left edges red and the bottom and right edges blue, at x = 11 and y = 11. The top-right
// corner (11,2) counts as the right edge. The inside (5,5) and the point (12,12) outside stay
// white.
TEST(Gdi, FillSolidRectAndDraw3dRectPaintTheirPixels)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateDIB32(20, 20));
    // A bitmap must be selected for the memory DC to have pixels to paint. The old one is put back
    // at the end so the CBitmap is no longer selected when it is deleted.
    HBITMAP old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(255, 255, 255));
    dc.Draw3dRect(CRect(2, 2, 12, 12), RGB(255, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(2, 2));
    EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(2, 10));
    EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(11, 11));
    EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(11, 2));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(5, 5));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(12, 12));
    dc.SelectObject(old);
}

// The test's scratch folder under the Wine prefix's temp folder.
CString TempFile(LPCWSTR name)
{
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    CString path(folder);
    path += name;
    return path;
}

// Writes a 2x2 24-bit BMP: red, green / blue, white (top row first).
void WriteBmp(const CString& path)
{
    // Each row holds 2 pixels of 3 bytes, which is 6 bytes padded to 8 because BMP rows align to 4
    // bytes. A positive biHeight means bottom-up, so the first array row is blue then white, and
    // the second is red then green.
    BYTE pixels[2][8] = {{255, 0, 0, 255, 255, 255, 0, 0}, {0, 0, 255, 0, 255, 0, 0, 0}}; // bottom-up rows, BGR, padded
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = 2;
    info.biHeight = 2;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    // The pixels follow both headers directly, since a 24-bit bitmap has no palette.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + sizeof(pixels);
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(&file, sizeof(file), 1, f);
    fwrite(&info, sizeof(info), 1, f);
    fwrite(pixels, sizeof(pixels), 1, f);
    fclose(f);
}

// Writes a 4x4 PNG through GDI+: opaque blue with a fully transparent top-left pixel.
void WritePng(const CString& path)
{
    // GDI+ must be started before any of its flat API calls below.
    ASSERT_TRUE(ClassLibStartGdiplus());
    Gdiplus::GpBitmap* bitmap = NULL;
    // A zero stride and a NULL scan0 let GDI+ allocate the pixel memory itself.
    ASSERT_EQ(Gdiplus::Ok, Gdiplus::DllExports::GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, NULL, &bitmap));
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++)
            Gdiplus::DllExports::GdipBitmapSetPixel(bitmap, x, y, (x == 0 && y == 0) ? 0x00000000 : 0xFF0000FF);
    }
    CLSID png;
    // GdipSaveImageToFile picks the output format from this encoder CLSID, not from the file
    // extension.
    ASSERT_EQ(S_OK, ::CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png));
    EXPECT_EQ(Gdiplus::Ok, Gdiplus::DllExports::GdipSaveImageToFile(bitmap, path, &png, NULL));
    // The bitmap is disposed even when the save failed, because the save is only an EXPECT.
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
}

TEST(Image, LoadsABitmapFileWithItsPixels)
{
    CString path = TempFile(L"classlib_2x2.bmp");
    WriteBmp(path);
    CImage image;
    ASSERT_EQ(S_OK, image.Load(path));
    EXPECT_EQ(2, image.GetWidth());
    EXPECT_EQ(2, image.GetHeight());
    EXPECT_FALSE(image.HasAlpha());
    // GetPixel takes y = 0 as the top row, even though the file stores rows bottom-up.
    EXPECT_EQ(RGB(255, 0, 0), image.GetPixel(0, 0));
    EXPECT_EQ(RGB(0, 255, 0), image.GetPixel(1, 0));
    EXPECT_EQ(RGB(0, 0, 255), image.GetPixel(0, 1));
    EXPECT_EQ(RGB(255, 255, 255), image.GetPixel(1, 1));
    // An x past the width gives CLR_INVALID instead of reading outside the image.
    EXPECT_EQ(CLR_INVALID, image.GetPixel(2, 0));
    ::DeleteFileW(path);
}

TEST(Image, PngWithTransparencyBlendsOverTheTarget)
{
    CString path = TempFile(L"classlib_alpha.png");
    WritePng(path);
    CImage image;
    ASSERT_EQ(S_OK, image.Load(path));
    EXPECT_TRUE(image.HasAlpha());
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(NULL));
    CBitmap target;
    ASSERT_TRUE(target.CreateDIB32(10, 10));
    HBITMAP old = dc.SelectObject(&target);
    dc.FillSolidRect(CRect(0, 0, 10, 10), RGB(0, 255, 0));
    // The 4x4 image stretched to 8x8 at (2,2) makes each source pixel cover 2x2. The transparent
    // pixel therefore covers 2..3, and (6,6) maps to source (2,2), which is opaque blue.
    EXPECT_TRUE(image.Draw(dc, CRect(2, 2, 10, 10))); // stretched to 8x8
    EXPECT_EQ(RGB(0, 255, 0), dc.GetPixel(2, 2));     // transparent corner keeps the target
    EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(6, 6));
    EXPECT_EQ(RGB(0, 255, 0), dc.GetPixel(1, 1));     // outside the destination
    // A destination with zero or negative width draws nothing and returns FALSE.
    EXPECT_FALSE(image.Draw(dc, CRect(5, 5, 5, 9)));  // no area: nothing drawn
    EXPECT_FALSE(image.Draw(dc, CRect(5, 5, 3, 9)));  // negative width
    dc.SelectObject(old);
    ::DeleteFileW(path);
}

TEST(Image, MissingOrCorruptFilesLeaveAnEmptyImageThatDrawsNothing)
{
    CString corrupt = TempFile(L"classlib_corrupt.png");
    FILE* f = _wfopen(corrupt, L"wb");
    ASSERT_NE(nullptr, f);
    // The file starts like a PNG, but the rest is plain text, so the load must fail on its
    // content.
    fputs("\x89PNG\r\n\x1a\n this is not a picture", f);
    fclose(f);
    const CString paths[] = {TempFile(L"classlib_missing.png"), corrupt};
    for (const CString& path : paths) {
        CImage image;
        // A missing file and a corrupt one both give E_FAIL and leave the image null.
        EXPECT_EQ(E_FAIL, image.Load(path));
        EXPECT_TRUE(image.IsNull());
        HDC screen = ::GetDC(NULL);
        // A null image draws nothing and returns FALSE, even onto a real screen DC.
        EXPECT_FALSE(image.Draw(screen, 0, 0));
        ::ReleaseDC(NULL, screen);
    }
    ::DeleteFileW(corrupt);
}

} // namespace
