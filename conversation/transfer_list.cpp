// The list of transfer panels (CCSendFile, transfer_panels.h): keys, places
// and the content height of the panels, under the list's own mutex. Removed
// panels are hidden and kept until the list goes, so a button handler that
// removed its own panel still runs on a live object.
#include "conversation/transfer_panels.h"

#include "foundation/foundation.h"
#include "foundation/mutex_guard.h"

BEGIN_MESSAGE_MAP(CCSendFile, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CCSendFile::CCSendFile()
{
    m_mutex = SysCreateMutex(); // NULL records ERR_CREATE_MUTEX
}

// Live panels and their entries go first, then the hidden panels RemoveItem kept; the window is
// destroyed before the mutex is closed.
CCSendFile::~CCSendFile()
{
    while (!m_entries.IsEmpty()) {
        TransferPanelEntry* entry = (TransferPanelEntry*)m_entries.RemoveHead();
        delete entry->panel;
        delete entry;
    }
    while (!m_removedPanels.IsEmpty())
        delete (CChildWindow*)m_removedPanels.RemoveHead();
    if (m_hWnd != NULL)
        DestroyWindow();
    if (m_mutex != NULL)
        CloseHandle(m_mutex);
}

BOOL CCSendFile::OnInitDialog()
{
    // Created without WS_VISIBLE; the bar the user sees is the host's.
    m_scrollBar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, TRANSFER_BAR_WIDTH, 10), this, TRANSFER_BAR_ID);
    return TRUE;
}

int CCSendFile::Count()
{
    SysMutexGuard lock(-1, m_mutex);
    // Without the lock Count answers 0.
    return lock.held() ? (int)m_entries.GetCount() : 0;
}

TransferPanelEntry* CCSendFile::FindEntry(int key, POSITION* where)
{
    // Takes no lock: every caller holds m_mutex. where receives the entry's position for RemoveAt.
    for (POSITION pos = m_entries.GetHeadPosition(); pos != NULL;) {
        POSITION here = pos;
        TransferPanelEntry* entry = (TransferPanelEntry*)m_entries.GetNext(pos);
        if (entry->key == key) {
            if (where != NULL)
                *where = here;
            return entry;
        }
    }
    return NULL;
}

CChildWindow* CCSendFile::FindPanel(int key)
{
    SysMutexGuard lock(-1, m_mutex);
    TransferPanelEntry* entry = lock.held() ? FindEntry(key, NULL) : NULL;
    return entry != NULL ? entry->panel : NULL;
}

void CCSendFile::PlacePanels()
{
    int index = 0;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != NULL; index++) {
        TransferPanelEntry* entry = (TransferPanelEntry*)m_entries.GetNext(pos);
        // Panels stack by index, not by key, shifted up by the scroll: the third panel (index 2)
        // with scroll 30 sits at 2 * TRANSFER_PANEL_HEIGHT + TRANSFER_LIST_TOP - 30.
        int y = index * TRANSFER_PANEL_HEIGHT + TRANSFER_LIST_TOP - m_scrollPosition;
        CRect now;
        entry->panel->GetWindowRect(&now);
        ScreenToClient(&now);
        // Only panels out of place are moved, so the call from every OnPaint moves nothing once
        // the layout holds.
        if (now.left != TRANSFER_PANEL_X || now.top != y)
            entry->panel->SetWindowPos((HWND)NULL, TRANSFER_PANEL_X, y, 0, 0,
                                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CCSendFile::TellHost(UINT message, WPARAM wParam)
{
    // SendMessage runs the host's handler at once; AddItem and RemoveItem call this only after
    // their lock's scope ends, and the host's Layout goes on to SetScrollPosition, which takes the
    // mutex.
    if (m_host != NULL && m_host->m_hWnd != NULL)
        m_host->SendMessage(message, wParam, 0);
}

int CCSendFile::AddItem(const char* transferId, int kind, const CString& fileName, int size)
{
    // An empty file gets its panel too: without one its offer could be
    // neither received nor refused.
    if (size < 0)
        return -1;
    int key = -1;
    int height = 0;
    {
        SysMutexGuard lock(-1, m_mutex);
        // No panel can be made before the list window exists.
        if (!lock.held() || m_hWnd == NULL)
            return -1;
        // Keys follow the tail: 1 for an empty list, else the last key plus 1, so keys rise in
        // list order; a removed tail's key can come back (1, 2, 3, remove 3, the next is 3).
        key = m_entries.IsEmpty() ? 1 : ((TransferPanelEntry*)m_entries.GetTail())->key + 1;
        CChildWindow* panel = new CChildWindow(transferId);
        if (!panel->Create(this)) {
            delete panel;
            return -1;
        }
        panel->Init(kind, fileName, key, size);
        TransferPanelEntry* entry = new TransferPanelEntry{panel, (BYTE)kind, fileName, size, key};
        m_entries.AddTail(entry);
        PlacePanels();
        // Three panels give 3 * TRANSFER_PANEL_HEIGHT + TRANSFER_LIST_TOP.
        m_contentHeight = (int)m_entries.GetCount() * TRANSFER_PANEL_HEIGHT + TRANSFER_LIST_TOP;
        height = m_contentHeight;
    }
    TellHost(WM_TRANSFER_CONTENT_HEIGHT, height);
    return key;
}

void CCSendFile::RemoveItem(int key)
{
    bool emptied = false;
    int height = 0;
    {
        SysMutexGuard lock(-1, m_mutex);
        POSITION where = NULL;
        TransferPanelEntry* entry = lock.held() ? FindEntry(key, &where) : NULL;
        if (entry == NULL)
            return;
        m_entries.RemoveAt(where);
        // m_removed stops the panel's speed timer; the panel object lives on in m_removedPanels
        // until the destructor, while its entry record is freed here.
        entry->panel->m_removed = 1;
        entry->panel->ShowWindow(SW_HIDE);
        m_removedPanels.AddTail(entry->panel);
        delete entry;
        emptied = m_entries.IsEmpty();
        PlacePanels();
        // Taking off one panel keeps the height equal to what AddItem's formula gives for the
        // count left.
        m_contentHeight -= TRANSFER_PANEL_HEIGHT;
        height = m_contentHeight;
    }
    TellHost(WM_TRANSFER_CONTENT_HEIGHT, height);
    if (emptied)
        TellHost(WM_TRANSFER_LIST_EMPTY, 0);
}

int CCSendFile::SetProgress(int key, long long bytes)
{
    // Answers 1 only for a cancelled panel, so the caller can stop sending progress; 0 for no
    // bytes, an unknown key or a lock not held.
    if (bytes <= 0)
        return 0;
    SysMutexGuard lock(-1, m_mutex);
    TransferPanelEntry* entry = lock.held() ? FindEntry(key, NULL) : NULL;
    if (entry == NULL)
        return 0;
    if (entry->panel->m_cancelled)
        return 1;
    entry->panel->SetProgress(bytes);
    return 0;
}

void CCSendFile::HideAcceptButtons(int key)
{
    SysMutexGuard lock(-1, m_mutex);
    TransferPanelEntry* entry = lock.held() ? FindEntry(key, NULL) : NULL;
    if (entry != NULL)
        entry->panel->HideAcceptButtons();
}

void CCSendFile::CancelAll()
{
    SysMutexGuard lock(-1, m_mutex);
    if (!lock.held())
        return;
    for (POSITION pos = m_entries.GetHeadPosition(); pos != NULL;)
        ((TransferPanelEntry*)m_entries.GetNext(pos))->panel->Cancel();
}

void CCSendFile::SetScrollPosition(int position)
{
    SysMutexGuard lock(-1, m_mutex);
    if (!lock.held())
        return;
    m_scrollPosition = position;
    PlacePanels();
}

BOOL CCSendFile::OnEraseBkgnd(CDC* dc)
{
    (void)dc;
    // Nothing to erase: OnPaint fills the whole client white.
    return TRUE;
}

void CCSendFile::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    paint.FillSolidRect(&client, RGB(255, 255, 255));
    SysMutexGuard lock(-1, m_mutex);
    if (lock.held())
        PlacePanels();
}

BOOL CCSendFile::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    (void)flags;
    (void)point;
    // Only the direction is passed: 1 for a turn away from the user (delta above 0), else 0; the
    // host moves one TRANSFER_SCROLL_STEP either way.
    TellHost(WM_TRANSFER_WHEEL, delta > 0 ? 1 : 0);
    return TRUE;
}
