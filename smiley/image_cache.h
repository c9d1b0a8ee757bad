/*
 * The smiley control's image cache: each (file, requested height) is decoded
 * once into a strip of frames (one 32-bit ARGB GDI+ bitmap, frames side by
 * side, scaled to the height) with a table of frame delays, and shared by every
 * control that shows it. Entries no control shows any more are deleted by a
 * sweep 10 s later. A strip decoded in advance (image_prefetch.h) is taken
 * from there instead of decoded, and stays there when its entry goes. Used
 * by CBlinkfaceCtrl; UI thread only (the sweep is a thread timer).
 */
#ifndef VT_SMILEY_IMAGE_CACHE_H
#define VT_SMILEY_IMAGE_CACHE_H

#include <string>

#include "smiley/gdiplus_runtime.h"

typedef Gdiplus::GpBitmap* ImageStrip;

// Delay of a frame whose image gives none, and the least delay, in ms.
#define IMAGE_MIN_FRAME_DELAY 100
// How long an unreferenced entry stays before the sweep deletes it, in ms.
#define IMAGE_CACHE_SWEEP_DELAY 10000

// One cache entry, owned by the cache list.
class ImageItem {
public:
    ImageItem();
    ~ImageItem();

    // True when the entry holds name (compared ignoring case) at height.
    bool Matches(const wchar_t* name, int height) const;
    // A matching entry gains a reference; an empty one is loaded (reference
    // count 1): from the prefetch table when the file was decoded in advance,
    // else decoded here. Returns the strip, or NULL when the image cannot be
    // loaded.
    ImageStrip Load(const wchar_t* name, int height);
    // Drops a reference; true when none is left.
    bool Release();
    bool IsImage(ImageStrip strip) const { return strip && strip == m_strip; }

    const int* GetDelays() const { return m_delays; }
    int GetFrameCount() const { return m_frameCount; }
    SIZE GetFrameSize() const { return m_frameSize; }
    int GetRefCount() const { return m_refCount; }
    int GetHeight() const { return m_height; }

private:
    std::wstring m_name;  // as the control received it
    int m_height;         // requested height, 0 = natural
    ImageStrip m_strip;   // NULL until loaded
    int m_refCount;
    const int* m_delays;  // ms per frame; NULL for a still image
    int m_frameCount;
    SIZE m_frameSize;     // one frame after scaling
    bool m_prefetched;    // strip and delays are the prefetch table's
};

// Scale that fits natural into requested (a 0 side is free; both 0 = 1); fills
// fitted with the scaled size, truncated (exactly: the same in both builds).
float FitScale(SIZE requested, SIZE natural, SIZE* fitted);

// Decodes file into a strip scaled to requested (width 0 here: by height).
// Returns true with the strip (caller disposes it), the frame count, the frame
// size, the delay table (NULL for one frame; caller frees with delete[]) and
// the natural size; false when the file cannot be decoded or the result would
// be empty or too large.
bool LoadImageStrip(const wchar_t* fileName, SIZE requested, ImageStrip* strip, int* frameCount, SIZE* frameSize,
                    int** delays, SIZE* natural);

// The first entry for (name, height), or a new empty entry appended to the cache.
ImageItem* ImageCacheFind(const wchar_t* name, int height);

// Releases the entry holding strip (nothing when no entry holds it); when that
// left it unreferenced and no sweep is pending, arms the sweep.
void ImageCacheReleaseStrip(ImageStrip strip);

// Thread-timer callback of the sweep: deletes every unreferenced entry.
void CALLBACK CacheSweepTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Deletes every entry at once (the last control is gone).
void ImageCacheClear();

#endif
