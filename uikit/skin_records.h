/*
 * skin_records.h - the plain element records of a skinned dialog (lines,
 * gradient rectangles, pictures, text labels) and how each draws into the
 * back buffer, and the anchor record that keeps a child window at a
 * rectangle measured from the dialog's edges. The skin (CSkinDlg) owns them.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_RECORDS_H
#define VANTRI_UIKIT_SKIN_RECORDS_H

#include "classlib/gdi.h"
#include "classlib/image.h"
#include "classlib/text.h"
#include "classlib/wnd.h"

// A translucent line: skin colour, with an optional white highlight line
// beside it (below or right; above or left with highlightBefore).
struct SkinLine {
    int id;
    int left, top, right, bottom;  // left/top: negative from the edge; right/bottom: 0 or less
    BOOL horizontal;
    BOOL highlight;
    BOOL highlightBefore;
    int transparency;              // percent, 100 invisible
    BOOL visible;
};

// A rectangle in a colour, washed with white from one transparency to
// another, by rows (vertical) or by columns.
struct SkinGradientRect {
    int id;
    int left, top, right, bottom;  // values below 1 count from the edge
    COLORREF colour;
    int transparencyStart, transparencyEnd;
    BOOL vertical;
    BOOL visible;
};

// A picture from the skin folder at (x, y), stretched when both sizes are set.
struct SkinPicture {
    int id;
    int x, y;
    int height, width;  // 0: natural size
    CImage image;
    BOOL visible;
};

// A single line of text, vertically centred in its rectangle.
struct SkinTextLabel {
    int id;
    CString text;
    int left, top, right, bottom;  // 0 or less counts from the edge
    int weight, height;
    BOOL visible;
    COLORREF colour;
    CString face;
    CFont font;                    // made from face, height and weight
    // (Re)makes the font from face, height and weight.
    void MakeFont();
};

// The thirteen window slots of an anchor; SLOT_COUNT of them, by kind.
enum SkinAnchorSlot {
    ANCHOR_SLOT_RESERVED1,
    ANCHOR_SLOT_HTML_TAB,
    ANCHOR_SLOT_EDIT,
    ANCHOR_SLOT_RESERVED4,
    ANCHOR_SLOT_SCROLL_WND,
    ANCHOR_SLOT_Y_SPLITTER,
    ANCHOR_SLOT_X_SPLITTER,
    ANCHOR_SLOT_TAB,
    ANCHOR_SLOT_STATIC,
    ANCHOR_SLOT_RESERVED10,
    ANCHOR_SLOT_RESERVED11,
    ANCHOR_SLOT_USER_TREE,
    ANCHOR_SLOT_SEND_FILE,
    ANCHOR_SLOT_COUNT
};

// A child window kept at a rectangle of the dialog (negative: from the
// edge). Its pixels are read through a window DC taken for each copy.
struct SkinAnchor {
    CWnd* slots[ANCHOR_SLOT_COUNT];
    int key;
    RECT rect;
    // The window in the first filled slot (NULL when none).
    CWnd* Window() const;
};

// Resolves a coordinate: negative values count from the edge (size added).
inline int SkinResolveNegative(int value, int size) { return value < 0 ? value + size : value; }
// Resolves a coordinate where 0 or less counts from the edge.
inline int SkinResolveNonPositive(int value, int size) { return value <= 0 ? value + size : value; }

// Draws a line record into dc (client size w x h) in the skin colour.
void DrawSkinLine(HDC dc, const SkinLine& line, int w, int h, COLORREF skin);
// Draws a gradient record into dc.
void DrawSkinGradientRect(HDC dc, const SkinGradientRect& gradient, int w, int h);
// Draws a picture record into dc.
void DrawSkinPicture(HDC dc, const SkinPicture& picture, int w, int h);
// Draws a text label into dc.
void DrawSkinTextLabel(HDC dc, const SkinTextLabel& label, int w, int h);
// The label's rectangle resolved against a client of w x h.
CRect SkinTextLabelRect(const SkinTextLabel& label, int w, int h);

#endif
