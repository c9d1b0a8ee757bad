// The screen capture's selection arithmetic (see capture_geometry.h).
#include "conversation/capture_geometry.h"

#include <stdlib.h>
#include <wchar.h>

namespace {

const int kNear = 3;          // a handle is hit less than this many pixels away
const int kToolBarWidth = 242;
const int kBarRoomBelow = 76; // room the bars need below the selection
const int kLabelShiftLeft = 148;

// The test is strict: distances 0, 1 and 2 count as near, 3 does not.
BOOL Near(LONG a, LONG b) { return labs(a - b) < kNear; }

// Edges a handle drags.
enum { EDGE_L = 1, EDGE_R = 2, EDGE_T = 4, EDGE_B = 8 };

// Maps a handle state to the edges it moves; NONE and INSIDE move none.
int EdgesOfState(int state) {
    switch (state) {
    case CAPTURE_HIT_TOPLEFT: return EDGE_L | EDGE_T;
    case CAPTURE_HIT_BOTTOMRIGHT: return EDGE_R | EDGE_B;
    case CAPTURE_HIT_TOPRIGHT: return EDGE_R | EDGE_T;
    case CAPTURE_HIT_BOTTOMLEFT: return EDGE_L | EDGE_B;
    case CAPTURE_HIT_LEFT: return EDGE_L;
    case CAPTURE_HIT_RIGHT: return EDGE_R;
    case CAPTURE_HIT_TOP: return EDGE_T;
    case CAPTURE_HIT_BOTTOM: return EDGE_B;
    default: return 0;
    }
}

// The inverse of EdgesOfState; an empty mask gives INSIDE.
int StateOfEdges(int edges) {
    switch (edges) {
    case EDGE_L | EDGE_T: return CAPTURE_HIT_TOPLEFT;
    case EDGE_R | EDGE_B: return CAPTURE_HIT_BOTTOMRIGHT;
    case EDGE_R | EDGE_T: return CAPTURE_HIT_TOPRIGHT;
    case EDGE_L | EDGE_B: return CAPTURE_HIT_BOTTOMLEFT;
    case EDGE_L: return CAPTURE_HIT_LEFT;
    case EDGE_R: return CAPTURE_HIT_RIGHT;
    case EDGE_T: return CAPTURE_HIT_TOP;
    case EDGE_B: return CAPTURE_HIT_BOTTOM;
    default: return CAPTURE_HIT_INSIDE;
    }
}

// Swaps crossed edges and mirrors the dragged ones with them.
int NormaliseEdges(RECT* r, int edges) {
    // Dragging the left edge past the right one swaps them and turns EDGE_L into EDGE_R, so the
    // same drag goes on moving the edge under the pointer.
    if (r->left > r->right) {
        LONG t = r->left; r->left = r->right; r->right = t;
        edges = (edges & ~(EDGE_L | EDGE_R)) | ((edges & EDGE_L) ? EDGE_R : 0) | ((edges & EDGE_R) ? EDGE_L : 0);
    }
    if (r->top > r->bottom) {
        LONG t = r->top; r->top = r->bottom; r->bottom = t;
        edges = (edges & ~(EDGE_T | EDGE_B)) | ((edges & EDGE_T) ? EDGE_B : 0) | ((edges & EDGE_B) ? EDGE_T : 0);
    }
    return edges;
}

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

int CaptureHitTest(const RECT& s, POINT p) {
    // NONE comes back only when both extents are empty; a flat but long selection can still be
    // hit.
    if (s.right - s.left <= 0 && s.bottom - s.top <= 0)
        return CAPTURE_HIT_NONE;
    BOOL nl = Near(p.x, s.left), nr = Near(p.x, s.right), nt = Near(p.y, s.top), nb = Near(p.y, s.bottom);
    if (nl && nt) return CAPTURE_HIT_TOPLEFT;
    if (nr && nt) return CAPTURE_HIT_TOPRIGHT;
    if (nr && nb) return CAPTURE_HIT_BOTTOMRIGHT;
    if (nl && nb) return CAPTURE_HIT_BOTTOMLEFT;
    // Corners are tested first, so a point near two edges takes the corner handle.
    if (!nl && !nr) {
        if (nt) return CAPTURE_HIT_TOP;
        if (nb) return CAPTURE_HIT_BOTTOM;
        // The edges themselves are excluded here because points within 3 pixels of them were
        // already handled above.
        BOOL inside = p.x > s.left && p.x < s.right && p.y > s.top && p.y < s.bottom;
        return inside ? CAPTURE_HIT_INSIDE : CAPTURE_HIT_NONE;
    }
    return nl ? CAPTURE_HIT_LEFT : CAPTURE_HIT_RIGHT;
}

void CaptureDragSelection(int* state, RECT* s, POINT* press, POINT last, POINT pointer, SIZE screen) {
    // A new selection is rebuilt from press on every move; e.g. press (100,100) and pointer
    // (40,150) give {40,100,100,150}. The left edge is now the one dragged, so state becomes
    // BOTTOMLEFT and later moves drag that handle instead.
    if (*state == CAPTURE_HIT_NONE) {
        RECT r = {press->x, press->y, pointer.x, pointer.y};
        int edges = NormaliseEdges(&r, EDGE_R | EDGE_B);
        *s = r;
        if (edges != (EDGE_R | EDGE_B))
            *state = StateOfEdges(edges);
        return;
    }
    if (*state == CAPTURE_HIT_INSIDE) {
        LONG w = s->right - s->left, h = s->bottom - s->top;
        // Width and height are kept, and the corner is clamped so the whole selection stays on the
        // screen.
        LONG left = Clamp(s->left + pointer.x - last.x, 0, screen.cx - w);
        LONG top = Clamp(s->top + pointer.y - last.y, 0, screen.cy - h);
        SetRect(s, left, top, left + w, top + h);
        *press = pointer;
        return;
    }
    int edges = EdgesOfState(*state);
    if (edges & EDGE_L) s->left = pointer.x;
    if (edges & EDGE_R) s->right = pointer.x;
    if (edges & EDGE_T) s->top = pointer.y;
    if (edges & EDGE_B) s->bottom = pointer.y;
    *state = StateOfEdges(NormaliseEdges(s, edges));
}

CaptureBarLayout CaptureLayoutBars(const RECT& s, SIZE screen) {
    CaptureBarLayout bars;
    // E.g. with a screen 1080 high, a bottom at 1010 exceeds 1004, so the bars go above the
    // selection: the tool bar at top - 34 and the colour bar 42 above that.
    if (s.bottom > screen.cy - kBarRoomBelow) {
        bars.left = s.right - kToolBarWidth;
        bars.top = s.top - 34;
        bars.colourOffset = -42;
    } else {
        // A right edge at 241 or less puts the bar at x 0; only the below branch has this guard.
        bars.left = s.right <= kToolBarWidth - 1 ? 0 : s.right - kToolBarWidth;
        bars.top = s.bottom + 8;
        bars.colourOffset = 31;
    }
    return bars;
}

POINT CaptureSizeLabelPoint(const RECT& s, SIZE screen) {
    POINT p;
    // Near the right screen edge the label shifts 148 pixels left.
    p.x = s.left > screen.cx - kLabelShiftLeft ? s.left - kLabelShiftLeft : s.left;
    // A selection near the top puts the label below it (past the bars); otherwise it goes above,
    // and higher still when the bars are also above.
    if (s.top <= 34)
        p.y = s.bottom + 86;
    else if (s.bottom <= screen.cy - kBarRoomBelow)
        p.y = s.top - 25;
    else
        p.y = s.top - 101;
    return p;
}

POINT CaptureConstrainShape(POINT start, POINT end, BOOL square) {
    if (!square)
        return end;
    LONG dx = end.x - start.x, dy = end.y - start.y;
    // E.g. start (10,10) and end (50,-20) give dx 40 and dy -30, so side 30 and the result
    // (40,-20).
    LONG side = labs(dx) < labs(dy) ? labs(dx) : labs(dy);
    POINT p = {start.x + (dx < 0 ? -side : side), start.y + (dy < 0 ? -side : side)};
    return p;
}

RECT CaptureNormalRect(POINT a, POINT b) {
    RECT r = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
    return r;
}

wchar_t* CaptureSavePath(const wchar_t* chosen) {
    size_t n = wcslen(chosen);
    // Room for the text, the four characters of ".bmp" and a terminator; the second copy of 5
    // characters includes the L'\0'.
    wchar_t* path = (wchar_t*)malloc((n + 5) * sizeof(wchar_t));
    if (path == NULL)
        return NULL;
    wmemcpy(path, chosen, n);
    wmemcpy(path + n, L".bmp", 5);
    return path;
}
