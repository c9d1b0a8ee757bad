/*
 * rtf_picture.cpp - the "\pict" group of a picture (see rtf_picture.h).
 */
#include "conversation/rtf_picture.h"

#include <objidl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/strings.h"
#include "foundation/thread_error.h"

static const char kHexDigits[] = "0123456789abcdef";

// Builds a complete, NUL-terminated picture group on the heap that the caller frees: the control
// words, then the hex of a 40-byte BITMAPINFOHEADER and of width * height * 4 pixel bytes, then
// "}". For example, 2 x 1 pixels give 8 pixel bytes and 48 data bytes, so 96 hex digits follow the
// control words.
char* RtfPictureGroup(const BYTE* pixels, int width, int height)
{
    if (pixels == NULL || width < 1 || height < 1)
        return NULL;
    // At 32 bits a row is width * 4 bytes, which is already a multiple of four, so the rows need
    // no padding.
    long long pixelBytes = (long long)width * height * 4;
    long long dataBytes = (long long)sizeof(BITMAPINFOHEADER) + pixelBytes;
    char head[160];
    int headLength = snprintf(head, sizeof(head), "{\\pict\\dibitmap0\\picw%d\\pich%d\\picwgoal%lld\\pichgoal%lld ",
                              width, height, (long long)width * RTF_PICTURE_TWIPS_PER_PIXEL,
                              (long long)height * RTF_PICTURE_TWIPS_PER_PIXEL);
    // Each data byte takes two hex digits, and the group ends with one brace; the malloc adds one
    // more byte for the NUL. A total of 0x7FFFFFFF or more is refused, so the length always fits
    // in an int.
    long long total = headLength + dataBytes * 2 + 1; // the hex, "}"
    if (headLength <= 0 || total >= 0x7FFFFFFF)
        return NULL;
    char* group = (char*)malloc((size_t)total + 1);
    if (group == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // A positive height means the first row in pixels is the bottom row of the picture.
    header.biHeight = height; // bottom-up
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = (DWORD)pixelBytes;
    char* out = group;
    memcpy(out, head, (size_t)headLength);
    out += headLength;
    // The header is written first and the pixels after it, each byte as two lowercase digits with
    // the high nibble first.
    const struct {
        const BYTE* bytes;
        long long length;
    } parts[] = {{(const BYTE*)&header, (long long)sizeof(header)}, {pixels, pixelBytes}};
    for (const auto& part : parts)
        for (long long i = 0; i < part.length; i++) {
            *out++ = kHexDigits[part.bytes[i] >> 4];
            *out++ = kHexDigits[part.bytes[i] & 15];
        }
    *out++ = '}';
    *out = 0;
    return group;
}

// Copies the bitmap's pixels as a 32-bit bottom-up DIB through the screen DC and makes its group.
// Returns NULL when the bitmap is NULL, has no size, the DC is missing or the copy fails.
char* RtfPictureOfBitmap(HBITMAP bitmap)
{
    BITMAP info = {};
    if (bitmap == NULL || ::GetObjectW(bitmap, sizeof(info), &info) == 0 || info.bmWidth < 1 || info.bmHeight < 1)
        return NULL;
    BITMAPINFO wanted = {};
    wanted.bmiHeader.biSize = sizeof(wanted.bmiHeader);
    wanted.bmiHeader.biWidth = info.bmWidth;
    wanted.bmiHeader.biHeight = info.bmHeight; // bottom-up
    wanted.bmiHeader.biPlanes = 1;
    wanted.bmiHeader.biBitCount = 32;
    wanted.bmiHeader.biCompression = BI_RGB;
    size_t bytes = (size_t)info.bmWidth * (size_t)info.bmHeight * 4;
    BYTE* pixels = (BYTE*)malloc(bytes);
    if (pixels == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    char* group = NULL;
    HDC screen = ::GetDC(NULL);
    int rows = screen != NULL ? ::GetDIBits(screen, bitmap, 0, (UINT)info.bmHeight, pixels, &wanted, DIB_RGB_COLORS)
                              : 0;
    if (screen != NULL)
        ::ReleaseDC(NULL, screen);
    // A copy of fewer rows than the bitmap has yields no group at all.
    if (rows == info.bmHeight) {
        // The fourth byte of each pixel is unused: the same in every copy.
        for (size_t i = 3; i < bytes; i += 4)
            pixels[i] = 0;
        group = RtfPictureGroup(pixels, info.bmWidth, info.bmHeight);
    }
    free(pixels);
    return group;
}

// The bitmap of a packed DIB (header, colour table, pixels); NULL when it
// cannot be made.
static HBITMAP BitmapOfDib(const BITMAPINFO* dib, SIZE_T size)
{
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    if (size < sizeof(BITMAPINFOHEADER) || h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > size)
        return NULL;
    // The colour table has biClrUsed entries, or 2^bits when that is 0 and the bitmap has 8 bits
    // or fewer. For an 8-bit DIB with biClrUsed 0, the pixels start at 40 + 256 * 4 = 1064.
    SIZE_T colours = h.biClrUsed != 0 ? h.biClrUsed : h.biBitCount <= 8 ? ((SIZE_T)1 << h.biBitCount) : 0;
    // BI_BITFIELDS puts three DWORD masks between the header and the colour table.
    SIZE_T masks = h.biCompression == BI_BITFIELDS ? 3 * sizeof(DWORD) : 0;
    SIZE_T offset = h.biSize + masks + colours * sizeof(RGBQUAD);
    // The pixels must start inside the block.
    if (offset >= size)
        return NULL;
    HDC screen = ::GetDC(NULL);
    if (screen == NULL)
        return NULL;
    // The result is a screen-compatible bitmap that the caller deletes.
    HBITMAP bitmap = ::CreateDIBitmap(screen, &h, CBM_INIT, (const BYTE*)dib + offset, dib, DIB_RGB_COLORS);
    ::ReleaseDC(NULL, screen);
    return bitmap;
}

// Returns the object's IDataObject with a reference the caller releases; NULL when the object is
// NULL or lacks the interface.
static IDataObject* DataOf(IUnknown* object)
{
    IDataObject* data = NULL;
    if (object == NULL || FAILED(object->QueryInterface(IID_IDataObject, (void**)&data)))
        return NULL;
    return data;
}

static FORMATETC BitmapFormat()
{
    FORMATETC format = {CF_BITMAP, NULL, DVASPECT_CONTENT, -1, TYMED_GDI};
    return format;
}

static FORMATETC DibFormat()
{
    FORMATETC format = {CF_DIB, NULL, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return format;
}

// True only when the object's data answers S_OK for CF_BITMAP or for CF_DIB.
BOOL RtfPictureAvailable(IUnknown* object)
{
    IDataObject* data = DataOf(object);
    if (data == NULL)
        return FALSE;
    FORMATETC bitmap = BitmapFormat(), dib = DibFormat();
    BOOL offered = data->QueryGetData(&bitmap) == S_OK || data->QueryGetData(&dib) == S_OK;
    data->Release();
    return offered;
}

// Tries CF_BITMAP first and falls back to CF_DIB only when the first gives no group. Each medium
// is released after use, and NULL means neither format made a picture.
char* RtfPictureOfObject(IUnknown* object)
{
    IDataObject* data = DataOf(object);
    if (data == NULL)
        return NULL;
    char* group = NULL;
    FORMATETC format = BitmapFormat();
    STGMEDIUM medium = {};
    if (SUCCEEDED(data->GetData(&format, &medium))) {
        group = RtfPictureOfBitmap(medium.hBitmap);
        ::ReleaseStgMedium(&medium);
    }
    format = DibFormat();
    if (group == NULL && SUCCEEDED(data->GetData(&format, &medium))) {
        const BITMAPINFO* dib = (const BITMAPINFO*)::GlobalLock(medium.hGlobal);
        HBITMAP bitmap = dib != NULL ? BitmapOfDib(dib, ::GlobalSize(medium.hGlobal)) : NULL;
        if (dib != NULL)
            ::GlobalUnlock(medium.hGlobal);
        // A DIB that cannot become a bitmap passes NULL here, which gives no group.
        group = RtfPictureOfBitmap(bitmap);
        if (bitmap != NULL)
            ::DeleteObject(bitmap);
        ::ReleaseStgMedium(&medium);
    }
    data->Release();
    return group;
}

// ---- the two forms of a bitmap group -------------------------------------

static bool IsRtfSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// The bytes the pixels of an uncompressed bitmap without a colour table
// take after the header; -1 for a header of any other kind.
static long long PixelBytesOf(const BITMAPINFOHEADER& h)
{
    // Accepts only a 40-byte BI_RGB header with no colour table, 1 plane and 16, 24 or 32 bits. A
    // negative height is a top-down bitmap. For a width of 3 at 24 bits, a row is ((72 + 31) / 32)
    // * 4 = 12 bytes, so a height of -2 gives 24 bytes.
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biClrUsed != 0 || h.biWidth < 1 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1)
        return -1;
    if (h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32)
        return -1;
    long long stride = (((long long)h.biWidth * h.biBitCount + 31) / 32) * 4;
    return stride * (h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight);
}

// One picture group in [start, end) of the text: where its hex data runs
// (from the first hex digit after its control words to its closing brace).
struct PictureGroupSpan {
    size_t start, end;         // the group, braces included
    size_t hexStart, hexEnd;   // its data, line breaks included
    bool bitmap;               // it names "\dibitmap"
};

// Finds the end of the group that opens at text[start] ('{'); npos when it
// does not close. Escaped braces do not count.
static size_t GroupEnd(const char* text, size_t length, size_t start)
{
    // Depth counts the unescaped braces. A backslash skips the next character, so "\{", "\}" and
    // "\\" do not count. The value returned is the index just past the matching brace.
    int depth = 0;
    for (size_t i = start; i < length; i++) {
        char c = text[i];
        if (c == '\\') {
            i++;
            continue;
        }
        if (c == '{')
            depth++;
        else if (c == '}' && --depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

// Reads the picture group that opens at text[start]; false when it does not
// close or holds a group of its own (none that this client writes does).
static bool ReadPictureGroup(const char* text, size_t length, size_t start, PictureGroupSpan* span)
{
    size_t end = GroupEnd(text, length, start);
    if (end == std::string::npos)
        return false;
    span->start = start;
    span->end = end;
    span->bitmap = false;
    size_t i = start + 1;
    // Control words ("\\pict", "\\dibitmap0", "\\picw12" ...) up to the data.
    while (i < end - 1) {
        char c = text[i];
        if (c == '{')
            return false;
        if (c == '\\') {
            size_t word = ++i;
            while (i < end - 1 && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
                i++;
            if (i - word == 8 && strncmp(text + word, "dibitmap", 8) == 0)
                span->bitmap = true;
            while (i < end - 1 && (text[i] == '-' || (text[i] >= '0' && text[i] <= '9')))
                i++;
            if (i < end - 1 && text[i] == ' ')
                i++; // the word's delimiter
            continue;
        }
        if (IsRtfSpace(c)) {
            i++;
            continue;
        }
        // The first character that is neither a control word nor white space opens the data.
        break;
    }
    span->hexStart = i;
    span->hexEnd = end - 1;
    // Everything up to the closing brace must be hex digits or RTF white space, so a group with
    // any other text is not rewritten.
    for (size_t k = span->hexStart; k < span->hexEnd; k++)
        if (HexDigitValue(text[k]) < 0 && !IsRtfSpace(text[k]))
            return false;
    return true;
}

// The group's data as hex digits only, written in form; false when the
// group is not a bitmap this applies to or is in form already.
static bool RewriteBitmapHex(const char* text, const PictureGroupSpan& span, RtfPictureForm form, std::string* hex)
{
    std::string digits;
    digits.reserve(span.hexEnd - span.hexStart);
    for (size_t k = span.hexStart; k < span.hexEnd; k++)
        if (!IsRtfSpace(text[k]))
            digits += text[k];
    const size_t headerDigits = sizeof(BITMAPINFOHEADER) * 2;
    // With an odd digit count or fewer than 80 digits, there is no whole header to decode.
    if (digits.size() % 2 != 0 || digits.size() < headerDigits)
        return false;
    BITMAPINFOHEADER header;
    BYTE* bytes = (BYTE*)&header;
    for (size_t b = 0; b < sizeof(header); b++)
        bytes[b] = (BYTE)(HexDigitValue(digits[2 * b]) * 16 + HexDigitValue(digits[2 * b + 1]));
    long long pixels = PixelBytesOf(header);
    if (pixels < 0)
        return false;
    long long dataBytes = (long long)digits.size() / 2;
    long long standard = (long long)sizeof(header) + pixels;
    // The gapped form holds RTF_PICTURE_GAP extra bytes between the header and the pixels. A group
    // of any other length, or one already in the wanted form, falls through to false and stays as
    // it is.
    bool isStandard = dataBytes == standard, isGapped = dataBytes == standard + RTF_PICTURE_GAP;
    if (form == RTF_PICTURE_GAPPED && isStandard)
        digits.insert(headerDigits, RTF_PICTURE_GAP * 2, '0');
    else if (form == RTF_PICTURE_STANDARD && isGapped)
        digits.erase(headerDigits, RTF_PICTURE_GAP * 2);
    else
        return false;
    hex->swap(digits);
    return true;
}

// Rewrites every bitmap picture group into the given form and returns the new heap text, with its
// length in *outLength. It returns NULL, with a length of 0, when nothing changed or on bad input,
// so the caller keeps the original text.
char* RtfPicturesInForm(const char* rtf, int length, RtfPictureForm form, int* outLength)
{
    if (outLength != NULL)
        *outLength = 0;
    if (rtf == NULL || length <= 0)
        return NULL;
    static const char kPict[] = "{\\pict";
    const size_t pictLength = sizeof(kPict) - 1;
    size_t size = (size_t)length;
    std::string out;
    size_t copied = 0; // text before this is in out (when out is used)
    bool changed = false;
    for (size_t i = 0; i + pictLength <= size; i++) {
        // A longer control word that begins with "pict" does not open a picture group.
        if (rtf[i] != '{' || memcmp(rtf + i, kPict, pictLength) != 0 ||
            (i + pictLength < size && ((rtf[i + pictLength] >= 'a' && rtf[i + pictLength] <= 'z'))))
            continue;
        PictureGroupSpan span;
        std::string hex;
        if (!ReadPictureGroup(rtf, size, i, &span) || !span.bitmap || !RewriteBitmapHex(rtf, span, form, &hex))
            continue;
        if (!changed)
            out.reserve(size + RTF_PICTURE_GAP * 2 + 1);
        changed = true;
        // The group's control words are copied unchanged. Its data is replaced by the digits
        // alone, so any line breaks in the data are dropped.
        out.append(rtf + copied, span.hexStart - copied);
        out += hex;
        out += '}';
        copied = span.end;
        // The loop goes on just past the rewritten group.
        i = span.end - 1;
    }
    if (!changed)
        return NULL;
    out.append(rtf + copied, size - copied);
    char* text = (char*)malloc(out.size() + 1);
    if (text == NULL) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    // The copy takes the string's NUL as well.
    memcpy(text, out.data(), out.size() + 1);
    if (outLength != NULL)
        *outLength = (int)out.size();
    return text;
}

// Decided once per process, on first use: the gapped form when ntdll exports wine_get_version (as
// under Wine), else the standard form.
RtfPictureForm RtfPictureLocalForm()
{
    static const RtfPictureForm form = [] {
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        bool wine = ntdll != NULL && ::GetProcAddress(ntdll, "wine_get_version") != NULL;
        return wine ? RTF_PICTURE_GAPPED : RTF_PICTURE_STANDARD;
    }();
    return form;
}
