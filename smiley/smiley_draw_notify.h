/*
 * The smiley control's draw notification: before (stage 1) and after (stage 2)
 * each animation redraw, a smiley sends WM_NOTIFY with this block to the parent
 * of its host rich edit (wParam = the host window handle). The parent may change
 * the action, the target window, the device context, the colour or the
 * transparency for that one redraw. Sent synchronously on the UI thread.
 * In 32-bit builds the block is 52 bytes with the offsets noted; 64-bit builds
 * keep the same fields with the platform's NMHDR and handle sizes.
 */
#ifndef VT_SMILEY_DRAW_NOTIFY_H
#define VT_SMILEY_DRAW_NOTIFY_H

#include <windows.h>
#include <commctrl.h>
#include <olectl.h>

#include <stddef.h>

#define SMILEY_DRAW_NOTIFY_CODE 1

#define SMILEY_STAGE_BEFORE 1
#define SMILEY_STAGE_AFTER 2

#define SMILEY_ACTION_DRAW_WINDOW 1   // into the target's window DC, clipped to the host's client area
#define SMILEY_ACTION_DRAW_DC 2       // into the block's device context, unclipped, no selection marks
#define SMILEY_ACTION_INVALIDATE 3    // the host repaints the rectangle
#define SMILEY_ACTION_VIEW_CHANGE 4   // view advise sinks, then WM_PAINT to the host
#define SMILEY_ACTION_NONE 5          // draw nothing, keep animating

struct SmileyDrawNotify {
    NMHDR hdr;            // 0: host window, id 0, code 1
    DWORD cbSize;         // 12: size of the block
    BYTE stage;           // 16: SMILEY_STAGE_*
    BYTE action;          // 17: SMILEY_ACTION_*
    WORD reserved0;       // 18
    HDC hdc;              // 20: 0 from the control; the parent's for action 2
    RECT rect;            // 24: draw rectangle, host window coordinates
    OLE_COLOR backColor;  // 40
    DWORD transparent;    // 44: 1 = no background fill
    DWORD reserved;       // 48
};

#ifndef _WIN64
static_assert(sizeof(SmileyDrawNotify) == 52, "draw notification block is 52 bytes");
static_assert(offsetof(SmileyDrawNotify, rect) == 24, "draw rectangle at offset 24");
#endif

#endif
