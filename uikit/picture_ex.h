/*
 * picture_ex.h - CPictureEx: a static control that shows a picture and plays
 * it when it is a GIF of several frames. It splits the GIF itself into one
 * small standalone GIF per frame (the file's header and global colour table,
 * the frame's own blocks, a trailer), loads each with OleLoadPicture, and
 * plays them on a worker thread into an off-screen surface that the control
 * copies to the screen when it paints. The logon dialog shows its waiting
 * animation with it (resource 213 of type "GIF").
 *
 * Threads: the UI thread loads, starts, stops and paints; the animation
 * thread draws into the surface and invalidates the window (never sends to
 * it). Stopping signals the stopping flag and the stop event and waits for
 * the thread; only the stopper closes the thread handle.
 */
#ifndef VANTRI_UIKIT_PICTURE_EX_H
#define VANTRI_UIKIT_PICTURE_EX_H

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <vector>

#include "classlib/classlib.h"

#define PICTUREEX_GIF_RESOURCE 213
// Frames played at most; later frames of a longer GIF are not loaded.
#define PICTUREEX_MAX_FRAMES 1000

// How long a frame stays: delay x 10 ms for a delay above 4 hundredths,
// else 100 ms (also for a frame without a control extension, delay -1).
DWORD PictureExFrameWaitMs(int delay);

class CPictureEx : public CStatic {
public:
    struct FrameRecord {
        IPicture* picture; // owned
        int width, height;
        int left, top; // offset within the logical screen
        int delay;     // hundredths of a second; -1 without a control extension
        int disposal;  // 0 without a control extension
    };

    CPictureEx();
    ~CPictureEx() override;

    // Loads resource 213 of type "GIF" of the program; TRUE on success.
    BOOL LoadGifResource();
    // Loads a picture from global memory of size bytes (the caller keeps and
    // frees the memory; nothing points into it afterwards). A GIF of several
    // frames is split into frames; anything else is one still picture.
    // Anything loaded before is released first. FALSE (control left empty)
    // when the data cannot be read, no frame loads or the surface fails.
    BOOL LoadFromMemory(HGLOBAL memory, DWORD size);
    // Shows what was loaded: a still picture is drawn into the surface at
    // once (TRUE when drawing succeeded); several frames start the animation
    // thread (FALSE). FALSE before a load, and while a thread already plays.
    BOOL StartPlayback();
    // Ends the animation thread: waits for it up to 5000 ms, then closes its
    // handle (a thread that did not end is left running).
    void StopAnimation();
    // Stops the animation and frees pictures, frames and surfaces.
    void ReleasePicture();

    // State for the owner and the tests.
    BOOL IsPlaying() const { return m_bIsPlaying; }
    BOOL IsSurfaceReady() const { return m_bSurfaceReady; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    int GetFrameCount() const { return (int)m_arrFrames.size(); }
    const FrameRecord& GetFrame(int i) const { return m_arrFrames[i]; }
    CSize GetSize() const { return m_PictureSize; }
    COLORREF GetBkColor() const { return m_clrBackground; }
    BOOL HasSinglePicture() const { return m_pPicture != NULL; }
    // The surface's device context (NULL before a load).
    HDC GetSurfaceDC() const { return m_hMemDC; }
    // Frames drawn by the animation thread since the last load.
    LONG GetFramesDrawn() const { return m_nFramesDrawn; }

protected:
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    static DWORD WINAPI AnimationThread(LPVOID param);
    void ThreadAnimation();
    BOOL PrepareSurface();
    void DrawFrame(FrameRecord& frame);
    void DisposeFrame(const FrameRecord& frame);
    void FillSurface(const RECT& rect);
    BOOL ExtractFrames(const BYTE* data, size_t size, size_t firstBlock, size_t tableSize);
    void ToPixels(IPicture* picture, CSize* size) const;

    // Loading state (only during LoadFromMemory).
    const BYTE* m_pRawData = NULL;
    DWORD m_nDataSize = 0;
    size_t m_nCurrOffset = 0;
    BOOL m_bIsGIF = FALSE;
    size_t m_nGlobalCTSize = 0;

    CSize m_PictureSize;
    COLORREF m_clrBackground = 0xFFFFFF;
    IPicture* m_pPicture = NULL;
    std::vector<FrameRecord> m_arrFrames;

    HDC m_hMemDC = NULL;
    HBITMAP m_hBitmap = NULL;
    HBITMAP m_hOldBitmap = NULL;
    HDC m_hDispMemDC = NULL;
    HBITMAP m_hDispMemBM = NULL;
    HBITMAP m_hDispOldBM = NULL;

    HANDLE m_hThread = NULL;
    std::atomic<BOOL> m_bIsPlaying{FALSE};
    std::atomic<BOOL> m_bExitThread{FALSE};
    std::atomic<LONG> m_nFramesDrawn{0};
    UINT m_nCurrFrame = 0;
    HANDLE m_hExitEvent = NULL;
    BOOL m_bSurfaceReady = FALSE;
};

#endif
