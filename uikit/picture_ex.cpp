/*
 * picture_ex.cpp - CPictureEx: loading, frame splitting, the surface and the
 * animation thread.
 */
#include "uikit/picture_ex.h"

#include <atomic>
#include <cstring>

#include "uikit/gif_blocks.h"

// Shows a picture in a static control and animates a GIF of several frames on a worker thread.
// LoadFromMemory releases what was loaded, then loads a non-GIF or one-frame GIF as one IPicture,
// or splits a longer GIF into one IPicture per frame. PrepareSurface then makes an off-screen
// surface of the picture's size. StartPlayback renders a single picture onto it once, or starts
// AnimationThread, which draws frames there and invalidates the window; OnPaint only copies the
// surface out. Frames, surfaces and the stop signal live in a reference-counted Playback shared by
// control and thread.
BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

DWORD PictureExFrameWaitMs(int delay) { return delay > 4 ? (DWORD)delay * 10 : 100; }

// Set from any thread and read by the animation thread before each frame, hence atomic. Null means
// no hook.
static std::atomic<CPictureEx::FrameHook> g_frameHook{nullptr};

void CPictureEx::SetFrameHook(FrameHook hook) { g_frameHook = hook; }

// What the animation thread works on. The control holds one reference and a
// running thread another; whoever lets go last frees the frames, both
// surfaces and the stop event.
struct CPictureEx::Playback {
    // Starts at one, the control's reference. StartPlayback adds the thread's reference before the
    // thread exists.
    std::atomic<LONG> refs{1};
    std::vector<FrameRecord> frames;
    CSize size;
    COLORREF background = 0xFFFFFF;
    HDC surface = NULL; // the picture-size surface and its bitmap
    HBITMAP bitmap = NULL, oldBitmap = NULL;
    HDC keep = NULL; // the area under a frame of disposal 3
    HBITMAP keepBitmap = NULL, keepOld = NULL;
    // Manual reset: once StopAnimation sets it, every later wait returns at once until it is
    // reset, so a stop cannot be missed between frames.
    HANDLE stopEvent = ::CreateEventW(NULL, TRUE, FALSE, NULL); // manual reset
    std::atomic<BOOL> stopping{FALSE};
    std::atomic<BOOL> playing{FALSE};
    std::atomic<LONG> framesDrawn{0};
    // Kept across a stop, so the next run resumes at the same frame. Play wraps it to 0 when it is
    // out of range.
    UINT current = 0;   // index of the frame to play
    // Cleared from the UI thread while the animation thread reads it; NULL ends the invalidations.
    std::atomic<HWND> window{NULL}; // invalidated after each frame

    ~Playback()
    {
        for (FrameRecord& frame : frames)
            frame.picture->Release();
        DropKeep();
        if (surface != NULL) {
            ::SelectObject(surface, oldBitmap);
            ::DeleteDC(surface);
        }
        if (bitmap != NULL)
            ::DeleteObject(bitmap);
        if (stopEvent != NULL)
            ::CloseHandle(stopEvent);
    }
    void Release()
    {
        // The atomic decrement lets only one of control and thread see zero and delete the record.
        if (--refs == 0)
            delete this;
    }
    void DropKeep()
    {
        if (keep != NULL) {
            if (keepOld != NULL)
                ::SelectObject(keep, keepOld);
            ::DeleteDC(keep);
        }
        if (keepBitmap != NULL)
            ::DeleteObject(keepBitmap);
        keep = NULL;
        keepBitmap = keepOld = NULL;
    }
    void Fill(const RECT& rect)
    {
        HBRUSH brush = ::CreateSolidBrush(background);
        ::FillRect(surface, &rect, brush);
        ::DeleteObject(brush);
    }
    void Draw(FrameRecord& frame);
    void Dispose(const FrameRecord& frame);
    void Play();
};

CPictureEx::CPictureEx() { m_play = new Playback; }

// ReleasePicture stops playback and puts a fresh record in place; the Release then frees that
// fresh record.
CPictureEx::~CPictureEx()
{
    ReleasePicture();
    m_play->Release();
}

BOOL CPictureEx::IsPlaying() const { return m_play->playing; }
int CPictureEx::GetFrameCount() const { return (int)m_play->frames.size(); }
const CPictureEx::FrameRecord& CPictureEx::GetFrame(int i) const { return m_play->frames[i]; }
COLORREF CPictureEx::GetBkColor() const { return m_play->background; }
HDC CPictureEx::GetSurfaceDC() const { return m_play->surface; }
LONG CPictureEx::GetFramesDrawn() const { return m_play->framesDrawn; }

// New movable global memory holding a copy of bytes; NULL on failure.
static HGLOBAL GlobalCopy(const void* bytes, size_t size)
{
    // The memory is movable, as CreateStreamOnHGlobal requires.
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
    // TRUE hands the copy to the stream, which frees it on its final release. Only when the stream
    // cannot be made is the copy freed here.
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
    // LoadFromMemory locks and sizes an HGLOBAL, so the resource bytes are copied into one first
    // and freed once loading ends.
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
    // Converts HIMETRIC (2540 per inch) to pixels. For example, 2646 at 96 dots per inch gives
    // MulDiv(2646, 96, 2540) = 100.
    size->cx = ::MulDiv(hmWidth, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
    size->cy = ::MulDiv(hmHeight, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
    ::ReleaseDC(m_hWnd, dc);
}

BOOL CPictureEx::ExtractFrames(const BYTE* data, size_t size, size_t firstBlock, size_t tableSize)
{
    // 13 bytes are the GIF signature and logical screen descriptor, followed by the global colour
    // table.
    size_t head = 13 + tableSize;
    GifFrameSpan span;
    m_nCurrOffset = firstBlock;
    // m_nCurrOffset moves past each frame. At most PICTUREEX_MAX_FRAMES are kept, and a frame that
    // fails to load is skipped.
    while (m_play->frames.size() < PICTUREEX_MAX_FRAMES && GifNextFrame(data, size, &m_nCurrOffset, &span)) {
        // The file's header and colour table, the frame's blocks, a trailer.
        size_t length = head + (span.end - span.start) + 1;
        // With a 768-byte table and a 1000-byte frame, head is 781 and length is 1782, with the
        // trailer in the last byte.
        std::vector<BYTE> gif(length);
        memcpy(&gif[0], data, head);
        memcpy(&gif[head], data + span.start, span.end - span.start);
        gif[length - 1] = 0x3B;
        IPicture* picture = LoadPictureBytes(&gif[0], length);
        if (picture == NULL)
            continue;
        FrameRecord frame = {picture, span.width, span.height, span.left, span.top, span.delay, span.disposal};
        m_play->frames.push_back(frame);
    }
    return !m_play->frames.empty();
}

BOOL CPictureEx::LoadFromMemory(HGLOBAL memory, DWORD size)
{
    // Stops any thread and drops the old picture and record before anything new is read.
    ReleasePicture();
    BOOL done = FALSE;
    m_pRawData = memory != NULL ? (const BYTE*)::GlobalLock(memory) : NULL;
    if (m_pRawData == NULL)
        return FALSE;
    m_nDataSize = size;
    // A size beyond the block would read past it, so loading fails.
    if (::GlobalSize(memory) < size)
        goto done;
    m_bIsGIF = GifHasSignature(m_pRawData, size);
    if (!m_bIsGIF) {
        IStream* stream = NULL;
        // FALSE leaves the memory to the caller.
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
            m_play->background = screen.background;
        m_PictureSize = CSize(screen.width, screen.height);
        // Counts frames only up to two, which is all the choice below needs: one frame loads the
        // whole file as a single picture, and more are split.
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
    // Reached only when loading worked. Every failure jumps past it, and the unlock below runs on
    // every path after the lock.
    done = PrepareSurface();
done:
    ::GlobalUnlock(memory);
    // The raw pointer is valid only while the memory is locked, so it is cleared with the rest of
    // the parse state.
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
    Playback* play = m_play;
    // Without a window, GetDC(NULL) gives the screen's context, so the surface matches the screen.
    HDC dc = ::GetDC(m_hWnd);
    play->surface = ::CreateCompatibleDC(dc);
    play->bitmap = ::CreateCompatibleBitmap(dc, m_PictureSize.cx, m_PictureSize.cy);
    ::ReleaseDC(m_hWnd, dc);
    if (play->surface == NULL || play->bitmap == NULL)
        return FALSE;
    // oldBitmap is kept so the destructor can put it back before deleting the context.
    play->oldBitmap = (HBITMAP)::SelectObject(play->surface, play->bitmap);
    play->size = m_PictureSize;
    play->window = m_hWnd;
    play->background = ::GetSysColor(COLOR_BTNFACE);
    RECT all = {0, 0, m_PictureSize.cx, m_PictureSize.cy};
    ::FillRect(play->surface, &all, ::GetSysColorBrush(COLOR_MENU));
    m_bSurfaceReady = TRUE;
    return TRUE;
}

BOOL CPictureEx::StartPlayback()
{
    // Refused before a surface exists and while a thread handle is held.
    if (!m_bSurfaceReady || m_hThread != NULL)
        return FALSE;
    Playback* play = m_play;
    if (play->frames.size() > 1) {
        play->stopping = FALSE;
        // The thread's reference is taken before the thread exists, so the record cannot be freed
        // under it; a failed start gives it back.
        play->refs++; // the thread's
        m_hThread = ::CreateThread(NULL, 0, AnimationThread, play, CREATE_SUSPENDED, NULL);
        if (m_hThread != NULL)
            ::ResumeThread(m_hThread);
        else
            play->refs--;
        // This path returns FALSE whether or not the thread started. IsPlaying reports the state
        // once the thread has set it.
        return FALSE;
    }
    IPicture* picture = m_pPicture != NULL ? m_pPicture : (play->frames.empty() ? NULL : play->frames[0].picture);
    if (picture == NULL)
        return FALSE;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    // IPicture measures from the bottom-left, so the source starts at hmHeight with a negative
    // height to draw the image upright.
    BOOL drawn = SUCCEEDED(picture->Render(play->surface, 0, 0, m_PictureSize.cx, m_PictureSize.cy, 0, hmHeight,
                                           hmWidth, -hmHeight, NULL));
    if (m_hWnd != NULL)
        Invalidate(FALSE);
    return drawn;
}

void CPictureEx::StopAnimation()
{
    Playback* play = m_play;
    play->playing = FALSE;
    // Both flags are set before the event, so the thread, once woken from its wait, sees stopping
    // at once.
    play->stopping = TRUE;
    if (play->stopEvent != NULL)
        ::SetEvent(play->stopEvent);
    if (m_hThread != NULL) {
        DWORD waited = ::WaitForSingleObject(m_hThread, m_stopWaitMs);
        ::CloseHandle(m_hThread);
        m_hThread = NULL;
        if (waited != WAIT_OBJECT_0) {
            // The thread plays on for a while: it keeps this record and frees
            // it when it ends; the control goes on with an empty one.
            play->window = NULL;
            play->Release();
            m_play = new Playback;
            // The new record has no surface, so OnPaint copies nothing until the next load.
            m_bSurfaceReady = FALSE;
            return;
        }
    }
    // The event is reset for the next run only when no thread is left using this record.
    if (play->stopEvent != NULL)
        ::ResetEvent(play->stopEvent);
    play->stopping = FALSE;
}

void CPictureEx::ReleasePicture()
{
    StopAnimation();
    if (m_pPicture != NULL) {
        m_pPicture->Release();
        m_pPicture = NULL;
    }
    // A fresh record: the old one's frames and surfaces go with it.
    m_play->Release();
    m_play = new Playback;
    m_PictureSize = CSize(0, 0);
    m_nGlobalCTSize = 0;
    m_bIsGIF = FALSE;
    m_bSurfaceReady = FALSE;
}

void CPictureEx::Playback::Draw(FrameRecord& frame)
{
    if (frame.disposal == 3) {
        // Keep what lies under the frame, to put back after it.
        if (keep == NULL) {
            keep = ::CreateCompatibleDC(surface);
            keepBitmap = ::CreateCompatibleBitmap(surface, frame.width, frame.height);
            // keepOld stays NULL when either allocation fails, and both the copy here and the
            // restore in Dispose are then skipped.
            if (keep != NULL && keepBitmap != NULL)
                keepOld = (HBITMAP)::SelectObject(keep, keepBitmap);
        }
        if (keepOld != NULL)
            ::BitBlt(keep, 0, 0, frame.width, frame.height, surface, frame.left, frame.top, SRCCOPY);
    }
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    frame.picture->get_Width(&hmWidth);
    frame.picture->get_Height(&hmHeight);
    if (SUCCEEDED(frame.picture->Render(surface, frame.left, frame.top, frame.width, frame.height, 0, hmHeight,
                                        hmWidth, -hmHeight, NULL))) {
        // The count rises and the window is invalidated only for a frame that rendered.
        framesDrawn++;
        HWND shown = window.load();
        if (shown != NULL)
            ::InvalidateRect(shown, NULL, FALSE);
    }
}

void CPictureEx::Playback::Dispose(const FrameRecord& frame)
{
    RECT rect = {frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
    // Disposal 2 clears the frame's rectangle to background; 3 puts back what Draw kept and frees
    // it; any other value leaves the frame in place.
    if (frame.disposal == 2) {
        Fill(rect);
    } else if (frame.disposal == 3 && keep != NULL) {
        if (keepOld != NULL)
            ::BitBlt(surface, frame.left, frame.top, frame.width, frame.height, keep, 0, 0, SRCCOPY);
        DropKeep();
    }
}

DWORD WINAPI CPictureEx::AnimationThread(LPVOID param)
{
    Playback* play = (Playback*)param;
    // Play runs until stopped. The Release then drops the thread's reference, freeing the record
    // if the control has already let go of it.
    play->Play();
    play->Release();
    return 0;
}

void CPictureEx::Playback::Play()
{
    playing = TRUE;
    if (current >= frames.size())
        current = 0;
    // On a restart, current still names the frame drawn last, which the stop left undisposed;
    // disposing it here clears its area before the loop draws it again.
    Dispose(frames[current]);
    while (!stopping) {
        FrameRecord& frame = frames[current];
        // A hook sees the surface before each frame is drawn, on this thread.
        FrameHook hook = g_frameHook.load();
        if (hook != NULL)
            hook(surface);
        // After drawing, the loop waits delay × 10 ms, so 5 gives 50 ms while 4 or less gives 100
        // ms. StopAnimation's event cuts the wait short.
        Draw(frame);
        ::WaitForSingleObject(stopEvent, PictureExFrameWaitMs(frame.delay));
        if (stopping)
            break;
        Dispose(frame);
        current++;
        // With 3 frames, current goes from 2 to 3 and wraps to 0, and the whole surface is cleared
        // to background before frame 0.
        if (current >= frames.size()) {
            current = 0;
            RECT all = {0, 0, size.cx, size.cy};
            Fill(all);
        }
    }
    playing = FALSE;
}

void CPictureEx::OnPaint()
{
    CPaintDC dc(this);
    // Before a surface exists, or after a stop gave one up, the paint only validates the window.
    if (m_bSurfaceReady)
        ::BitBlt(dc.m_hDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_play->surface, 0, 0, SRCCOPY);
}

void CPictureEx::OnDestroy()
{
    // Ends playback while the window handle is still valid.
    StopAnimation();
    CStatic::OnDestroy();
}
