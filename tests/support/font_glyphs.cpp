// Drawing single characters into a bitmap to tell glyphs from boxes (see font_glyphs.h).
#include "tests/support/font_glyphs.h"

#include <vector>

namespace {

// Side in pixels of the square bitmap each character is drawn into.
const int kCell = 48;

// The pixels of c drawn black on white in font, top row first.
std::vector<DWORD> DrawnCharacter(HDC dc, DWORD* bits, wchar_t c)
{
    // Clears the cell to white first, because both characters are drawn into the same bits and the
    // second picture must not keep the first one's ink.
    RECT cell = {0, 0, kCell, kCell};
    ::FillRect(dc, &cell, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, &c, 1, &cell, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    ::GdiFlush();
    // GdiFlush above makes the drawing reach the DIB's memory before it is copied; the copy is
    // needed because the next character overwrites the same bits.
    return std::vector<DWORD>(bits, bits + kCell * kCell);
}

bool HasInk(const std::vector<DWORD>& pixels)
{
    // Ignores the top byte, which holds no colour; any pixel other than white counts as ink.
    for (DWORD p : pixels)
        if ((p & 0xFFFFFF) != 0xFFFFFF)
            return true;
    return false;
}

} // namespace

bool FontDrawsApart(HFONT font, wchar_t a, wchar_t b)
{
    HDC screen = ::GetDC(NULL);
    HDC dc = ::CreateCompatibleDC(screen);
    ::ReleaseDC(NULL, screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kCell;
    // A negative height gives a top-down bitmap, top row first.
    info.bmiHeader.biHeight = -kCell;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    bool apart = false;
    if (bitmap != NULL && font != NULL) {
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        HGDIOBJ oldFont = ::SelectObject(dc, font);
        std::vector<DWORD> first = DrawnCharacter(dc, (DWORD*)bits, a);
        std::vector<DWORD> second = DrawnCharacter(dc, (DWORD*)bits, b);
        // Both pictures must have ink and differ: a face lacking the characters draws the same box
        // for a and b, giving equal pictures, and a character drawn as nothing has no ink.
        apart = HasInk(first) && HasInk(second) && first != second;
        ::SelectObject(dc, oldFont);
        ::SelectObject(dc, oldBitmap);
    }
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return apart;
}

std::wstring SelectedFace(HFONT font, int* charset)
{
    // Selects font into a screen DC so GetTextFaceW names the face the mapper actually chose.
    HDC dc = ::GetDC(NULL);
    HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = L"";
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    if (charset != NULL)
        *charset = ::GetTextCharset(dc);
    ::SelectObject(dc, old);
    ::ReleaseDC(NULL, dc);
    return face;
}
