/*
 * Module-wide state of Blinkface.dll, shared by all smiley controls of the
 * process: living controls, the image cache, frame timers, subclassed host
 * windows, the shared tooltip and the insertion guard. Touched only on the
 * thread that owns the controls (the client's UI thread); no locks.
 */
#ifndef VT_SMILEY_BLINKFACE_STATE_H
#define VT_SMILEY_BLINKFACE_STATE_H

#include <windows.h>

#include <map>
#include <vector>

class CBlinkfaceCtrl;
class ImageItem;

// A host rich edit that smileys have subclassed.
struct HostWindowData {
    HWND host;          // the rich edit
    WNDPROC previous;   // its window procedure before
};

struct BlinkfaceState {
    int instanceCount;                                 // living controls
    std::vector<CBlinkfaceCtrl*> controls;             // the living controls
    std::vector<ImageItem*> imageCache;                // in creation order
    UINT_PTR sweepTimer;                               // pending cache sweep, 0 = none
    std::map<UINT_PTR, CBlinkfaceCtrl*> frameTimers;   // thread-timer id -> control
    std::map<HWND, HostWindowData> hosts;              // subclassed host windows
    HWND tooltip;                                      // the shared tooltip window
    CBlinkfaceCtrl* tooltipOwner;                      // the control whose hint it shows
    bool inserting;                                    // InsertAniSmiley in progress ...
    HWND insertingHost;                                // ... into this window
};

extern BlinkfaceState g_blinkface;

// Clean-up when the last control goes: the tooltip, the frame timer map, every
// cache entry, then GDI+. Returns 0.
int ReleaseSharedState();

#endif
