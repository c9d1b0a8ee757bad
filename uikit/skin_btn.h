/*
 * skin_btn.h - CSkinBtn: an owner-drawn push button painted from image
 * files (four state faces, an optional twelve-slice strip that stretches to
 * any width, overlays, an icon and the caption). It tracks hover with a
 * 10 ms timer while the pointer is over it and shows the hand cursor.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_SKIN_BTN_H
#define VANTRI_UIKIT_SKIN_BTN_H

#include "classlib/classlib.h"

// Paint states of a CSkinBtn.
enum SkinBtnState { SKINBTN_NORMAL = 0, SKINBTN_HOVER = 1, SKINBTN_DOWN = 2, SKINBTN_DISABLED = 3 };

// The hover timer and its period.
#define SKINBTN_HOVER_TIMER 1
#define SKINBTN_HOVER_MS 10
// The program's hand cursor resource.
#define IDC_SKIN_HAND 151

class CSkinBtn : public CButton {
public:
    CSkinBtn();
    ~CSkinBtn() override;

    // Replaces the four faces (BMP or PNG file names; NULL or a file that does
    // not load leaves that face empty: it is skipped when painting).
    void SetImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled);
    // Replaces the strip and loads the icon at width x height, centred in the
    // client area; sets the has-icon flag (even when the icon does not load).
    void SetIcon(LPCWSTR iconFile, LPCWSTR stripFile, int iconWidth, int iconHeight);
    // Replaces both overlays.
    void SetOverlayImages(LPCWSTR normalOverlay, LPCWSTR hoverOverlay);
    // Paints the button in its current state at once.
    void DrawButton();
    // Maps an owner-draw item state (ODS_*) to the paint state, then paints.
    void DrawItem(LPDRAWITEMSTRUCT dis);

    // Set directly by owners.
    CImage m_imgNormal, m_imgHover, m_imgDown, m_imgDisabled, m_imgStrip, m_imgHoverOverlay, m_imgNormalOverlay,
        m_imgReserved;
    BYTE m_checked = 0;       // stays in the down look
    BYTE m_toggledOn = 0;     // rest shows the down face, hover the disabled face
    BYTE m_noPressLook = 0;   // a press shows the hover face
    BYTE m_resetLookOnce = 0; // the next paint shows the resting look
    int m_state = SKINBTN_NORMAL;
    CRect m_overlayRect;
    CFont m_captionFont;
    int m_iconX = 0, m_iconY = 0, m_iconWidth = 0, m_iconHeight = 0;
    BYTE m_hasIcon = 0;
    COLORREF m_normalTextColour = RGB(0, 0, 0);
    COLORREF m_hoverTextColour = RGB(255, 255, 255);
    BYTE m_hovering = 0;
    BYTE m_enabled = 1;
    int m_captionX = 21, m_captionY = 0;
    CDC m_backgroundDC;       // what was on screen under the button, copied once
    HICON m_icon = NULL;      // owned

    // Takes the button's background from source at (x, y), the parent's own
    // picture under the button, in place of the screen copy made at the first
    // erase (which is wrong for a button that came up off the screen, as on a
    // sliding notifier); repaints the button. Nothing without a window.
    void SetBackground(HDC source, int x, int y);

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    void CaptureBackground();
    BOOL CursorInWindow() const;
    void DrawStrip(CDC* dc, int firstSlice, int dx, int dy);
    void DrawCaption(CDC* dc, COLORREF colour, int dx, int dy);
    void DrawIconAt(CDC* dc, int dx, int dy);
    // One look: face, overlay, the strip from firstSlice with the icon, the
    // caption; icon and caption moved shift pixels right and down.
    void DrawLook(CDC* dc, const CImage& face, const CImage& overlay, const CRect& overlayRect, int firstSlice,
                  int shift, COLORREF textColour);
    CBitmap m_backgroundBitmap;
    HBITMAP m_oldBackgroundBitmap = NULL;
};

// The x of each strip slice drawn on a button of clientWidth with slices of
// sliceWidth: the first at 0, middle ones at w, 2w, ... while x < clientWidth
// - w, the last at clientWidth - w. Writes at most max positions; returns
// how many it wrote (0 for a slice width of 0 or less).
int SkinStripSlicePositions(int clientWidth, int sliceWidth, int* xs, int max);

#endif
