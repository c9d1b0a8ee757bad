/*
 * bit_wnd.h - CBitWnd: a window painted from a bitmap strip with normal (0),
 * hover (1) and pressed (2) frames and an optional toggled look. It reports
 * clicks to its parent as WM_COMMAND and can pass its mouse messages on to
 * the parent (the slider's thumb does). UI thread only.
 */
#ifndef VANTRI_UIKIT_BIT_WND_H
#define VANTRI_UIKIT_BIT_WND_H

#include "classlib/classlib.h"
#include "uikit/bitmap_strip.h"

// Whether the pointer is over a CBitWnd (set on hover, cleared on leave).
BOOL BitWndThumbHovered();

class CBitWnd : public CWnd {
public:
    CBitWnd() {}
    ~CBitWnd() override;

    // Creates the window as a visible child of parent at rect.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);
    // Uses strip for the looks; with owns, the window frees it.
    void SetStrip(BitmapStrip* strip, BOOL owns);
    BitmapStrip* GetStrip() const { return m_pStrip; }

    int m_nFrame = 0; // 0 normal, 1 hover, 2 pressed
    BOOL m_bToggled = FALSE;
    BOOL m_bToggleMode = FALSE;    // a click flips the toggled look
    BOOL m_bForwardMouse = FALSE;  // mouse messages go on to the parent
    BOOL m_bNotifyOnPress = FALSE; // WM_COMMAND on button-down, not button-up
    BOOL m_bTracking = FALSE;
    BOOL m_bHovered = FALSE; // the hover message came, no leave since
    HCURSOR m_hCursor = NULL;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseHover(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnNcDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ForwardToParent(UINT message, UINT flags, CPoint point);
    void FreeStrip();
    BitmapStrip* m_pStrip = NULL;
    BOOL m_bOwnsStrip = FALSE;
};

#endif
