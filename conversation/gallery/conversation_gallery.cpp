/*
 * conversation_gallery - pictures the conversation rich edit (Chinese text,
 * animated smileys typed and received, a registered link, a static picture)
 * and the face picker with a hovered face (not shipped). Run with a folder:
 * it saves "richedit.bmp" and "picker.bmp" there from the screen and exits.
 * Blinkface.dll must be registered in the prefix (see shoot_conversation.sh).
 */
#include <cstdio>
#include <string>

#include "classlib/classlib.h"
#include "uikit/gallery_shot/gallery_shot.h"
#include "conversation/face_picker.h"
#include "conversation/ole_rich_edit.h"
#include "engine/client_context.h"

namespace {

// The output folder, kept global because the timer callback that saves the picker shot takes no
// parameters of its own.
std::wstring g_folder;

// Converts to GBK bytes (code page 936) without the terminating zero; an empty text or a failed
// conversion gives an empty string.
std::string Gbk(const wchar_t* text)
{
    int size = ::WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    std::string bytes(size > 1 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(936, 0, text, -1, &bytes[0], size, NULL, NULL);
    return bytes;
}

// A 48 x 32 picture with a blue frame and a yellow square, as a BMP file.
std::wstring WritePicture()
{
    // Written into the output folder so that InsertPictureAt below can load it as a file.
    std::wstring path = g_folder + L"\\gallery_picture.bmp";
    CImage image;
    image.Create(48, 32);
    HDC dc = image.GetDC();
    RECT all = {0, 0, 48, 32}, inner = {12, 8, 36, 24};
    HBRUSH blue = ::CreateSolidBrush(RGB(55, 143, 193)), yellow = ::CreateSolidBrush(RGB(250, 210, 40));
    ::FillRect(dc, &all, blue);
    ::FillRect(dc, &inner, yellow);
    ::DeleteObject(blue);
    ::DeleteObject(yellow);
    image.ReleaseDC();
    // 24 bits a pixel, rows bottom-up, as BMP files are commonly written.
    BYTE rows[32][48 * 3];
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 48; x++) {
            COLORREF colour = image.GetPixel(x, 31 - y);
            rows[y][x * 3] = GetBValue(colour);
            rows[y][x * 3 + 1] = GetGValue(colour);
            rows[y][x * 3 + 2] = GetRValue(colour);
        }
    BITMAPINFOHEADER header = {sizeof(header), 48, 32, 1, 24, BI_RGB};
    // 0x4D42 is the BMP signature "BM" in little-endian order. The file is 14 + 40 + 32 * 144 =
    // 4662 bytes, and its pixels start at offset 54.
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(file) + sizeof(header) + sizeof(rows)), 0, 0,
                             (DWORD)(sizeof(file) + sizeof(header))};
    FILE* out = _wfopen(path.c_str(), L"wb");
    fwrite(&file, sizeof(file), 1, out);
    fwrite(&header, sizeof(header), 1, out);
    fwrite(rows, 1, sizeof(rows), out);
    fclose(out);
    return path;
}

// "#32770" is the system dialog class. Returning FALSE stops the enumeration at the first visible
// dialog, whose handle is stored in found.
BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (wcscmp(name, L"#32770") == 0 && ::IsWindowVisible(window)) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

// Polled every 50 ms by a thread timer while RunFacePicker's modal loop runs. Until a picker
// dialog is visible it just returns and waits for the next tick.
void CALLBACK HoverAndShoot(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND picker = NULL;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, (LPARAM)&picker);
    if (picker == NULL)
        return;
    ::KillTimer(NULL, timer);
    ::SendMessageW(picker, WM_MOUSEMOVE, 0, MAKELPARAM(73, 72)); // face 12
    ::UpdateWindow(picker);
    // The move at (73, 72) lands on cell 12. The pump lets its blue frame paint before the shot.
    // The WM_NCACTIVATE FALSE that follows ends the picker with face 12, so wmain prints "picked
    // 12" when the skin holds more than 12 faces.
    GalleryPump(300);
    RECT rect;
    ::GetWindowRect(picker, &rect);
    GallerySaveScreen(rect, g_folder + L"\\picker.bmp");
    ::SendMessageW(picker, WM_NCACTIVATE, FALSE, 0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 2;
    g_folder = argv[1];
    ::OleInitialize(NULL);
    g_clientContext = new ClientContext();

    LPCWSTR cls = AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    CWnd frame;
    frame.CreateEx(0, cls, L"会话", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, 460, 300, NULL, NULL);
    COleRichEditCtrl edit;
    edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, CRect(10, 10, 450, 290), &frame,
                1001);
    CHARFORMAT2W format = {};
    format.dwMask = CFM_BOLD | CFM_FACE | CFM_SIZE | CFM_CHARSET;
    // yHeight is in twips, so 200 / 20 = 10 points.
    format.yHeight = 200;
    format.bCharSet = GB2312_CHARSET;
    lstrcpyW(format.szFaceName, L"宋体");
    edit.SetDefaultCharFormat(format);

    // The \ansicpg936 header makes the GBK bytes read as Chinese. Colour 1 of the table colours
    // the name and time, and \cf0 switches back.
    std::string header = "{\\rtf1\\ansi\\ansicpg936{\\colortbl;\\red0\\green128\\blue64;}\\cf1 " + Gbk(L"张三") +
                         " 10:21:05\\cf0\\par " + Gbk(L"你好 ;微笑 今天一起吃饭吗？;wx ;ka ;cy") + "\\par}";
    edit.AppendRtf(header.data(), (int)header.size(), FALSE);
    std::string line = Gbk(L"文件 report.doc 已发送: ");
    edit.AppendRtf(line.data(), (int)line.size(), TRUE);
    edit.AppendLink(Gbk(L"打开文件夹").c_str(), "C:\\report.doc", 2);
    edit.AppendRtf("\r\n", 2, TRUE);
    edit.SetSel(-1, -1);
    edit.ReplaceSel(L"我输入的: ;:'( ;" L"色 ;8-) ");
    edit.InsertPictureAt(edit.GetTextLength(), WritePicture().c_str());
    GalleryPump(1500); // the smileys animate meanwhile
    RECT rect;
    frame.GetWindowRect(&rect);
    GallerySaveScreen(rect, g_folder + L"\\richedit.bmp");

    // With a NULL instance the picker looks for its template in the executable, and it skips the
    // background bitmap and paints white.
    FaceImageTableLoad(NULL);
    ::SetTimer(NULL, 0, 50, HoverAndShoot);
    int picked = RunFacePicker(frame.m_hWnd, 520, 60);
    printf("picked %d\n", picked);
    edit.DestroyWindow();
    frame.DestroyWindow();
    ::OleUninitialize();
    return 0;
}
