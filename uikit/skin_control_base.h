/*
 * skin_control_base.h - CControlBase, the windowless element of a skinned
 * dialog: a rectangle that the skin (CSkinDlg) hit-tests and asks to draw
 * itself into the dialog's back buffer at every paint. Buttons, the check
 * box, areas and the edit elements derive from it.
 *
 * Rectangles are client coordinates of the dialog; a negative left or right
 * counts from the right edge of the client area, a negative top or bottom
 * from the bottom edge. The skin resolves them again whenever the client
 * size changes. Elements never repaint themselves.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_CONTROL_BASE_H
#define VANTRI_UIKIT_SKIN_CONTROL_BASE_H

#include "classlib/gdi.h"
#include "classlib/geometry.h"
#include "classlib/image.h"
#include "classlib/text.h"

// Caption colour of ordinary elements on dark skins, and the dark one.
#define SKIN_ELEMENT_DARK_TEXT ((COLORREF)0x7B1C00)
#define SKIN_ELEMENT_GREY_TEXT ((COLORREF)0x808080)

class CControlBase {
public:
    // dialog: the skinned dialog's window; client: its client rectangle at
    // the time (resolves given); given: the rectangle as passed; the two
    // percentages of the element's box; latched non-zero draws the pressed look.
    CControlBase(HWND dialog, int id, const RECT& client, const RECT& given, LPCWSTR caption, BOOL visible,
                 BOOL disabled, int percentA, int percentB, int latched);
    virtual ~CControlBase();
    CControlBase(const CControlBase&) = delete;
    CControlBase& operator=(const CControlBase&) = delete;

    // Draws the element into dc (the dialog's back buffer). mouseX, mouseY:
    // the skin's last mouse position (-1, -1 when none); the update rectangle
    // of the paint; pressed: the skin's pressed flag.
    virtual void Draw(HDC dc, int mouseX, int mouseY, int updateLeft, int updateTop, int updateRight,
                      int updateBottom, BOOL pressed) = 0;
    // Stores value and sets the value-changed flag.
    virtual void SetValue(int value);
    // The edit elements' editing, driven by the skin when the button is
    // released over an element: BeginEdit on the status element, EndEdit on
    // it when another element is released. Nothing for other elements.
    virtual void BeginEdit() {}
    virtual void EndEdit() {}
    // The press on this element was cancelled before its release (the
    // system took the mouse away): what showed for the press goes.
    virtual void CancelPress() {}

    // Resolves the given rectangle against a client size of width x height.
    void Resolve(int clientWidth, int clientHeight);
    // Whether the given rectangle has a coordinate counted from an edge.
    BOOL CountsFromEdge() const;
    // Whether (x, y) lies in the resolved rectangle (right and bottom excluded).
    BOOL Contains(int x, int y) const { return m_rect.PtInRect(CPoint(x, y)); }
    // Whether the resolved rectangle meets the update rectangle, edges inclusive.
    BOOL MeetsUpdate(int left, int top, int right, int bottom) const;
    // Mean-of-skin rule for the caption colour: SKIN_ELEMENT_GREY_TEXT when
    // disabled, else dark (above threshold) or white.
    COLORREF CaptionColour(COLORREF dark, int threshold) const;
    // Draws the caption in colour with the element font, left-aligned from
    // (offsetX, offsetY) of the rectangle, which ends 3 pixels inside the
    // element's right and bottom edges; shifted by shift pixels right and down.
    void DrawCaption(HDC dc, int offsetX, int offsetY, COLORREF colour, int shift = 0) const;

    // The rounded, glassy box of a button over rect of target: black outer
    // ring blended at 96, white inside washed in two halves by the
    // percentages a and b (b < a: the pressed look), the element's background
    // colour first when its transparent flag is 0. element may be NULL
    // (transparent box).
    static void DrawFrameBox(const RECT& rect, HDC target, const CControlBase* element, int a, int b);

    CRect m_given;               // as passed, edges counted when negative
    int m_id;                    // also the message the element sends when clicked
    CRect m_rect;                // resolved, client coordinates
    BOOL m_visible;
    BOOL m_disabled;
    int m_percentA;              // the box's transparency percentages
    int m_percentB;
    int m_latched;               // non-zero: pressed look, set by the dialog
    CString m_caption;
    HWND m_hDialog;
    CFont m_font;                // "宋体", 12, GB2312
    BYTE m_transparent = 1;      // 0: the box is filled with m_bkColor first
    COLORREF m_bkColor = 0;
    int m_value = 0;
    BYTE m_valueChanged = 0;
};

// Loads a skin picture named relative to the skin folder into image; an
// empty name or a file that does not load leaves the image empty (it then
// draws nothing). TRUE when it loaded.
BOOL LoadSkinImage(CImage& image, LPCWSTR relativeName);

#endif
