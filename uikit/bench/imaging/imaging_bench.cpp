/*
 * imaging_bench - times the contact tree's photo path and the logon
 * animation (not a test; one figure a line as "name: value unit"):
 *   - CEnBitmap load + scale to 27 px + gray of a 640 x 480 JPEG, beside the
 *     same through the platform's picture object (the earlier path) and a
 *     plain GDI+ load + StretchBlt to 27 px, measured in the same run (wall
 *     medians, and the process's CPU time a run, which a busy machine
 *     disturbs less);
 *   - CPictureEx playing a 36-frame GIF: CPU time of the process per second
 *     of play, beside the same seconds with no animation.
 * Usage: uikit_imaging_bench [runs]; the pictures are in imaging_data beside it.
 */
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/precise_clock.h"
#include "tests/support/median.h"
#include "uikit/en_bitmap.h"
#include "uikit/image_processors.h"
#include "uikit/picture_ex.h"

namespace {

std::wstring DataFile(const wchar_t* name)
{
    wchar_t exe[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(NULL, exe, MAX_PATH);
    std::wstring dir(exe, n);
    return dir.substr(0, dir.find_last_of(L"\\/") + 1) + L"imaging_data\\" + name;
}

double ProcessCpuMs()
{
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return (k.QuadPart + u.QuadPart) / 10000.0;
}

double g_loadMs = 0; // the load part of the last PhotoPath

// Scales the longer side to 27 pixels and grays, in one chain.
bool ScaleTo27AndGray(CEnBitmap& bitmap)
{
    CSize size = bitmap.GetSize();
    CImageResizer resize(27.0 / std::max(size.cx, size.cy));
    CImageGrayer gray;
    C32BitImageProcessorArray list;
    list.Add(&resize);
    list.Add(&gray);
    return bitmap.ProcessImage(list) != FALSE;
}

// The photo path of the contact tree: load, scale the longer side to 27, gray.
bool PhotoPath(const std::wstring& file)
{
    CEnBitmap bitmap;
    double t0 = SysPreciseMs();
    if (bitmap.LoadFromFile(file.c_str()) == NULL)
        return false;
    g_loadMs = SysPreciseMs() - t0;
    return ScaleTo27AndGray(bitmap) && bitmap.GetSize().cx == 27;
}

// The photo path as it was before photos were decoded straight into a DIB
// section: the platform's picture object drawn into a screen bitmap, then
// the same two processors; the time of each stage.
void PictureObjectPath(const std::wstring& file, double* picture, double* render, double* process)
{
    double t0 = SysPreciseMs();
    IPicture* p = NULL;
    if (FAILED(::OleLoadPicturePath((LPOLESTR)file.c_str(), NULL, 0, 0, IID_IPicture, (void**)&p)) || p == NULL)
        return;
    double t1 = SysPreciseMs();
    HBITMAP drawn = CEnBitmap::PictureToBitmap(p, 0xFFFFFF);
    double t2 = SysPreciseMs();
    p->Release();
    CEnBitmap bitmap;
    bitmap.Attach(drawn);
    ScaleTo27AndGray(bitmap);
    double t3 = SysPreciseMs();
    *picture = t1 - t0;
    *render = t2 - t1;
    *process = t3 - t2;
}

// The baseline: GDI+ loads the file, StretchBlt scales it to 27 px.
bool PlainGdiplus(const std::wstring& file)
{
    Gdiplus::Bitmap* image = Gdiplus::Bitmap::FromFile(file.c_str());
    if (image == NULL || image->GetLastStatus() != Gdiplus::Ok) {
        delete image;
        return false;
    }
    HBITMAP full = NULL;
    image->GetHBITMAP(Gdiplus::Color(255, 255, 255), &full);
    int w = (int)image->GetWidth(), h = (int)image->GetHeight();
    HDC screen = ::GetDC(NULL);
    HDC src = ::CreateCompatibleDC(screen), dst = ::CreateCompatibleDC(screen);
    HBITMAP small = ::CreateCompatibleBitmap(screen, 27, 27 * h / w);
    HGDIOBJ o1 = ::SelectObject(src, full), o2 = ::SelectObject(dst, small);
    ::SetStretchBltMode(dst, HALFTONE);
    ::StretchBlt(dst, 0, 0, 27, 27 * h / w, src, 0, 0, w, h, SRCCOPY);
    ::SelectObject(src, o1);
    ::SelectObject(dst, o2);
    ::DeleteDC(src);
    ::DeleteDC(dst);
    ::ReleaseDC(NULL, screen);
    ::DeleteObject(small);
    ::DeleteObject(full);
    delete image;
    return true;
}

// Runs the window loop for ms milliseconds.
void Pump(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    for (;;) {
        DWORD now = ::GetTickCount();
        if ((LONG)(end - now) <= 0)
            return;
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 40;
    ::OleInitialize(NULL);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, NULL);
    std::wstring photo = DataFile(L"photo.jpg");
    if (!PhotoPath(photo) || !PlainGdiplus(photo)) {
        fprintf(stderr, "photo.jpg does not load\n");
        return 1;
    }
    std::vector<double> ours, plain, loads, before, pictures, renders, processes;
    double oursCpu = 0, beforeCpu = 0, plainCpu = 0;
    for (int i = 0; i < runs; i++) {
        double c0 = ProcessCpuMs(), t0 = SysPreciseMs();
        PhotoPath(photo);
        double t1 = SysPreciseMs(), c1 = ProcessCpuMs();
        loads.push_back(g_loadMs);
        double a = 0, b = 0, c = 0;
        PictureObjectPath(photo, &a, &b, &c);
        double c2 = ProcessCpuMs(), t2 = SysPreciseMs();
        PlainGdiplus(photo);
        double t3 = SysPreciseMs(), c3 = ProcessCpuMs();
        ours.push_back(t1 - t0);
        before.push_back(a + b + c);
        pictures.push_back(a);
        renders.push_back(b);
        processes.push_back(c);
        plain.push_back(t3 - t2);
        oursCpu += c1 - c0;
        beforeCpu += c2 - c1;
        plainCpu += c3 - c2;
    }
    printf("enbitmap_jpeg640_to27_gray_median: %.2f ms\n", Median(ours));
    printf("enbitmap_jpeg640_load_part_median: %.2f ms\n", Median(loads));
    printf("enbitmap_jpeg640_to27_gray_cpu_mean: %.2f ms\n", oursCpu / runs);
    printf("picture_object_path_to27_gray_median: %.2f ms\n", Median(before));
    printf("picture_object_path_cpu_mean: %.2f ms\n", beforeCpu / runs);
    printf("picture_object_path_load_median: %.2f ms\n", Median(pictures));
    printf("picture_object_path_draw_median: %.2f ms\n", Median(renders));
    printf("picture_object_path_processors_median: %.2f ms\n", Median(processes));
    printf("gdiplus_jpeg640_stretch27_median: %.2f ms\n", Median(plain));
    printf("gdiplus_jpeg640_stretch27_cpu_mean: %.2f ms\n", plainCpu / runs);
    printf("enbitmap_vs_gdiplus_ratio: %.2f x\n", Median(ours) / Median(plain));
    printf("enbitmap_vs_picture_object_path_ratio: %.2f x\n", Median(ours) / Median(before));

    // The 36-frame GIF played for a few seconds on a shown window.
    HWND host =
        ::CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    CWnd parent;
    parent.Attach(host);
    CPictureEx picture;
    picture.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 48, 48), &parent, 1);
    HANDLE file =
        ::CreateFileW(DataFile(L"spin36.gif").c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    DWORD size = ::GetFileSize(file, NULL), read = 0;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    ::ReadFile(file, ::GlobalLock(memory), size, &read, NULL);
    ::GlobalUnlock(memory);
    ::CloseHandle(file);
    if (!picture.LoadFromMemory(memory, size) || picture.GetFrameCount() != 36) {
        fprintf(stderr, "spin36.gif does not load\n");
        return 1;
    }
    ::GlobalFree(memory);
    const DWORD seconds = 5;
    double idle0 = ProcessCpuMs();
    Pump(seconds * 1000);
    double idle = (ProcessCpuMs() - idle0) / seconds;
    double cpu0 = ProcessCpuMs(), wall0 = SysPreciseMs();
    picture.StartPlayback();
    Pump(seconds * 1000);
    double cpu = (ProcessCpuMs() - cpu0) / ((SysPreciseMs() - wall0) / 1000.0);
    LONG frames = picture.GetFramesDrawn();
    picture.StopAnimation();
    printf("pictureex_gif36_cpu_per_second: %.2f ms\n", cpu);
    printf("idle_window_cpu_per_second: %.2f ms\n", idle);
    printf("pictureex_gif36_frames_per_second: %.1f frames\n", frames / (double)seconds);
    picture.DestroyWindow();
    parent.Detach();
    ::DestroyWindow(host);
    Gdiplus::GdiplusShutdown(token);
    ::OleUninitialize();
    return 0;
}
