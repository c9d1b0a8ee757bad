/*
 * en_bitmap.cpp - CEnBitmap: picture files into GDI bitmaps, and the chain
 * of 32-bit pixel processors that rework them.
 */
#include "uikit/en_bitmap.h"

#include "uikit/wic_picture.h"

#include <cstdlib>
#include <cstring>

// The base keeps the size, so the run in ProcessImage gives it an output buffer as large as its
// input, and ProcessPixels can copy the whole source into it.
CSize C32BitImageProcessor::CalcDestSize(CSize size) { return size; }

BOOL C32BitImageProcessor::ProcessPixels(const RGBQUAD* src, int srcWidth, int srcHeight, RGBQUAD* dest, int destWidth,
                                         int destHeight)
{
    (void)destWidth;
    (void)destHeight;
    // Copies srcWidth x srcHeight pixels, not the dest size. That is enough here because the base
    // CalcDestSize makes both sizes equal.
    memcpy(dest, src, (size_t)srcWidth * (size_t)srcHeight * 4);
    return TRUE;
}

int CEnBitmap::GetFileKind(LPCWSTR fileName)
{
    static const struct {
        const wchar_t* ext;
        int kind;
    } kKinds[] = {{L".BMP", ENBITMAP_BMP},  {L".ICO", ENBITMAP_ICO}, {L".JPG", ENBITMAP_JPG},
                  {L".JPEG", ENBITMAP_JPG}, {L".GIF", ENBITMAP_GIF}, {L".PNG", ENBITMAP_PNG}};
    // A NULL name has no kind. KindOfFile passes its name through here when the first bytes tell
    // nothing.
    if (fileName == NULL)
        return ENBITMAP_UNKNOWN;
    CString name(fileName);
    name.MakeUpper();
    for (const auto& k : kKinds) {
        // Find returns the index of the match. Requiring more than 0 means a name that is only
        // ".png" matches nothing, while "avatar.jpg" (match at 6) is a JPEG. The first listed
        // extension found anywhere in the name wins, so "a.gif.png" is a GIF.
        if (name.Find(k.ext) > 0)
            return k.kind;
    }
    return ENBITMAP_UNKNOWN;
}

int CEnBitmap::GetContentKind(const void* bytes, size_t size)
{
    // Each start carries its own length because the icon header holds zero bytes, so it must be
    // compared with memcmp over a fixed length rather than as a C string.
    static const struct {
        const char* start;
        size_t length;
        int kind;
    } kStarts[] = {{"\x89PNG\r\n\x1a\n", 8, ENBITMAP_PNG}, {"GIF87a", 6, ENBITMAP_GIF}, {"GIF89a", 6, ENBITMAP_GIF},
                   {"\xff\xd8\xff", 3, ENBITMAP_JPG},         {"\0\0\1\0", 4, ENBITMAP_ICO}, {"BM", 2, ENBITMAP_BMP}};
    if (bytes == NULL)
        return ENBITMAP_UNKNOWN;
    // A start is only tested when at least that many bytes were read. A 2-byte buffer can only
    // match "BM".
    for (const auto& k : kStarts)
        if (size >= k.length && memcmp(bytes, k.start, k.length) == 0)
            return k.kind;
    return ENBITMAP_UNKNOWN;
}

// The kind of a file from its first bytes, else from its name.
static int KindOfFile(LPCWSTR fileName)
{
    BYTE start[8];
    DWORD read = 0;
    // A NULL name is opened as an empty path, which fails, so read stays 0. GetContentKind then
    // sees no bytes and the name decides.
    HANDLE file = ::CreateFileW(fileName != NULL ? fileName : L"", GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                0, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        // A failed read counts as no bytes, so the uninitialized start buffer is never compared.
        if (!::ReadFile(file, start, sizeof(start), &read, NULL))
            read = 0;
        ::CloseHandle(file);
    }
    int kind = CEnBitmap::GetContentKind(start, read);
    return kind != ENBITMAP_UNKNOWN ? kind : CEnBitmap::GetFileKind(fileName);
}

HBITMAP CEnBitmap::PictureToBitmap(IPicture* picture, COLORREF background)
{
    if (picture == NULL)
        return NULL;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    HDC screen = ::GetDC(NULL);
    // IPicture sizes are in HIMETRIC, 2540 to the inch. For example, a width of 2646 on a 96 dpi
    // screen gives MulDiv(2646, 96, 2540) = 100 pixels.
    int width = ::MulDiv(hmWidth, ::GetDeviceCaps(screen, LOGPIXELSX), 2540);
    int height = ::MulDiv(hmHeight, ::GetDeviceCaps(screen, LOGPIXELSY), 2540);
    HBITMAP bitmap = NULL;
    HDC dc = NULL;
    HGDIOBJ old = NULL;
    if (width <= 0 || height <= 0)
        goto done;
    bitmap = ::CreateCompatibleBitmap(screen, width, height);
    dc = ::CreateCompatibleDC(screen);
    if (bitmap == NULL || dc == NULL)
        goto fail;
    old = ::SelectObject(dc, bitmap);
    // With -1 the bitmap's initial contents show wherever the picture leaves pixels undrawn.
    if (background != (COLORREF)-1) {
        RECT all = {0, 0, width, height};
        HBRUSH brush = ::CreateSolidBrush(background);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
    }
    // The source rectangle starts at hmHeight with a negative height, because HIMETRIC y runs
    // upward. Drawn with a positive height, the picture would come out upside down.
    if (FAILED(picture->Render(dc, 0, 0, width, height, 0, hmHeight, hmWidth, -hmHeight, NULL))) {
        ::SelectObject(dc, old);
        goto fail;
    }
    ::SelectObject(dc, old);
    goto done;
// Reached once a bitmap may exist. It is deleted, so NULL is returned, while the DC and screen DC
// are still released below.
fail:
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
    bitmap = NULL;
done:
    if (dc != NULL)
        ::DeleteDC(dc);
    ::ReleaseDC(NULL, screen);
    return bitmap;
}

// A new screen-compatible bitmap holding width x height top-down pixels.
static HBITMAP BitmapFromPixels(const RGBQUAD* pixels, int width, int height)
{
    if (width <= 0 || height <= 0)
        return NULL;
    BITMAPINFOHEADER header;
    Dib32Header(&header, width, height);
    HDC screen = ::GetDC(NULL);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    if (bitmap != NULL &&
        ::SetDIBits(screen, bitmap, 0, height, pixels, (BITMAPINFO*)&header, DIB_RGB_COLORS) != height) {
        ::DeleteObject(bitmap);
        bitmap = NULL;
    }
    ::ReleaseDC(NULL, screen);
    return bitmap;
}

HBITMAP CEnBitmap::LoadPng(LPCWSTR fileName, COLORREF background)
{
    CImage image;
    if (FAILED(image.Load(fileName)) || image.GetBits() == NULL)
        return NULL;
    int width = image.GetWidth();
    int height = image.GetHeight();
    // The buffer is width x height x 4 bytes with no row padding, which is the layout
    // BitmapFromPixels expects.
    RGBQUAD* pixels = (RGBQUAD*)malloc((size_t)width * height * 4);
    if (pixels == NULL)
        return NULL;
    const RGBQUAD* src = (const RGBQUAD*)image.GetBits();
    BYTE bg[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    BOOL fill = background != (COLORREF)-1;
    for (int i = 0; i < width * height; i++) {
        int a = image.HasAlpha() ? src[i].rgbReserved : 255;
        // The background shows through in proportion to transparency. For example, premultiplied
        // blue 100 at alpha 128 over white gives 100 + 255 * 127 / 255 = 227. Without a fill
        // colour, or without alpha, keep is 0 and the colours stay as stored, which is the same as
        // compositing over black.
        int keep = fill ? 255 - a : 0;
        // The image holds premultiplied colours.
        pixels[i].rgbBlue = (BYTE)(src[i].rgbBlue + bg[0] * keep / 255);
        pixels[i].rgbGreen = (BYTE)(src[i].rgbGreen + bg[1] * keep / 255);
        pixels[i].rgbRed = (BYTE)(src[i].rgbRed + bg[2] * keep / 255);
        // The fourth byte is cleared, so the result carries no alpha.
        pixels[i].rgbReserved = 0;
    }
    HBITMAP bitmap = BitmapFromPixels(pixels, width, height);
    free(pixels);
    return bitmap;
}

HBITMAP CEnBitmap::LoadFromFile(LPCWSTR fileName, COLORREF background)
{
    HBITMAP bitmap = NULL;
    IPicture* picture = NULL;
    switch (KindOfFile(fileName)) {
    case ENBITMAP_BMP: bitmap = (HBITMAP)::LoadImageW(NULL, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE); break;
    case ENBITMAP_JPG:
        // Photos are opaque: decoded straight into a bitmap, without the
        // picture object's copies and its drawing into a second bitmap.
        bitmap = WicDecodeToDib(fileName);
        // A decoded JPEG is attached directly, and its section and bits are remembered so
        // ProcessImage can read the pixels in place instead of copying them.
        if (bitmap != NULL) {
            DIBSECTION dib;
            Attach(bitmap);
            m_topDownSection = bitmap;
            // GetObject fills the full DIBSECTION only for a DIB section. For any other bitmap the
            // bits stay NULL, and the in-place path is never taken.
            m_topDownBits = ::GetObjectW(bitmap, sizeof(dib), &dib) == (int)sizeof(dib) ? dib.dsBm.bmBits : NULL;
            return bitmap;
        }
        // Where the component is missing the picture object reads it.
        [[fallthrough]];
    case ENBITMAP_ICO:
    case ENBITMAP_GIF:
        // This case is also reached through the JPEG fallthrough. The picture is released here
        // whether or not drawing succeeded.
        if (SUCCEEDED(::OleLoadPicturePath((LPOLESTR)fileName, NULL, 0, 0, IID_IPicture, (void**)&picture)) &&
            picture != NULL) {
            bitmap = PictureToBitmap(picture, background);
            picture->Release();
        }
        break;
    case ENBITMAP_PNG: bitmap = LoadPng(fileName, background); break;
    default: break;
    }
    if (bitmap == NULL)
        return NULL;
    Attach(bitmap);
    // The new bitmap is not a remembered section, so a later ProcessImage copies its pixels out.
    m_topDownSection = NULL;
    return bitmap;
}

int CEnBitmap::PrepareBitmapInfo32(HBITMAP bitmap, BITMAPINFOHEADER* header)
{
    BITMAP info = {};
    // A NULL handle or an unreadable object yields 0. ReadPixels32 treats 0 as failure.
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0)
        return 0;
    Dib32Header(header, info.bmWidth, info.bmHeight);
    return info.bmHeight;
}

// The 32-bit top-down pixels of bitmap into a new buffer; NULL on failure.
static RGBQUAD* ReadPixels32(HBITMAP bitmap, CSize* size)
{
    BITMAPINFOHEADER header;
    int height = CEnBitmap::PrepareBitmapInfo32(bitmap, &header);
    if (height <= 0 || header.biWidth <= 0)
        return NULL;
    RGBQUAD* pixels = (RGBQUAD*)malloc((size_t)header.biWidth * height * 4);
    if (pixels == NULL)
        return NULL;
    HDC screen = ::GetDC(NULL);
    // GetDIBits converts the bitmap into the 32-bit layout that header describes. Anything short
    // of every row counts as failure and frees the buffer.
    int rows = ::GetDIBits(screen, bitmap, 0, height, pixels, (BITMAPINFO*)&header, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    if (rows != height) {
        free(pixels);
        return NULL;
    }
    if (size != NULL)
        *size = CSize(header.biWidth, height);
    return pixels;
}

RGBQUAD* CEnBitmap::GetPixels32() { return ReadPixels32(m_hObject, NULL); }

BOOL CEnBitmap::Replace(HBITMAP bitmap)
{
    if (bitmap == NULL)
        return FALSE;
    Attach(bitmap);
    // Clears the in-place marks, because the remembered section is no longer this bitmap.
    m_topDownSection = NULL;
    return TRUE;
}

BOOL CEnBitmap::CopyFromHandle(HBITMAP bitmap)
{
    CSize size;
    RGBQUAD* pixels = ReadPixels32(bitmap, &size);
    if (pixels == NULL)
        return FALSE;
    // The copy goes through the pixels, so the new bitmap is independent of the handle passed in.
    // If creating it fails, Replace gets NULL and keeps the old bitmap.
    BOOL done = Replace(BitmapFromPixels(pixels, size.cx, size.cy));
    free(pixels);
    return done;
}

void CEnBitmap::FillPixels(COLORREF colour, RGBQUAD* pixels, int width, int height)
{
    size_t total = (size_t)width * (size_t)height * 4;
    if (pixels == NULL || width <= 0 || height <= 0)
        return;
    // Zero bytes and 0xFF bytes can be set with memset. White and -1 also set the fourth byte to
    // 0xFF, unlike the general path, which writes 0 there.
    if (colour == 0) {
        memset(pixels, 0, total);
        return;
    }
    if (colour == 0xFFFFFF || colour == (COLORREF)-1) {
        memset(pixels, 0xFF, total);
        return;
    }
    pixels[0].rgbBlue = GetBValue(colour);
    pixels[0].rgbGreen = GetGValue(colour);
    pixels[0].rgbRed = GetRValue(colour);
    pixels[0].rgbReserved = 0;
    // Double the filled part until the buffer is full.
    BYTE* bytes = (BYTE*)pixels;
    size_t filled = 4;
    // Each pass copies at most what is already filled, so the copy never overlaps its source. For
    // 10 pixels (40 bytes), filled goes 4, 8, 16, 32, and the last pass copies only the remaining
    // 8 bytes.
    while (filled < total) {
        size_t n = filled < total - filled ? filled : total - filled;
        memcpy(bytes + filled, bytes, n);
        filled += n;
    }
}

BOOL CEnBitmap::ProcessImage(C32BitImageProcessor* processor)
{
    C32BitImageProcessorArray list;
    if (processor != NULL)
        list.Add(processor);
    return ProcessImage(list);
}

// The pixels of a 32-bit DIB section known to hold its rows top-down, in
// place (no copy); NULL when it is not such a section. (The section's own
// header cannot tell: Wine reports a positive height for top-down ones.)
static const RGBQUAD* TopDownSectionPixels(HBITMAP bitmap, HBITMAP knownTopDown, const void* knownBits, CSize* size)
{
    DIBSECTION dib;
    // The handle must be the remembered one and still point at the remembered bits. A section
    // replaced or recreated in between falls back to reading a copy.
    if (bitmap == NULL || bitmap != knownTopDown || ::GetObjectW(bitmap, sizeof(dib), &dib) != (int)sizeof(dib) ||
        dib.dsBm.bmBits == NULL || dib.dsBm.bmBits != knownBits || dib.dsBm.bmBitsPixel != 32)
        return NULL;
    ::GdiFlush();
    *size = CSize(dib.dsBm.bmWidth, dib.dsBm.bmHeight);
    return (const RGBQUAD*)dib.dsBm.bmBits;
}

BOOL CEnBitmap::ProcessImage(const C32BitImageProcessorArray& processors)
{
    if (m_hObject == NULL)
        return FALSE;
    // An empty list leaves the bitmap and the in-place marks as they are.
    if (processors.GetSize() == 0)
        return TRUE;
    BOOL done = FALSE;
    RGBQUAD* copied = NULL;        // the source pixels when they had to be read out
    RGBQUAD* results[2] = {NULL, NULL}; // each step writes one and reads the other
    const RGBQUAD* src = NULL;
    RGBQUAD* dest = NULL;
    HBITMAP bitmap = NULL;
    CSize size;
    CSize largest;
    size_t capacity = 0;

    // A top-down 32-bit DIB section (a decoded photo) is read in place.
    src = TopDownSectionPixels((HBITMAP)m_hObject, m_topDownSection, m_topDownBits, &size);
    // Any bitmap that is not the remembered photo section is read out into copied, which is freed
    // at the end.
    if (src == NULL) {
        copied = ReadPixels32(m_hObject, &size);
        src = copied;
    }
    if (src == NULL)
        goto done;
    // The largest size any step needs, the source included.
    largest = size;
    {
        CSize step = size;
        for (INT_PTR i = 0; i < processors.GetSize(); i++) {
            // Each step's size comes from the previous step's output. A negative size aborts
            // before any buffer is allocated.
            step = processors[i]->CalcDestSize(step);
            if (step.cx < 0 || step.cy < 0)
                goto done;
            largest.cx = step.cx > largest.cx ? step.cx : largest.cx;
            largest.cy = step.cy > largest.cy ? step.cy : largest.cy;
        }
    }
    // Both work buffers are sized for the largest step, so either one can hold any step's output.
    capacity = (size_t)largest.cx * (size_t)largest.cy;
    // Only two buffers are needed however many processors there are, because step i writes
    // results[i % 2] and reads the one written by step i - 1.
    for (INT_PTR i = 0; i < processors.GetSize() && i < 2; i++) {
        results[i] = (RGBQUAD*)malloc(capacity * 4 + 4);
        if (results[i] == NULL)
            goto done;
    }
    for (INT_PTR i = 0; i < processors.GetSize(); i++) {
        dest = results[i % 2];
        // CalcDestSize is called a second time here with the same input as in the sizing pass. It
        // must return the same size both times, or the output could outgrow the buffer.
        CSize out = processors[i]->CalcDestSize(size);
        // Only the output's own pixels are ever read back, so only they are
        // filled with the background colour.
        FillPixels(m_crBkgnd, dest, out.cx, out.cy);
        // The first step reads the source, which may be the section's own bits, so the source
        // itself is never written.
        if (!processors[i]->ProcessPixels(src, size.cx, size.cy, dest, out.cx, out.cy))
            goto done;
        src = dest;
        size = out;
    }
    // dest holds the last step's output at its final size. If GDI cannot build the bitmap, Replace
    // returns FALSE and the old bitmap stays.
    bitmap = BitmapFromPixels(dest, size.cx, size.cy);
    done = Replace(bitmap);
// Every exit path comes through here. free(NULL) does nothing, so it does not matter whether the
// buffers were ever allocated.
done:
    free(copied);
    free(results[0]);
    free(results[1]);
    return done;
}
