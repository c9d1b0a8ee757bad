/*
 * imaging_gallery - shows the toolkit's bitmap controls in one window (not
 * shipped): a photo scaled to 27 px in colour and grayed (CEnBitmap), two
 * animated GIFs (CPictureEx), the bitmap slider, bitmap windows in their
 * three looks, progress bars, hover picture cells with avatars and the
 * friend list. The window sits at (0, 0); after it has painted, the file
 * named by the first argument is created (the screenshot script waits for
 * it) and the program ends after the number of seconds in the second.
 */
#include <ole2.h>

#include <string>

#include "classlib/classlib.h"
#include "uikit/bit_slider.h"
#include "uikit/bit_wnd.h"
#include "uikit/cs_static.h"
#include "uikit/en_bitmap.h"
#include "uikit/friend_list.h"
#include "uikit/image_processors.h"
#include "uikit/picture_ex.h"
#include "uikit/we_progress_ctrl.h"

namespace {

// Keeps everything up to and including the last slash, so data paths are built by appending names
// to the executable's folder.
std::wstring ProgramDir()
{
    wchar_t exe[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(NULL, exe, MAX_PATH);
    std::wstring dir(exe, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1);
}

// Build creates every child and starts timer 1; WindowProc paints the two processed photos and, on
// that timer, redraws the cells and creates the ready file.
class GalleryWnd : public CWnd {
public:
    CEnBitmap photo, photo27, gray27;
    CPictureEx spin, logon;
    CBitSlider slider;
    CBitWnd looks[3];
    CWEProgressCtrl bars[3];
    CCSTATIC cells[4];
    CFriendList friends;
    std::wstring readyFile;

    BOOL Build()
    {
        if (!CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                      L"imaging gallery", WS_POPUP | WS_VISIBLE, 0, 0, 520, 330, NULL, NULL))
            return FALSE;
        std::wstring data = ProgramDir() + L"imaging_data\\";
        std::wstring skin = ProgramDir() + L"themes\\blue\\zh-cn\\";
        photo.LoadFromFile((data + L"photo.jpg").c_str());
        // Both copies start from the full photo and are then processed in place.
        photo27.CopyFromHandle(photo.m_hObject);
        gray27.CopyFromHandle(photo.m_hObject);
        // A factor below 1, so the box-averaging path runs; a photo 640 pixels wide comes out 27
        // wide.
        CImageResizer resize(27.0 / 640);
        CImageGrayer gray;
        photo27.ProcessImage(&resize);
        // Both processors are stack values passed by pointer; they are used only by the
        // ProcessImage calls inside Build.
        C32BitImageProcessorArray both;
        both.Add(&resize);
        both.Add(&gray);
        gray27.ProcessImage(both);

        spin.Create(L"", WS_CHILD | WS_VISIBLE, CRect(200, 10, 248, 58), this, 1);
        // The spinner comes from a file on disk, the logon animation from a resource.
        LoadGif(spin, data + L"spin36.gif");
        spin.StartPlayback();
        logon.Create(L"", WS_CHILD | WS_VISIBLE, CRect(260, 25, 396, 41), this, 2);
        logon.LoadGifResource();
        logon.StartPlayback();

        slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS, CRect(10, 90, 137, 95), this, 3);
        slider.SetRange(0, 100);
        slider.CreateThumb();
        slider.LoadSkin();
        slider.SetPos(40);
        for (int i = 0; i < 3; i++) {
            // Each window gets its own strip over the slider's thumb bitmap and shows frame i; the
            // three sit 16 px apart.
            looks[i].Create(this, CRect(160 + 16 * i, 86, 166 + 16 * i, 98), 10 + i);
            looks[i].SetStrip(new BitmapStrip(12, (UINT)BITSLIDER_THUMB_BITMAP, 6), TRUE);
            looks[i].m_nFrame = i;
        }
        // 0, 30 and 75 show an empty, a partly filled and a mostly filled bar.
        const int positions[3] = {0, 30, 75};
        for (int i = 0; i < 3; i++) {
            bars[i].Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 115 + 18 * i, 212, 127 + 18 * i), this, 20 + i);
            bars[i].SetRange(0, 100);
            bars[i].SetPos(positions[i]);
        }
        for (int i = 0; i < 4; i++) {
            // The state images are given before the window is created.
            cells[i].SetStateImages(
                (skin + L"SetAvatar\\Avatar.bmp").c_str(), (skin + L"SetAvatar\\Avatar_Hover.bmp").c_str(),
                (skin + L"SetAvatar\\Avatar_Hover.bmp").c_str(), (skin + L"SetAvatar\\Avatar.bmp").c_str());
            cells[i].Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY,
                            CRect(10 + 64 * i, 190, 69 + 64 * i, 249), this, 30 + i);
        }
        // Made with plain Win32, then subclassed so CFriendList handles the owner-drawn report
        // rows.
        HWND list = ::CreateWindowExW(0, WC_LISTVIEWW, L"",
                                      WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                          LVS_SINGLESEL | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                                      300, 90, 200, 160, m_hWnd, (HMENU)40, NULL, NULL);
        friends.SubclassWindow(list);
        const wchar_t* names[] = {L"\x5F20\x4E09 (zhangsan)", L"Li Si", L"a very long display name of somebody",
                                  L"\x738B\x4E94", L"Alexandra Konstantinopoulou"};
        for (const wchar_t* name : names)
            friends.AddItem(name);
        friends.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED); // a long name, cut to 8 and "..."
        // Forces the first paint now, before the avatar loop runs.
        UpdateWindow();
        // Pictures go into the cells once they hold the background snapshot.
        for (int i = 0; i < 4; i++) {
            // Cells 0 to 3 take Avatar\1.jpg to Avatar\4.jpg.
            cells[i].SetPicture((skin + L"Avatar\\" + std::to_wstring(i + 1) + L".jpg").c_str());
            cells[i].Redraw();
        }
        // The fourth cell is disabled to show that look, as the painted label says.
        cells[3].EnableWindow(FALSE);
        // After 1.5 s the cells are redrawn and the ready file is written.
        SetTimer(1, 1500, NULL);
        return TRUE;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Only the two 27-pixel bitmaps and the labels are painted here; the children paint
        // themselves.
        if (message == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            DrawBitmap(dc, photo27, 10, 10);
            DrawBitmap(dc, gray27, 50, 10);
            ::TextOutW(dc, 10, 50, L"CEnBitmap 27 px", 15);
            ::TextOutW(dc, 10, 270, L"CCSTATIC cells (last disabled)", 30);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        if (message == WM_TIMER && wParam == 1) {
            // Killing the timer first makes it fire once.
            KillTimer(1);
            for (int i = 0; i < 4; i++)
                cells[i].Redraw();
            if (!readyFile.empty())
                ::CloseHandle(::CreateFileW(readyFile.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    static void LoadGif(CPictureEx& picture, const std::wstring& path)
    {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        // A missing file leaves the picture empty.
        if (file == INVALID_HANDLE_VALUE)
            return;
        DWORD size = ::GetFileSize(file, NULL), read = 0;
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
        ::ReadFile(file, ::GlobalLock(memory), size, &read, NULL);
        ::GlobalUnlock(memory);
        ::CloseHandle(file);
        // The whole file sits in movable global memory for LoadFromMemory and is freed right
        // after.
        picture.LoadFromMemory(memory, size);
        ::GlobalFree(memory);
    }
    static void DrawBitmap(HDC dc, CBitmap& bitmap, int x, int y)
    {
        if (bitmap.m_hObject == NULL)
            return;
        CSize size = bitmap.GetSize();
        HDC mem = ::CreateCompatibleDC(dc);
        // The old object is selected back before the DC is deleted, so the bitmap is never left
        // selected in a deleted DC.
        HGDIOBJ old = ::SelectObject(mem, bitmap.m_hObject);
        ::BitBlt(dc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    ::OleInitialize(NULL);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
    ::InitCommonControlsEx(&icc);
    GalleryWnd gallery;
    if (argc > 1)
        gallery.readyFile = argv[1];
    // Without a second argument, or with one that reads as 0, seconds is 0 and the loop runs until
    // WM_QUIT.
    DWORD seconds = argc > 2 ? (DWORD)_wtoi(argv[2]) : 0;
    if (!gallery.Build())
        return 1;
    DWORD end = ::GetTickCount() + seconds * 1000;
    MSG msg;
    // The signed difference survives tick-count wraparound: with end = 5 just after the wrap and
    // now = 0xFFFFFFF0, end - now is 21, still positive.
    while (seconds == 0 || (LONG)(end - ::GetTickCount()) > 0) {
        if (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        } else {
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
        }
    }
    gallery.DestroyWindow();
    ::OleUninitialize();
    return 0;
}
