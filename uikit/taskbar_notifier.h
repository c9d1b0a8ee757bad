/*
 * taskbar_notifier.h - CTaskbarNotifier: the small skinned pop-up that
 * slides out of the taskbar edge to announce a contact coming online, new
 * mail or mail awaiting approval.
 *
 * A top-most 237 x 160 window owned by the tray icon's hidden window, with
 * a title line, a close button, a centred message text that can be clicked
 * and, for new mail, a queue of messages paged with "<" and ">". The main
 * window creates it on the heap, fills in title, text, links, text
 * rectangle and click kind, and calls Show; it slides in (timer 1), stays
 * 3000 ms (timer 2) and, with auto-hide or when closed or clicked away,
 * slides out (timer 3), then destroys its window and deletes itself.
 * Links open in the system browser; a link holding "&md5sid=" gets the
 * webmail key appended first (fetched off the UI thread, the page opens when
 * it has come). UI thread only; the queue's mutex guards only AddMessage.
 */
#ifndef VANTRI_UIKIT_TASKBAR_NOTIFIER_H
#define VANTRI_UIKIT_TASKBAR_NOTIFIER_H

#include <vector>

#include "classlib/classlib.h"
#include "foundation/list.h"
#include "uikit/skin_ids.h"

class CControlBase;

class CTaskbarNotifier : public CWnd {
public:
    // One queued message: texts and its click rectangle.
    struct MessageItem {
        CString text;
        CString link;
        int left, top, right, bottom;
    };
    // What a click inside the text area does (the main window's notice kinds).
    enum ClickKind {
        CLICK_OPEN_LINK = 0,   // open the first link
        CLICK_OPEN_CHAT = 1,   // the open-chat message with the jid in the first link
        CLICK_MAIL_QUEUE = 2,  // open the current mail, drop it, show the next
        CLICK_APPROVAL = 3,    // open the second link, slide out
        CLICK_SLIDE_OUT = 4,   // slide out
    };
    enum State { STATE_HIDDEN = 0, STATE_SLIDING_IN = 1, STATE_STAYING = 2, STATE_SLIDING_OUT = 3 };
    enum Direction { FROM_TOP = 1, FROM_LEFT = 2, FROM_RIGHT = 3, FROM_BOTTOM = 4 };

    static constexpr int WIDTH = 237;
    static constexpr int HEIGHT = 160;
    static constexpr int STEP = 4;
    static constexpr UINT STAY_MS = 3000;
    static constexpr COLORREF TITLE_COLOUR = RGB(0, 28, 123);

    // Empty texts, text colour 0xB59285, link colour 0x6A240A, 500 / 3000 /
    // 500 ms, step 4, empty queue. The object must live on the heap: it
    // deletes itself when its window is destroyed.
    CTaskbarNotifier();
    ~CTaskbarNotifier() override;

    // Creates the hidden top-most pop-up, owned by the tray icon's hidden
    // window; mainWindow receives the posted messages. FALSE on failure.
    BOOL Create(CWnd* mainWindow);
    // The 9-point "宋体" text font and its underlined twin.
    void CreateTextFonts();
    // The "<" and ">" buttons of the mail queue.
    void CreatePagerButtons();
    // Queues a message (GBK texts, either may be NULL) and makes it current:
    // its click rectangle follows the text's length, the title shows
    // "(n/n)". A failed wait for the queue's mutex records ERR_TIMEOUT and
    // adds nothing.
    void AddMessage(const char* text, const char* link);
    // Slides in from the taskbar's edge, or (while staying or sliding out)
    // stays another 3000 ms in the fully shown place. With autoHide the
    // window slides out by itself after the stay.
    void Show(BOOL autoHide);

    // What the main window fills in before Show.
    void SetTitle(LPCWSTR title);
    void SetText(LPCWSTR text) { m_text = text; }
    void SetFirstLink(LPCWSTR link) { m_firstLink = link; }
    void SetSecondLink(LPCWSTR link) { m_secondLink = link; }
    void SetTextRect(const RECT& rect) { m_textRect = rect; }
    void SetClickKind(int kind) { m_clickKind = kind; }
    // The message a CLICK_OPEN_CHAT notifier posts to its main window, lparam
    // a heap GBK jid the receiver frees (the shell's WM_IM_OPENCHAT); 0: none.
    void SetOpenChatMessage(UINT message) { m_openChatMessage = message; }
    // What a CLICK_MAIL_QUEUE notifier asks for once a mail was opened: look
    // for new mail again (the shell's webmail check). Set by the shell at
    // start-up; NULL: nothing.
    static void SetMailOpenedHook(void (*hook)(void));
    // Opens a webmail link (one holding "&md5sid=") with its sign-on key
    // appended, failures logged with logCode: the shell's, set at start-up.
    // NULL: the link opens as it is.
    static void SetWebmailLinkOpener(void (*opener)(const wchar_t* link, int logCode));
    void SetTextColours(COLORREF text, COLORREF link)
    {
        m_textColour = text;
        m_linkColour = link;
    }
    // The main window's pointer to its single new-mail notifier: cleared
    // when a CLICK_MAIL_QUEUE notifier ends.
    void SetOwnerReference(CTaskbarNotifier** reference) { m_ownerReference = reference; }

    // State for the window's users and tests.
    int GetState() const { return m_state; }
    int GetDirection() const { return m_direction; }
    int GetSlideInInterval() const { return m_slideInInterval; }
    POINT GetStartPosition() const { return m_start; }
    POINT GetCurrentPosition() const { return m_current; }
    const CString& GetTitle() const { return m_title; }
    const CString& GetText() const { return m_text; }
    const CRect& GetClickRect() const { return m_clickRect; }
    int GetQueueCount() const;
    int GetCurrentIndex() const { return m_index; }
    BOOL IsTextHover() const { return m_textHover; }
    // The element with this id (close or pager button), or NULL.
    CControlBase* FindElement(int id) const;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnPrevious(WPARAM, LPARAM);
    LRESULT OnNext(WPARAM, LPARAM);
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowItem(ListNode* node);
    void UpdatePagers();
    void UpdateQueueTitle();
    void RunClickAction();
    // Opens a link in the browser (web addresses only), logging a failure
    // or a refusal with code; a webmail link once its key has come.
    void OpenLink(const CString& link, int code);
    void StartSlideOut();
    void PlaceWindow();
    POINT ShownPosition() const;
    void PaintFrame(HDC dc, const CRect& client);
    CControlBase* ButtonAt(CPoint point) const;
    void InvalidateElement(CControlBase* element);

    CWnd* m_mainWindow = NULL;           // borrowed
    UINT m_openChatMessage = 0;
    CTaskbarNotifier** m_ownerReference = NULL;
    COLORREF m_background = 0;
    CString m_baseTitle, m_title, m_text, m_firstLink, m_secondLink;
    CRect m_textRect;
    CRect m_clickRect;
    int m_clickKind = CLICK_OPEN_LINK;
    COLORREF m_textColour = 0xB59285;
    COLORREF m_linkColour = 0x6A240A;
    CFont m_textFont, m_underlineFont, m_titleFont;
    std::vector<CControlBase*> m_buttons; // owned: close and pagers
    std::vector<CControlBase*> m_areas;   // owned
    CControlBase* m_hover = NULL;
    CControlBase* m_pressed = NULL;
    CRect m_pressedRect;
    CPoint m_mouse = CPoint(-1, -1);
    BOOL m_tracking = FALSE;
    BOOL m_captured = FALSE;
    BOOL m_textHover = FALSE;
    ListNode* m_queue = NULL;            // values: MessageItem*, owned
    ListNode* m_currentNode = NULL;
    MessageItem* m_currentItem = NULL;
    int m_index = 0;
    HANDLE m_queueMutex = NULL;
    int m_state = STATE_HIDDEN;
    int m_direction = FROM_BOTTOM;
    UINT m_showMs = 500, m_stayMs = STAY_MS, m_hideMs = 500;
    int m_slideInInterval = 0, m_slideOutInterval = 0;
    POINT m_start = {0, 0};
    POINT m_current = {0, 0};
    BOOL m_autoHide = FALSE;
    CSize m_regionSize;                  // the size the window region was made for
};

#endif
