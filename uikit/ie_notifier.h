/*
 * ie_notifier.h - CIENotifier: the pop-up that shows a server headline as a
 * web page. A top-most window shaped from a skin bitmap (magenta is cut
 * out), with a close button and an HTML tab showing an address or an HTML
 * text. It slides out of the taskbar edge, stays until the close button is
 * pressed, slides back and then destroys and deletes itself: make it with
 * new. Links that open new windows go to the system's browser.
 * UI thread only.
 */
#ifndef VANTRI_UIKIT_IE_NOTIFIER_H
#define VANTRI_UIKIT_IE_NOTIFIER_H

#include "classlib/classlib.h"
#include "uikit/html_tab.h"
#include "uikit/skin_btn.h"

#define IENOTIFIER_CLOSE_ID 27000
#define IENOTIFIER_PLACEHOLDER_ID 28000
// Animation states and the directions the window comes from.
enum IENotifierState { IENOTIFIER_HIDDEN = 0, IENOTIFIER_IN = 1, IENOTIFIER_STAYING = 2, IENOTIFIER_OUT = 3 };
enum IENotifierDirection { IENOTIFIER_FROM_TOP = 1, IENOTIFIER_FROM_LEFT = 2, IENOTIFIER_FROM_RIGHT = 3,
                           IENOTIFIER_FROM_BOTTOM = 4 };
// Timers: slide in, stay, slide out.
#define IENOTIFIER_TIMER_IN 1
#define IENOTIFIER_TIMER_STAY 2
#define IENOTIFIER_TIMER_OUT 3

class CIENotifier : public CWnd {
public:
    // Empty texts, step 4, hidden.
    CIENotifier();
    ~CIENotifier() override;

    // Creates the window hidden, top-most, at size 0, owned by the tray
    // icon's hidden window; mainWindow is remembered. FALSE on failure.
    BOOL Create(CWnd* mainWindow);
    // Loads the skin bitmap: the window takes its size (in place) and its
    // magenta pixels are cut out of the window. FALSE (no size, no region)
    // when the bitmap cannot be loaded.
    BOOL LoadSkin();
    // Shows the address in the view.
    void Navigate(LPCWSTR url);
    // Keeps a copy of text (GBK) and loads the skin's blank page; the text is
    // written into every page the view completes.
    void SetHtml(const char* text);
    // Slides in (or, while sliding out, snaps back and stays).
    void Show();

    // Reads the bitmap as a top-down 24-bit image of its width rounded down
    // to a multiple of 4 and makes the region of every pixel that is not
    // exactly magenta. NULL for a bitmap that cannot be read. Caller owns it.
    static HRGN RegionFromBitmap(HBITMAP bitmap);

    CWnd* m_pMainWnd = NULL;
    HBITMAP m_skin = NULL;          // owned
    int m_width = 0, m_height = 0;  // the skin's size
    CSkinBtn m_closeButton;
    CHtmlTab m_view;
    char* m_pendingHtml = NULL;     // owned
    int m_state = IENOTIFIER_HIDDEN;
    int m_direction = IENOTIFIER_FROM_BOTTOM;
    int m_showTime = 500, m_stayTime = 3000, m_hideTime = 500;
    int m_step = 4;
    UINT m_inInterval = 0, m_outInterval = 0;
    POINT m_start = {0, 0}, m_pos = {0, 0};
    BOOL m_autoHide = FALSE;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnCloseButton();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    static void WritePendingText(void* notifier);
    void Place();
    // The shown position for the current direction.
    POINT ShownPosition(const RECT& workArea) const;
    int Travelled() const;
    int Travel() const;
};

#endif
