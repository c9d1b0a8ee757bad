/*
 * picture_ex.cpp - CPictureEx: loading, frame splitting, the surface and the
 * animation thread.
 */
#include "uikit/picture_ex.h"

#include <cstring>

#include "uikit/gif_blocks.h"

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

DWORD PictureExFrameWaitMs(int delay) { return delay > 4 ? (DWORD)delay * 10 : 100; }

CPictureEx::CPictureEx() { m_hExitEvent = ::CreateEventW(NULL, TRUE, FALSE, NULL); }

CPictureEx::~CPictureEx()
{
    ReleasePicture();
    if (m_hExitEvent != NULL)
        ::CloseHandle(m_hExitEvent);
}

// New movable global memory holding a copy of bytes; NULL on failure.
static HGLOBAL GlobalCopy(const void* bytes, size_t size)
{
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    void* at = copy != NULL ? ::GlobalLock(copy) : NULL;
    if (at == NULL) {
        if (copy != NULL)
            ::GlobalFree(copy);
        return NULL;
    }
    memcpy(at, bytes, size);
    ::GlobalUnlock(copy);
    return copy;
}

// A picture from bytes through a stream that frees the copy on release.
static IPicture* LoadPictureBytes(const BYTE* bytes, size_t size)
{
    IPicture* picture = NULL;
    IStream* stream = NULL;
    HGLOBAL copy = GlobalCopy(bytes, size);
    if (copy == NULL)
        return NULL;
    if (FAILED(::CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        ::GlobalFree(copy);
        return NULL;
    }
    if (FAILED(::OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&picture)))
        picture = NULL;
    stream->Release();
    return picture;
}

BOOL CPictureEx::LoadGifResource()
{
    HMODULE module = ::GetModuleHandleW(NULL);
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(PICTUREEX_GIF_RESOURCE), L"GIF");
    if (resource == NULL)
        return FALSE;
    DWORD size = ::SizeofResource(module, resource);
    HGLOBAL loaded = ::LoadResource(module, resource);
    const void* bytes = loaded != NULL ? ::LockResource(loaded) : NULL;
    if (bytes == NULL || size == 0)
        return FALSE;
    HGLOBAL memory = GlobalCopy(bytes, size);
    if (memory == NULL)
        return FALSE;
    BOOL done = LoadFromMemory(memory, size);
    ::GlobalFree(memory);
    return done;
}

void CPictureEx::ToPixels(IPicture* picture, CSize* size) const
{
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    HDC dc = ::GetDC(m_hWnd);
    size->cx = ::MulDiv(hmWidth, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
    size->cy = ::MulDiv(hmHeight, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CPictureEx::ExtractFrames(const BYTE* data, size_t size, size_t firstBlock, size_t tableSize)
{
    size_t head = 13 + tableSize;
    GifFrameSpan span;
    m_nCurrOffset = firstBlock;
    while (m_arrFrames.size() < PICTUREEX_MAX_FRAMES && GifNextFrame(data, size, &m_nCurrOffset, &span)) {
        // The file's header and colour table, the frame's blocks, a trailer.
        size_t length = head + (span.end - span.start) + 1;
        std::vector<BYTE> gif(length);
        memcpy(&gif[0], data, head);
        memcpy(&gif[head], data + span.start, span.end - span.start);
        gif[length - 1] = 0x3B;
        IPicture* picture = LoadPictureBytes(&gif[0], length);
        if (picture == NULL)
            continue;
        FrameRecord frame = {picture, span.width, span.height, span.left, span.top, span.delay, span.disposal};
        m_arrFrames.push_back(frame);
    }
    return !m_arrFrames.empty();
}

BOOL CPictureEx::LoadFromMemory(HGLOBAL memory, DWORD size)
{
    ReleasePicture();
    BOOL done = FALSE;
    m_pRawData = memory != NULL ? (const BYTE*)::GlobalLock(memory) : NULL;
    if (m_pRawData == NULL)
        return FALSE;
    m_nDataSize = size;
    if (::GlobalSize(memory) < size)
        goto done;
    m_bIsGIF = GifHasSignature(m_pRawData, size);
    if (!m_bIsGIF) {
        IStream* stream = NULL;
        if (FAILED(::CreateStreamOnHGlobal(memory, FALSE, &stream)))
            goto done;
        if (FAILED(::OleLoadPicture(stream, (LONG)size, FALSE, IID_IPicture, (void**)&m_pPicture)))
            m_pPicture = NULL;
        stream->Release();
        if (m_pPicture == NULL)
            goto done;
        ToPixels(m_pPicture, &m_PictureSize);
    } else {
        GifScreen screen;
        if (!GifReadScreen(m_pRawData, size, &screen))
            goto done;
        m_nGlobalCTSize = screen.colourTableSize;
        if (screen.hasBackground)
            m_clrBackground = screen.background;
        m_PictureSize = CSize(screen.width, screen.height);
        int frames = 0;
        m_nCurrOffset = screen.firstBlock;
        while (frames <= 1 && GifNextFrame(m_pRawData, size, &m_nCurrOffset, NULL))
            frames++;
        if (frames == 0)
            goto done;
        if (frames == 1) {
            m_pPicture = LoadPictureBytes(m_pRawData, size);
            if (m_pPicture == NULL)
                goto done;
        } else if (!ExtractFrames(m_pRawData, size, screen.firstBlock, m_nGlobalCTSize)) {
            goto done;
        }
    }
    done = PrepareSurface();
done:
    ::GlobalUnlock(memory);
    m_pRawData = NULL;
    m_nDataSize = 0;
    m_nCurrOffset = 0;
    if (!done)
        ReleasePicture();
    return done;
}

BOOL CPictureEx::PrepareSurface()
{
    if (m_PictureSize.cx <= 0 || m_PictureSize.cy <= 0)
        return FALSE;
    if (m_hWnd != NULL)
        SetWindowPos((HWND)NULL, 0, 0, m_PictureSize.cx, m_PictureSize.cy, SWP_NOMOVE | SWP_NOZORDER);
    HDC dc = ::GetDC(m_hWnd);
    m_hMemDC = ::CreateCompatibleDC(dc);
    m_hBitmap = ::CreateCompatibleBitmap(dc, m_PictureSize.cx, m_PictureSize.cy);
    ::ReleaseDC(m_hWnd, dc);
    if (m_hMemDC == NULL || m_hBitmap == NULL)
        return FALSE;
    m_hOldBitmap = (HBITMAP)::SelectObject(m_hMemDC, m_hBitmap);
    m_clrBackground = ::GetSysColor(COLOR_BTNFACE);
    RECT all = {0, 0, m_PictureSize.cx, m_PictureSize.cy};
    ::FillRect(m_hMemDC, &all, ::GetSysColorBrush(COLOR_MENU));
    m_bSurfaceReady = TRUE;
    return TRUE;
}

BOOL CPictureEx::StartPlayback()
{
    if (!m_bSurfaceReady || m_hThread != NULL)
        return FALSE;
    if (m_arrFrames.size() > 1) {
        m_bExitThread = FALSE;
        m_hThread = ::CreateThread(NULL, 0, AnimationThread, this, CREATE_SUSPENDED, NULL);
        if (m_hThread != NULL)
            ::ResumeThread(m_hThread);
        return FALSE;
    }
    IPicture* picture = m_pPicture != NULL ? m_pPicture : (m_arrFrames.empty() ? NULL : m_arrFrames[0].picture);
    if (picture == NULL)
        return FALSE;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    BOOL drawn = SUCCEEDED(
        picture->Render(m_hMemDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy, 0, hmHeight, hmWidth, -hmHeight, NULL));
    if (m_hWnd != NULL)
        Invalidate(FALSE);
    return drawn;
}

void CPictureEx::StopAnimation()
{
    m_bIsPlaying = FALSE;
    m_bExitThread = TRUE;
    if (m_hExitEvent != NULL)
        ::SetEvent(m_hExitEvent);
    if (m_hThread != NULL) {
        ::WaitForSingleObject(m_hThread, 5000);
        ::CloseHandle(m_hThread);
        m_hThread = NULL;
    }
    if (m_hExitEvent != NULL)
        ::ResetEvent(m_hExitEvent);
    m_bExitThread = FALSE;
}

void CPictureEx::ReleasePicture()
{
    StopAnimation();
    if (m_pPicture != NULL) {
        m_pPicture->Release();
        m_pPicture = NULL;
    }
    for (FrameRecord& frame : m_arrFrames)
        frame.picture->Release();
    m_arrFrames.clear();
    if (m_hMemDC != NULL) {
        ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteDC(m_hMemDC);
        m_hMemDC = NULL;
    }
    if (m_hBitmap != NULL) {
        ::DeleteObject(m_hBitmap);
        m_hBitmap = NULL;
    }
    if (m_hDispMemDC != NULL) {
        ::SelectObject(m_hDispMemDC, m_hDispOldBM);
        ::DeleteDC(m_hDispMemDC);
        m_hDispMemDC = NULL;
    }
    if (m_hDispMemBM != NULL) {
        ::DeleteObject(m_hDispMemBM);
        m_hDispMemBM = NULL;
    }
    m_hOldBitmap = m_hDispOldBM = NULL;
    m_PictureSize = CSize(0, 0);
    m_nCurrFrame = 0;
    m_nGlobalCTSize = 0;
    m_bIsGIF = FALSE;
    m_bSurfaceReady = FALSE;
    m_nFramesDrawn = 0;
    m_clrBackground = 0xFFFFFF;
}

void CPictureEx::FillSurface(const RECT& rect)
{
    HBRUSH brush = ::CreateSolidBrush(m_clrBackground);
    ::FillRect(m_hMemDC, &rect, brush);
    ::DeleteObject(brush);
}

void CPictureEx::DrawFrame(FrameRecord& frame)
{
    if (frame.disposal == 3) {
        // Keep what lies under the frame, to put back after it.
        if (m_hDispMemDC == NULL) {
            m_hDispMemDC = ::CreateCompatibleDC(m_hMemDC);
            m_hDispMemBM = ::CreateCompatibleBitmap(m_hMemDC, frame.width, frame.height);
            if (m_hDispMemDC != NULL && m_hDispMemBM != NULL)
                m_hDispOldBM = (HBITMAP)::SelectObject(m_hDispMemDC, m_hDispMemBM);
        }
        if (m_hDispOldBM != NULL)
            ::BitBlt(m_hDispMemDC, 0, 0, frame.width, frame.height, m_hMemDC, frame.left, frame.top, SRCCOPY);
    }
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    frame.picture->get_Width(&hmWidth);
    frame.picture->get_Height(&hmHeight);
    if (SUCCEEDED(frame.picture->Render(m_hMemDC, frame.left, frame.top, frame.width, frame.height, 0, hmHeight,
                                        hmWidth, -hmHeight, NULL))) {
        m_nFramesDrawn++;
        if (m_hWnd != NULL)
            ::InvalidateRect(m_hWnd, NULL, FALSE);
    }
}

void CPictureEx::DisposeFrame(const FrameRecord& frame)
{
    RECT rect = {frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
    if (frame.disposal == 2) {
        FillSurface(rect);
    } else if (frame.disposal == 3 && m_hDispMemDC != NULL) {
        if (m_hDispOldBM != NULL) {
            ::BitBlt(m_hMemDC, frame.left, frame.top, frame.width, frame.height, m_hDispMemDC, 0, 0, SRCCOPY);
            ::SelectObject(m_hDispMemDC, m_hDispOldBM);
        }
        ::DeleteDC(m_hDispMemDC);
        if (m_hDispMemBM != NULL)
            ::DeleteObject(m_hDispMemBM);
        m_hDispMemDC = NULL;
        m_hDispMemBM = NULL;
        m_hDispOldBM = NULL;
    }
}

DWORD WINAPI CPictureEx::AnimationThread(LPVOID param)
{
    ((CPictureEx*)param)->ThreadAnimation();
    return 0;
}

void CPictureEx::ThreadAnimation()
{
    m_bIsPlaying = TRUE;
    if (m_nCurrFrame >= m_arrFrames.size())
        m_nCurrFrame = 0;
    DisposeFrame(m_arrFrames[m_nCurrFrame]);
    while (!m_bExitThread) {
        FrameRecord& frame = m_arrFrames[m_nCurrFrame];
        DrawFrame(frame);
        ::WaitForSingleObject(m_hExitEvent, PictureExFrameWaitMs(frame.delay));
        if (m_bExitThread)
            break;
        DisposeFrame(frame);
        m_nCurrFrame++;
        if (m_nCurrFrame >= m_arrFrames.size()) {
            m_nCurrFrame = 0;
            RECT all = {0, 0, m_PictureSize.cx, m_PictureSize.cy};
            FillSurface(all);
        }
    }
    m_bIsPlaying = FALSE;
}

void CPictureEx::OnPaint()
{
    CPaintDC dc(this);
    if (m_bSurfaceReady)
        ::BitBlt(dc.m_hDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_hMemDC, 0, 0, SRCCOPY);
}

void CPictureEx::OnDestroy()
{
    StopAnimation();
    CStatic::OnDestroy();
}
