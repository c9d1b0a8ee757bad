// What the end-to-end suites do in a chat window besides typing (see
// client_e2e_chat.h).
#include "shell/tests/app/client_e2e_chat.h"

#include <stdio.h>
#include <stdlib.h>

#include "conversation/rtf_picture.h"
#include "shell/tests/app/client_e2e_contacts.h"
#include "shell/tests/app/client_e2e_ids.h"

namespace {

// The chat window's elements, the picker's grid and the capture dialog's
// controls, as the client has them.
const int kFaceElement = 11801;
const int kCaptureElement = 14700;
const int kPickerWidth = 300, kPickerHeight = 200;
const int kCaptureToolBarFrame = 10027;
// How long one try of a selection waits for the tool bar (the capture dialog
// ignores the mouse until it has painted the frozen screen once).
const DWORD kSelectionTryMs = 3000;

bool Gone(HWND window)
{
    return PumpUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

} // namespace

DWORD ClientPicture::At(int x, int y) const
{
    const BYTE* p = &pixels[((size_t)(height - 1 - y) * width + x) * 4];
    return ((DWORD)p[2] << 16) | ((DWORD)p[1] << 8) | p[0];
}

bool PickFace(const ClientJob& job, HWND chat, int face)
{
    Click(chat, kFaceElement);
    HWND picker = job.WaitWindowSized(kPickerWidth, kPickerHeight);
    if (picker == NULL)
        return false;
    // The middle of the face's cell (cells 27 x 28, 29 apart, from (7, 29)).
    int x = 7 + (face % 10) * 29 + 13, y = 29 + (face / 10) * 29 + 14;
    // The cursor itself goes there too: the picker tracks the mouse's
    // leaving, and a cursor left outside it would clear the hovered face
    // between the posted move and the click.
    POINT cell = {x, y};
    ClientToScreen(picker, &cell);
    SetCursorPos(cell.x, cell.y);
    PostMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(picker, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    // Success is the picker closing or hiding, which the picker does once the click lands on a
    // face.
    return Gone(picker);
}

bool CaptureIntoInput(const ClientJob& job, HWND chat, const RECT& area)
{
    Click(chat, kCaptureElement);
    HWND capture = job.WaitWindowWithChild(kCaptureToolBarFrame);
    if (capture == NULL)
        return false;
    // The dialog covers the screen from (0, 0): its client points are screen
    // points. A selection made before its first paint is ignored: tried again.
    HWND finish = NULL;
    // The whole drag is posted again each time the inner wait runs out after kSelectionTryMs
    // without a visible finish button, until the outer PumpUntil gives up; finish keeps the handle
    // found by the last try.
    bool selected = PumpUntil([&] {
        PostMessageW(capture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(area.left, area.top));
        PostMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON,
                     MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2));
        PostMessageW(capture, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(area.right, area.bottom));
        PostMessageW(capture, WM_LBUTTONUP, 0, MAKELPARAM(area.right, area.bottom));
        return PumpUntil(
            [&] {
                finish = GetDlgItem(capture, kCaptureFinish);
                return finish != NULL && IsWindowVisible(finish);
            },
            kSelectionTryMs);
    });
    if (!selected)
        return false;
    // A posted BN_CLICKED notification with the button's handle, as the dialog would get from a
    // real click on its finish button.
    PostMessageW(capture, WM_COMMAND, MAKEWPARAM(kCaptureFinish, BN_CLICKED), (LPARAM)finish);
    return Gone(capture);
}

bool ReadCaptureFile(const ClientFolder& folder, ClientPicture* out)
{
    std::string bytes = FileBytes(folder.Path() + "themes\\blue\\zh-cn\\CatchScreen\\Capture.bmp");
    // Both headers must fit before they are copied out of the bytes.
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    memcpy(&file, bytes.data(), sizeof(file));
    memcpy(&info, bytes.data() + sizeof(file), sizeof(info));
    int bits = info.biBitCount;
    // 0x4D42 is the "BM" signature; a height below 1 also turns away top-down bitmaps, whose
    // height is negative.
    if (file.bfType != 0x4D42 || (bits != 24 && bits != 32) || info.biWidth < 1 || info.biHeight < 1)
        return false;
    // Each row is padded to a multiple of 4 bytes: a 10-pixel 24-bit row takes (240 + 31) / 32 * 4
    // = 32 bytes, of which 30 hold pixels.
    size_t stride = ((size_t)info.biWidth * bits + 31) / 32 * 4;
    // Checks that every row lies inside the file before any pixel is read.
    if (file.bfOffBits + stride * info.biHeight > bytes.size())
        return false;
    out->width = info.biWidth;
    out->height = info.biHeight;
    // Zero-filled so the fourth byte of each pixel stays 0, whatever the file's depth.
    out->pixels.assign((size_t)out->width * out->height * 4, 0);
    for (int row = 0; row < out->height; row++) // both bottom-up
        for (int x = 0; x < out->width; x++) {
            // bits / 8 steps 3 or 4 bytes per pixel; only blue, green and red are copied, so a
            // 32-bit file's fourth byte is dropped.
            const BYTE* from = (const BYTE*)bytes.data() + file.bfOffBits + stride * row + x * (bits / 8);
            BYTE* to = &out->pixels[((size_t)row * out->width + x) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    return true;
}

bool ScreenShowsPicture(HWND window, const ClientPicture& picture)
{
    RECT r;
    std::vector<DWORD> screen = ScreenPixelsOf(window);
    // A picture under 2 pixels wide is refused because the quick check below reads two pixels of
    // its first row.
    if (screen.empty() || picture.width < 2 || !GetWindowRect(window, &r))
        return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    // The screen pixels run row by row from the top at the window's width; the mask drops the top
    // byte so they compare with At's 0x00RRGGBB.
    auto at = [&](int x, int y) { return screen[(size_t)y * width + x] & 0xFFFFFF; };
    for (int y = 0; y + picture.height <= height; y++)
        for (int x = 0; x + picture.width <= width; x++) {
            // Every position where the picture fits is tried; only those whose first two pixels
            // match get the full pixel-by-pixel comparison.
            if (at(x, y) != picture.At(0, 0) || at(x + 1, y) != picture.At(1, 0))
                continue;
            bool same = true;
            for (int py = 0; py < picture.height && same; py++)
                for (int px = 0; px < picture.width && same; px++)
                    same = at(x + px, y + py) == picture.At(px, py);
            if (same)
                return true;
        }
    return false;
}

std::string PictureGroupOf(const ClientPicture& picture)
{
    // The group comes back as a C string that is released with free; a NULL result gives an empty
    // string.
    char* group = RtfPictureGroup(picture.pixels.data(), picture.width, picture.height);
    std::string text = group != NULL ? group : "";
    free(group);
    return text;
}

std::wstring ViewText(HWND chat)
{
    HWND view = ChatRichEdit(chat, kChatView);
    return view != NULL ? TextOf(view) : std::wstring();
}

bool WaitView(HWND chat, const std::wstring& text)
{
    return PumpUntil([&] { return ViewText(chat).find(text) != std::wstring::npos; });
}

std::string Escaped(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        char hex[8];
        if (c >= 0x20 && c < 0x7f) {
            out += (char)c;
        } else {
            snprintf(hex, sizeof(hex), "\\u%04x", (unsigned)c);
            out += hex;
        }
    }
    return out;
}

std::wstring LineWith(const std::wstring& text, const std::wstring& part)
{
    size_t at = text.find(part);
    if (at == std::wstring::npos)
        return std::wstring();
    // Searching back from the start of part finds the break that ends the line before: in
    // L"a\r\nbc\r\nd" with part L"bc", at is 3 and the break is the \n at 2, so the line starts at
    // 3 and ends at the \r at 5, giving L"bc".
    size_t start = text.find_last_of(L"\r\n", at);
    start = start == std::wstring::npos ? 0 : start + 1;
    size_t end = text.find_first_of(L"\r\n", at);
    return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::wstring HeaderBefore(const std::wstring& view, const std::wstring& name, const std::wstring& text)
{
    size_t body = view.find(text);
    if (body == std::wstring::npos)
        return std::wstring();
    // The last "<name>  " that starts at or before the first line holding text; the line is then
    // read from there, where name is found at offset 0.
    size_t header = view.rfind(name + L"  ", body);
    return header == std::wstring::npos ? std::wstring() : LineWith(view.substr(header), name);
}

std::wstring LineAbove(const std::wstring& view, const std::wstring& text)
{
    size_t at = view.find(text);
    // No break before text (text on the first line, or absent) means there is no line above, so
    // "".
    size_t lineStart = at == std::wstring::npos ? std::wstring::npos : view.find_last_of(L"\r\n", at);
    if (lineStart == std::wstring::npos)
        return std::wstring();
    // Steps back over the break and any blank lines, so the result is the nearest non-empty line
    // above, ending at its last character.
    size_t end = view.find_last_not_of(L"\r\n", lineStart);
    if (end == std::wstring::npos)
        return std::wstring();
    size_t start = view.find_last_of(L"\r\n", end);
    start = start == std::wstring::npos ? 0 : start + 1;
    return view.substr(start, end + 1 - start);
}

bool EndsWithMark(const std::wstring& header)
{
    // An empty header has no mark; otherwise the mark shows only as a trailing space.
    return !header.empty() && header.back() == L' ';
}
