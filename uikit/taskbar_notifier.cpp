/*
 * taskbar_notifier.cpp - CTaskbarNotifier: the window, its elements, the
 * mail queue and its pagers, clicks and painting. The slide animation is in
 * taskbar_notifier_slide.cpp. UI thread only.
 */
#include "uikit/taskbar_notifier.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/log_codes.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"
#include "uikit/browser_link.h"
#include "uikit/skin_area.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_image_button.h"
#include "uikit/skin_mem_dc.h"
#include "uikit/skin_normal_button.h"
#include "uikit/system_tray.h"
#include "uikit/white_wash.h"

namespace {

// TITLE_RECT is what gets invalidated when the title changes; the text is drawn one pixel lower,
// in TITLE_TEXT_RECT.
const RECT TITLE_RECT = {5, 5, 141, 21};
const RECT TITLE_TEXT_RECT = {5, 6, 141, 21};
// Used for clicks while m_clickRect is empty, that is, before any text has set a click rectangle.
const RECT DEFAULT_CLICK_AREA = {10, 35, 160, 65};
const BYTE FRAME_ALPHA = 108;

void FreeMessageItem(void* value)
{
    // Passed to ListFree so that each queued item is deleted along with the list.
    delete (CTaskbarNotifier::MessageItem*)value;
}

} // namespace

BEGIN_MESSAGE_MAP(CTaskbarNotifier, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(SKIN_ID_CLOSE, OnClose)
    ON_MESSAGE(NOTIFIER_PREVIOUS_ID, OnPrevious)
    ON_MESSAGE(NOTIFIER_NEXT_ID, OnNext)
END_MESSAGE_MAP()

CTaskbarNotifier::CTaskbarNotifier() {}

CTaskbarNotifier::~CTaskbarNotifier()
{
    // The queue items and every button and area element belong to the notifier and are freed here;
    // the mutex is closed only if it was made.
    ListFree(m_queue, FreeMessageItem);
    for (CControlBase* element : m_buttons)
        delete element;
    for (CControlBase* element : m_areas)
        delete element;
    if (m_queueMutex != NULL)
        ::CloseHandle(m_queueMutex);
}

BOOL CTaskbarNotifier::Create(CWnd* mainWindow)
{
    m_mainWindow = mainWindow;
    LPCWSTR windowClass =
        AfxRegisterWndClass(0, ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    CSystemTray* tray = CSystemTray::GetInstance();
    // The window is owned by the tray's hidden window when a tray exists; otherwise it has no
    // owner.
    HWND owner = tray != NULL ? tray->GetHiddenWindow() : NULL;
    // Created with zero size at the origin; OnCreate gives it its WIDTH by HEIGHT size.
    return CreateEx(WS_EX_TOPMOST, windowClass, L"", WS_POPUP, 0, 0, 0, 0, owner, NULL);
}

int CTaskbarNotifier::OnCreate(LPCREATESTRUCT cs)
{
    (void)cs;
    m_background = GetAppSkinColour();
    CRect client(0, 0, WIDTH, HEIGHT);
    // The close button: a release on it sends its id, SKIN_ID_CLOSE, which the message map routes
    // to OnClose.
    m_buttons.push_back(new CNormalButton(m_hWnd, SKIN_ID_CLOSE, client, CRect(-27, 4, -5, 24),
                                          L"MainSkin\\CloseNormal.png", 0, 0, L"", 0, 0, FALSE));
    SetWindowPos((HWND)NULL, 0, 0, WIDTH, HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_areas.push_back(new CArea(m_hWnd, client, CRect(1, 5, -1, 35), 100, 15));
    m_areas.push_back(new CArea(m_hWnd, client, CRect(1, 35, -1, -1), 15, 15));
    m_titleFont.CreatePointFont(90, L"宋体");
    m_queueMutex = SysCreateMutex(); // NULL: ERR_CREATE_MUTEX recorded, the queue runs unlocked
    return 0;
}

void CTaskbarNotifier::CreateTextFonts()
{
    LOGFONTW font = {};
    // The underline font copies the text font's metrics with normal weight and underline set;
    // OnPaint switches to it while the pointer is over the click rectangle.
    m_textFont.CreatePointFont(90, L"宋体");
    m_textFont.GetLogFont(&font);
    font.lfWeight = FW_NORMAL;
    font.lfUnderline = TRUE;
    m_underlineFont.CreateFontIndirect(&font);
}

void CTaskbarNotifier::CreatePagerButtons()
{
    CRect client;
    GetClientRect(&client);
    const wchar_t* images[4] = {L"image\\TaskbarNotifier_Normal.png", L"image\\TaskbarNotifier_Hover.png",
                                L"image\\TaskbarNotifier_Down.png", L"image\\TaskbarNotifier_Disable.png"};
    // Both pagers share the four state images; a release on one sends NOTIFIER_PREVIOUS_ID or
    // NOTIFIER_NEXT_ID, which OnPrevious and OnNext handle.
    m_buttons.push_back(new CImageButton(m_hWnd, NOTIFIER_PREVIOUS_ID, client, CRect(178, 135, 198, 154), images[0],
                                         images[1], images[2], images[3], L"<", 7, 2));
    m_buttons.push_back(new CImageButton(m_hWnd, NOTIFIER_NEXT_ID, client, CRect(208, 135, 228, 154), images[0],
                                         images[1], images[2], images[3], L">", 7, 2));
}

CControlBase* CTaskbarNotifier::FindElement(int id) const
{
    // Only buttons are searched, and the first one with the id wins; the pagers are not found
    // before CreatePagerButtons, so callers check for NULL.
    for (CControlBase* element : m_buttons)
        if (element->m_id == id)
            return element;
    return NULL;
}

void CTaskbarNotifier::SetTitle(LPCWSTR title)
{
    // The base title is kept so that UpdateQueueTitle can rebuild the counted title from it.
    m_baseTitle = title;
    m_title = title;
}

int CTaskbarNotifier::GetQueueCount() const
{
    return ListCount(m_queue);
}

void CTaskbarNotifier::AddMessage(const char* text, const char* link)
{
    // A wait that returns anything but WAIT_OBJECT_0, an abandoned mutex included, records
    // ERR_TIMEOUT and drops the message.
    if (m_queueMutex != NULL && ::WaitForSingleObject(m_queueMutex, INFINITE) != WAIT_OBJECT_0) {
        SetError(ERR_TIMEOUT, NULL);
        return;
    }
    MessageItem* item = new MessageItem{CString(), CString(), 0, 0, 0, 0};
    if (text != NULL) {
        item->text = CString::FromGbk(text);
        // The new message becomes the one shown: its text, click rectangle and link go into the
        // display fields as well as into the item.
        m_text = item->text;
        // One line is counted per 36 bytes of the narrow text, capped at 7, and the click height
        // is 12 pixels per line plus 12. Example: 80 bytes give 2 lines and (2 * 3 + 3) * 4 = 36
        // pixels; 400 bytes cap at 7 lines and give 96.
        int lines = (int)strlen(text) / 36;
        if (lines > 7)
            lines = 7;
        CRect click = m_textRect;
        click.bottom = click.top + (lines * 3 + 3) * 4;
        item->left = click.left;
        item->top = click.top;
        item->right = click.right;
        item->bottom = click.bottom;
        m_clickRect = click;
    }
    if (link != NULL) {
        item->link = CString::FromGbk(link);
        m_secondLink = item->link;
    }
    // On a failed append the item is deleted and the queue is unchanged, though the display fields
    // set above stay.
    ListNode* node = ListAppend(m_queue, item);
    if (node == NULL) {
        delete item;
    } else {
        // The first append starts the list, so the head is the new node.
        if (m_queue == NULL)
            m_queue = node;
        m_currentNode = node;
        m_currentItem = item;
        int count = ListCount(m_queue);
        // The newest item is shown, so previous is enabled only when there is more than one item,
        // and next is always disabled.
        if (CControlBase* previous = FindElement(NOTIFIER_PREVIOUS_ID))
            previous->m_disabled = count <= 1;
        if (CControlBase* next = FindElement(NOTIFIER_NEXT_ID))
            next->m_disabled = TRUE;
        // The new item is last, so its position equals the count: a third message shows as 3/3.
        m_index = count;
        UpdateQueueTitle();
    }
    // Before the window exists there is nothing to repaint.
    if (m_hWnd != NULL) {
        InvalidateRect(&TITLE_RECT);
        InvalidateRect(&m_textRect);
    }
    if (m_queueMutex != NULL)
        ::ReleaseMutex(m_queueMutex);
}

void CTaskbarNotifier::UpdateQueueTitle()
{
    // Example: base title "Mail", position 2 and three queued items give "Mail(2/3)".
    m_title.Format(L"%s(%d/%d)", (LPCWSTR)m_baseTitle, m_index, ListCount(m_queue));
    if (m_hWnd != NULL)
        InvalidateRect(&TITLE_RECT);
}

void CTaskbarNotifier::ShowItem(ListNode* node)
{
    // node must not be NULL; its item's text, link and click rectangle become the displayed ones,
    // and the whole window repaints.
    m_currentNode = node;
    m_currentItem = (MessageItem*)node->value;
    m_text = m_currentItem->text;
    m_secondLink = m_currentItem->link;
    m_clickRect = CRect(m_currentItem->left, m_currentItem->top, m_currentItem->right, m_currentItem->bottom);
    if (m_hWnd != NULL)
        Invalidate();
}

void CTaskbarNotifier::UpdatePagers()
{
    CControlBase* previous = FindElement(NOTIFIER_PREVIOUS_ID);
    CControlBase* next = FindElement(NOTIFIER_NEXT_ID);
    // Nothing changes until both pagers exist and an item is shown.
    if (previous == NULL || next == NULL || m_currentNode == NULL)
        return;
    if (ListCount(m_queue) <= 1) {
        previous->m_disabled = next->m_disabled = TRUE;
        return;
    }
    // With more than one item, each pager is disabled only at its own end of the list.
    previous->m_disabled = m_currentNode->prev == NULL;
    next->m_disabled = m_currentNode->next == NULL;
}

LRESULT CTaskbarNotifier::OnPrevious(WPARAM, LPARAM)
{
    // At the head there is nothing to step to, so the position and pagers stay as they are.
    if (m_currentNode == NULL || m_currentNode->prev == NULL)
        return 0;
    ShowItem(m_currentNode->prev);
    m_index--;
    UpdateQueueTitle();
    // After moving back, next is always possible again; previous stays enabled only while an
    // earlier node remains.
    if (CControlBase* previous = FindElement(NOTIFIER_PREVIOUS_ID))
        previous->m_disabled = m_currentNode->prev == NULL;
    if (CControlBase* next = FindElement(NOTIFIER_NEXT_ID))
        next->m_disabled = FALSE;
    return 0;
}

LRESULT CTaskbarNotifier::OnNext(WPARAM, LPARAM)
{
    // The same as OnPrevious, toward the tail.
    if (m_currentNode == NULL || m_currentNode->next == NULL)
        return 0;
    ShowItem(m_currentNode->next);
    m_index++;
    UpdateQueueTitle();
    if (CControlBase* next = FindElement(NOTIFIER_NEXT_ID))
        next->m_disabled = m_currentNode->next == NULL;
    if (CControlBase* previous = FindElement(NOTIFIER_PREVIOUS_ID))
        previous->m_disabled = FALSE;
    return 0;
}

LRESULT CTaskbarNotifier::OnClose(WPARAM, LPARAM)
{
    // Timer 1 is stopped before the slide-out starts.
    KillTimer(1);
    StartSlideOut();
    return 0;
}

// Both hooks are process-wide, shared by every notifier, and NULL until they are set.
static void (*g_mailOpenedHook)(void) = NULL;
static void (*g_webmailLinkOpener)(const wchar_t* link, int logCode) = NULL;

void CTaskbarNotifier::SetMailOpenedHook(void (*hook)(void))
{
    g_mailOpenedHook = hook;
}

void CTaskbarNotifier::SetWebmailLinkOpener(void (*opener)(const wchar_t* link, int logCode))
{
    g_webmailLinkOpener = opener;
}

void CTaskbarNotifier::OpenLink(const CString& link, int code)
{
    // Links without "&md5sid=" open directly in the browser.
    if (link.Find(L"&md5sid=") < 0) {
        OpenInBrowser(link, code);
        return;
    }
    // The shell fetches the key off this thread; the page opens when it has
    // come, whether or not this notifier is still there.
    if (g_webmailLinkOpener != NULL)
        g_webmailLinkOpener(link, code);
    else
        OpenInBrowser(link, code);
}

void CTaskbarNotifier::RunClickAction()
{
    switch (m_clickKind) {
    case CLICK_OPEN_LINK: OpenLink(m_firstLink, LOG_CODE_NOTIFIER_OPEN_FAILED); break;
    case CLICK_OPEN_CHAT: {
        char* jid = m_firstLink.DupGbk();
        // The duplicated jid goes to the main window with the post; this function frees it only
        // when there is no main window, no message id, or the post fails.
        if (jid != NULL && (m_mainWindow == NULL || m_openChatMessage == 0 ||
                            !m_mainWindow->PostMessage(m_openChatMessage, 0, (LPARAM)jid)))
            free(jid);
        break;
    }
    case CLICK_MAIL_QUEUE: {
        // With no current item there is nothing to open, so the notifier slides out.
        if (m_currentItem == NULL) {
            StartSlideOut();
            break;
        }
        OpenLink(m_currentItem->link, LOG_CODE_NOTIFIER_OPEN_FAILED);
        // When the opened item had an earlier one, the shown position drops by one; at the head it
        // stays.
        if (m_currentNode->prev != NULL)
            m_index--;
        MessageItem* removed = m_currentItem;
        // The opened item leaves the queue and the head is found again from the node that
        // ListRemove hands back; a NULL node means the queue is empty, and the notifier slides
        // out.
        ListNode* keep = ListRemove(removed, m_currentNode);
        delete removed;
        m_queue = ListHead(keep);
        m_currentNode = NULL;
        m_currentItem = NULL;
        // The mail-opened hook runs after every opened queue item, whether or not any remain.
        if (g_mailOpenedHook != NULL)
            g_mailOpenedHook();
        if (keep == NULL) {
            StartSlideOut();
            break;
        }
        // The kept node is shown, and the pagers and title are refreshed for the shorter queue.
        ShowItem(keep);
        UpdatePagers();
        UpdateQueueTitle();
        break;
    }
    case CLICK_APPROVAL:
        // Opens m_secondLink, which AddMessage and ShowItem set from the item's link, then slides
        // out.
        OpenLink(m_secondLink, LOG_CODE_NOTIFIER_APPROVAL_OPEN_FAILED);
        StartSlideOut();
        break;
    case CLICK_SLIDE_OUT:
        StartSlideOut();
        break;
    default:
        break;
    }
}

CControlBase* CTaskbarNotifier::ButtonAt(CPoint point) const
{
    // Hidden or disabled buttons never take the pointer or a press; the first match in list order
    // wins.
    for (CControlBase* element : m_buttons)
        if (element->m_visible && !element->m_disabled && element->Contains(point.x, point.y))
            return element;
    return NULL;
}

void CTaskbarNotifier::InvalidateElement(CControlBase* element)
{
    // Only the element's own rectangle repaints, without erasing.
    if (element != NULL)
        InvalidateRect(&element->m_rect, FALSE);
}

void CTaskbarNotifier::OnMouseMove(UINT flags, CPoint point)
{
    (void)flags;
    m_mouse = point;
    // TrackMouseLeave is requested once per entry; OnMouseLeave clears the flag, so the next move
    // asks again.
    if (!m_tracking)
        m_tracking = TrackMouseLeave();
    CControlBase* over = ButtonAt(point);
    // Both the old and the new hover button repaint, so each redraws its state.
    if (over != m_hover) {
        InvalidateElement(m_hover);
        InvalidateElement(over);
        m_hover = over;
    }
    // Over the click rectangle, OnPaint draws the text in the underline font and the link colour.
    BOOL textHover = m_clickRect.PtInRect(point);
    if (textHover != m_textHover) {
        m_textHover = textHover;
        InvalidateRect(&m_textRect, FALSE);
    }
}

void CTaskbarNotifier::OnMouseLeave()
{
    m_tracking = FALSE;
    // (-1, -1) lies outside the client area, so elements draw with no pointer over them.
    m_mouse = CPoint(-1, -1);
    InvalidateElement(m_hover);
    m_hover = NULL;
    if (m_textHover) {
        m_textHover = FALSE;
        InvalidateRect(&m_textRect, FALSE);
    }
}

void CTaskbarNotifier::OnLButtonDown(UINT flags, CPoint point)
{
    (void)flags;
    CControlBase* element = ButtonAt(point);
    // Presses outside the buttons do nothing here; the text click is handled on release.
    if (element == NULL)
        return;
    m_pressed = element;
    // The rectangle at press time decides the click, so a release outside it cancels the press.
    m_pressedRect = element->m_rect;
    SetCapture();
    m_captured = TRUE;
    InvalidateElement(element);
}

void CTaskbarNotifier::OnLButtonUp(UINT flags, CPoint point)
{
    (void)flags;
    if (m_captured) {
        m_captured = FALSE;
        ::ReleaseCapture();
    }
    if (m_pressed != NULL) {
        CControlBase* element = m_pressed;
        m_pressed = NULL;
        InvalidateElement(element);
        // The button fires only if it is still visible and enabled; its id is sent as a message to
        // this window.
        if (element->m_visible && !element->m_disabled && m_pressedRect.PtInRect(point))
            SendMessage(element->m_id);
        // A button release never also runs the click action.
        return;
    }
    // Example: with no click rectangle, a release at (50, 40) falls inside the default area (10,
    // 35)-(160, 65) and runs the click action.
    CRect area = m_clickRect.IsRectEmpty() ? CRect(DEFAULT_CLICK_AREA) : m_clickRect;
    if (area.PtInRect(point))
        RunClickAction();
}

BOOL CTaskbarNotifier::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Erasing is skipped because OnPaint fills the whole client area itself.
    return TRUE;
}

// A rectangle with its corners cut by 3, 2 and 1 pixels on the first three
// rows from the top and from the bottom.
static HRGN MakeCutCornerRegion(int width, int height)
{
    // Example for a 10 by 10 window: rows 3 to 6 are full width; rows 0 and 9 cover x 3 to 6, rows
    // 1 and 8 x 2 to 7, rows 2 and 7 x 1 to 8.
    HRGN region = ::CreateRectRgn(0, 3, width, height - 3);
    for (int row = 0; row < 3; row++) {
        int cut = 3 - row;
        // Each temporary row region is deleted once combined; the returned region goes to
        // SetWindowRgn in OnPaint, which takes it over.
        HRGN top = ::CreateRectRgn(cut, row, width - cut, row + 1);
        HRGN bottom = ::CreateRectRgn(cut, height - 1 - row, width - cut, height - row);
        ::CombineRgn(region, region, top, RGN_OR);
        ::CombineRgn(region, region, bottom, RGN_OR);
        ::DeleteObject(top);
        ::DeleteObject(bottom);
    }
    return region;
}

// The 2-pixel border: the frame colour outside, white inside, both blended
// at 108 over the window, with the cut corners' edge pixels.
void CTaskbarNotifier::PaintFrame(HDC dc, const CRect& c)
{
    COLORREF frame = SkinBorderColor(m_background);
    const COLORREF white = RGB(255, 255, 255);
    int w = c.Width(), h = c.Height();
    // The outer frame ring runs along each edge and stops 3 pixels short of the corners; the white
    // ring sits one pixel inside it.
    BlendSolid(dc, CRect(3, 0, w - 3, 1), frame, FRAME_ALPHA);
    BlendSolid(dc, CRect(3, h - 1, w - 3, h), frame, FRAME_ALPHA);
    BlendSolid(dc, CRect(0, 3, 1, h - 3), frame, FRAME_ALPHA);
    BlendSolid(dc, CRect(w - 1, 3, w, h - 3), frame, FRAME_ALPHA);
    BlendSolid(dc, CRect(3, 1, w - 3, 2), white, FRAME_ALPHA);
    BlendSolid(dc, CRect(3, h - 2, w - 3, h - 1), white, FRAME_ALPHA);
    BlendSolid(dc, CRect(1, 3, 2, h - 3), white, FRAME_ALPHA);
    BlendSolid(dc, CRect(w - 2, 3, w - 1, h - 3), white, FRAME_ALPHA);
    // Each of the three offsets is mirrored into all four corners, which fills 12 single pixels
    // along the cut corners.
    static const POINT corner[3] = {{2, 1}, {1, 1}, {1, 2}};
    for (const POINT& p : corner) {
        int xs[2] = {p.x, w - 1 - p.x};
        int ys[2] = {p.y, h - 1 - p.y};
        for (int x : xs)
            for (int y : ys)
                BlendSolid(dc, CRect(x, y, x + 1, y + 1), frame, FRAME_ALPHA);
    }
}

void CTaskbarNotifier::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // The cut-corner region is rebuilt only when the client size changes, not on every paint.
    if (m_regionSize != client.Size()) {
        m_regionSize = client.Size();
        SetWindowRgn(MakeCutCornerRegion(client.Width(), client.Height()), FALSE);
    }
    // Every element is resolved against the current client size before it is drawn.
    for (CControlBase* element : m_areas)
        element->Resolve(client.Width(), client.Height());
    for (CControlBase* element : m_buttons)
        element->Resolve(client.Width(), client.Height());
    const RECT& update = paint.m_ps.rcPaint;
    CSkinMemDC memory(&paint, client);
    // All drawing below goes to the memory DC's handle, not to the paint DC.
    HDC dc = memory.m_hDC;
    HBRUSH brush = ::CreateSolidBrush(m_background);
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
    for (CControlBase* element : m_areas)
        element->Draw(dc, m_mouse.x, m_mouse.y, update.left, update.top, update.right, update.bottom, FALSE);
    for (CControlBase* element : m_buttons)
        if (element->m_visible && !element->m_disabled &&
            element->MeetsUpdate(update.left, update.top, update.right, update.bottom))
            element->Draw(dc, m_mouse.x, m_mouse.y, update.left, update.top, update.right, update.bottom,
                          element == m_pressed);
    PaintFrame(dc, client);

    ::SetBkMode(dc, TRANSPARENT);
    // Falls back to the stock GUI font when the title font was not created.
    HGDIOBJ oldFont = ::SelectObject(dc, m_titleFont.m_hObject != NULL ? m_titleFont.m_hObject
                                                                      : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, TITLE_COLOUR);
    RECT title = TITLE_TEXT_RECT;
    ::DrawTextW(dc, m_title, m_title.GetLength(), &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);

    CFont& font = m_textHover ? m_underlineFont : m_textFont;
    // Without a created font, the font selected before stays.
    if (font.m_hObject != NULL)
        ::SelectObject(dc, font.m_hObject);
    ::SetTextColor(dc, m_textHover ? m_linkColour : m_textColour);
    const UINT format = DT_CENTER | DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX;
    CRect measured = m_textRect;
    ::DrawTextW(dc, m_text, m_text.GetLength(), &measured, format | DT_CALCRECT);
    CRect text = m_textRect;
    // Text shorter than the rectangle is centred vertically. Example: a 60-pixel rectangle and 20
    // pixels of text move the top down by 20.
    if (measured.Height() < text.Height())
        text.top += (text.Height() - measured.Height()) / 2;
    ::DrawTextW(dc, m_text, m_text.GetLength(), &text, format);
    ::SelectObject(dc, oldFont);
}

void CTaskbarNotifier::OnDestroy()
{
    // All three timers are stopped before the window goes.
    KillTimer(1);
    KillTimer(2);
    KillTimer(3);
    Default();
}

void CTaskbarNotifier::PostNcDestroy()
{
    // The object deletes itself once its window is gone, so it must be made with new and never
    // used after destruction.
    delete this;
}
