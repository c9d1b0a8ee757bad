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
 * the thread; only the stopper closes the thread handle. Everything the
 * thread touches (frames, surfaces, flags, the stop event) lives in one
 * shared record that the control and a running thread each hold: a thread
 * that outlives the stop's wait keeps it until it ends, so nothing is freed
 * under it, and the control goes on with a fresh record.
 */
#ifndef VANTRI_UIKIT_PICTURE_EX_H
#define VANTRI_UIKIT_PICTURE_EX_H

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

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
    // handle. A thread that did not end is left running with the frames and
    // surfaces it plays (freed when it ends); the control then holds none.
    void StopAnimation();
    // Stops the animation and frees pictures, frames and surfaces.
    void ReleasePicture();

    // State for the owner and the tests.
    BOOL IsPlaying() const;
    BOOL IsSurfaceReady() const { return m_bSurfaceReady; }
    HANDLE GetThreadHandle() const { return m_hThread; }
    int GetFrameCount() const;
    const FrameRecord& GetFrame(int i) const;
    CSize GetSize() const { return m_PictureSize; }
    COLORREF GetBkColor() const;
    BOOL HasSinglePicture() const { return m_pPicture != NULL; }
    // The surface's device context (NULL before a load).
    HDC GetSurfaceDC() const;
    // Frames drawn by the animation thread since the last load.
    LONG GetFramesDrawn() const;

    // Test hooks: how long StopAnimation waits for the thread (ms, default
    // 5000), and a function every animation thread calls before it draws a
    // frame, with the surface it draws into (NULL: none).
    void SetStopWait(DWORD ms) { m_stopWaitMs = ms; }
    typedef void (*FrameHook)(HDC surface);
    static void SetFrameHook(FrameHook hook);

protected:
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // What the animation thread shares with the control (picture_ex.cpp).
    struct Playback;

    static DWORD WINAPI AnimationThread(LPVOID param);
    BOOL PrepareSurface();
    BOOL ExtractFrames(const BYTE* data, size_t size, size_t firstBlock, size_t tableSize);
    void ToPixels(IPicture* picture, CSize* size) const;

    // Loading state (only during LoadFromMemory).
    const BYTE* m_pRawData = NULL;
    DWORD m_nDataSize = 0;
    size_t m_nCurrOffset = 0;
    BOOL m_bIsGIF = FALSE;
    size_t m_nGlobalCTSize = 0;

    CSize m_PictureSize;
    IPicture* m_pPicture = NULL;
    // Frames, surfaces, background colour, flags and the stop event; never
    // NULL after construction (a fresh one after each release).
    Playback* m_play = NULL;

    HANDLE m_hThread = NULL;
    BOOL m_bSurfaceReady = FALSE;
    DWORD m_stopWaitMs = 5000;
};

#endif
