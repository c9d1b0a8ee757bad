/*
 * cs_static.h - CCSTATIC: an owner-drawn static cell that shows one picture
 * inside a frame whose look follows the mouse (normal, hover, pressed,
 * disabled: skin images with magenta transparent), drawn over a snapshot of
 * the parent's background so that it blends into a skinned dialog. The
 * avatar dialog makes one cell per picture; a click makes the cell's picture
 * the selected one. The dialog creates it with SS_OWNERDRAW | SS_NOTIFY.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_CS_STATIC_H
#define VANTRI_UIKIT_CS_STATIC_H

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "classlib/classlib.h"

#define CSSTATIC_HOVER_TIMER 1
#define CSSTATIC_HOVER_MS 10
#define CSSTATIC_TRANSPARENT RGB(255, 0, 255)

// The picture path of the cell clicked last (empty at first); the avatar
// dialog reads it.
CString GetCellSelectedPicture();
void SetCellSelectedPicture(const CString& path);

class CCSTATIC : public CStatic {
public:
    enum { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_DOWN = 2, STATE_DISABLED = 3 };

    CCSTATIC();
    ~CCSTATIC() override;

    // Loads the four frame images (full file names; one that does not load
    // is left empty and not drawn).
    void SetStateImages(LPCWSTR normal, LPCWSTR hover, LPCWSTR down, LPCWSTR disabled);
    // On the first call only: loads the picture file (a file that cannot be
    // read or decoded leaves no picture; the cell shows only its frame).
    // Then, when enabled and not hovering, acts as if the pointer entered.
    void SetPicture(LPCWSTR fileName);
    // Paints the cell now: snapshot, frame, text, picture.
    void Redraw();

    BOOL IsPictureLoaded() const { return m_bLoaded; }
    const CString& GetPicturePath() const { return m_strPath; }
    int GetState() const { return m_nState; }
    BOOL IsHovering() const { return m_bHovering; }
    BOOL IsCellEnabled() const { return m_bEnabled; }
    BOOL HasSnapshot() const { return m_bSnapshot; }

    CImage m_images[4];
    CFont m_font;
    CPoint m_textPos;
    COLORREF m_textColours[4];

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnLButtonUp(UINT flags, CPoint point);
    LRESULT OnEnable(WPARAM wParam, LPARAM lParam);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    LRESULT OnReflectDrawItem(WPARAM wParam, LPARAM lParam);
    void DrawItem(LPDRAWITEMSTRUCT dis);
    DECLARE_MESSAGE_MAP()

private:
    void PointerEntered();
    BOOL CursorInside() const;
    void ReleasePicture();

    IPicture* m_pPicture = NULL;
    BOOL m_bLoaded = FALSE;
    CString m_strPath;
    BOOL m_bFirstLoad = TRUE;
    CDC m_snapshotDC;
    CBitmap m_snapshot;
    HBITMAP m_hOldSnapshot = NULL;
    BOOL m_bSnapshot = FALSE;
    int m_nState = STATE_NORMAL;
    BOOL m_bHovering = FALSE;
    BOOL m_bEnabled = TRUE;
};

#endif
