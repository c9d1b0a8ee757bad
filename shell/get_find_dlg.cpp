// CGetFind: the add-friend result dialog.
#include "shell/get_find_dlg.h"

#include <stdlib.h>

#include "classlib/text_font.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "foundation/threads.h"
#include "shell/contact_dialogs.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"

// The open result dialog and its window, read by the receive thread.
static SysOnceLock g_openLock = SYS_ONCE_LOCK_INIT;
// Tracks the single open add-friend result dialog (g_open) and its window (g_openWindow) under one
// lock, so the receive thread can decide whether a user list may still be posted. The constructor
// registers the object without a window, OnInitDialog adds the window, OnDestroy unregisters and
// frees lists still queued, and the destructor clears the entries only if they still name this
// object. A posted WM_GET_FIND_USERS list becomes rows whose item data is a heap copy of the jid.
// The add button joins the ticked jids and sends them with XMPPSetUserRoster.
static CGetFind* g_open = NULL;
static HWND g_openWindow = NULL;

// Both values change under the lock, so a reader never sees one dialog paired with another
// dialog's window.
static void SetOpen(CGetFind* dialog, HWND window)
{
    SysOnceLockEnter(&g_openLock);
    g_open = dialog;
    g_openWindow = window;
    SysOnceLockLeave(&g_openLock);
}

BEGIN_MESSAGE_MAP(CGetFind, CContactDialog)
    ON_MESSAGE(GET_FIND_ID_ADD, OnAddChecked)
    ON_MESSAGE(WM_GET_FIND_USERS, OnUsers)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGetFind::CGetFind(CWnd* owner) : CContactDialog(IDD_GET_FIND, owner)
{
    // Current returns the dialog from construction on. UserListCallback still refuses to post
    // until OnInitDialog supplies the window.
    SetOpen(this, NULL);
}

CGetFind::~CGetFind()
{
    SysOnceLockEnter(&g_openLock);
    // The entries are cleared only when they still name this object, so a newer dialog's
    // registration survives this one's destruction.
    if (g_open == this) {
        g_open = NULL;
        g_openWindow = NULL;
    }
    SysOnceLockLeave(&g_openLock);
}

CGetFind* CGetFind::Current()
{
    SysOnceLockEnter(&g_openLock);
    CGetFind* open = g_open;
    SysOnceLockLeave(&g_openLock);
    return open;
}

int CGetFind::UserListCallback(void* dialog, void* users)
{
    BOOL posted = FALSE;
    SysOnceLockEnter(&g_openLock);
    // The post happens under the same lock that OnDestroy takes to unregister. A list is therefore
    // either refused here and freed, or queued before unregistering and freed by OnDestroy's
    // drain.
    if (dialog != NULL && dialog == g_open && g_openWindow != NULL)
        posted = ::PostMessageW(g_openWindow, WM_GET_FIND_USERS, 0, (LPARAM)users);
    SysOnceLockLeave(&g_openLock);
    // The callee owns users, so a stale dialog or a failed PostMessageW frees the list here.
    if (!posted)
        ListFree((ListNode*)users, RosterFreeContact);
    return 0;
}

BOOL CGetFind::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The window is registered only now, once posted messages have a target.
    SetOpen(this, m_hWnd);
    SetWindowPos((HWND)NULL, 0, 0, 407, 347, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    m_skin.Attach(this, FALSE, TRUE, TRUE);
    SetTitleText(L"用户列表");

    m_list.SubclassDlgItem(IDC_GET_FIND_LIST, this);
    m_list.MoveWindow(18, 40, 371, 257);
    m_list.SetBkColor(RGB(255, 255, 255));
    m_list.SetTextBkColor(RGB(255, 255, 255));
    m_list.SetTextColor(RGB(0, 0, 0));
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    m_listFont.CreateFont(17, 0, 0, 0, FW_NORMAL, FALSE, FALSE, 0, ChineseTextCharset(DEFAULT_CHARSET), OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    m_list.SetFont(&m_listFont);
    m_list.InsertColumn(0, L"", LVCFMT_CENTER, 28);
    m_list.InsertColumn(1, L"用户名", LVCFMT_LEFT, 130);
    m_list.InsertColumn(2, L"账号", LVCFMT_LEFT, 213);
    m_list.SetRedraw(TRUE);
    AddListDialogSkin(&m_list, IDC_GET_FIND_LIST, GET_FIND_ID_ADD, L"添 加", L"29015", L"添加");
    SetContactDialogIcon(this);
    return TRUE;
}

void CGetFind::SetTitleText(LPCWSTR text)
{
    m_title = text;
    SetWindowText(text);
    m_skin.SetTitle(text);
    Invalidate();
}

void CGetFind::DeleteRows()
{
    for (int row = 0; row < m_list.GetItemCount(); row++) {
        // Each row owns a jid copy made by StrDup in OnUsers. Item data is zeroed after freeing so
        // a later pass does not free it again.
        free((char*)m_list.GetItemData(row));
        m_list.SetItemData(row, 0);
    }
    m_list.DeleteAllItems();
}

void CGetFind::BeginQuery()
{
    DeleteRows();
    SetTitleText(L"用户列表(正在查询...)");
}

// Rows from the answer are inserted without clearing existing ones first; BeginQuery is what
// clears them. Entries with no jid and failed inserts are skipped without advancing row. The list
// is freed here in every case.
LRESULT CGetFind::OnUsers(WPARAM, LPARAM lParam)
{
    ListNode* users = (ListNode*)lParam;
    int row = 0;
    for (ListNode* node = users; node != NULL; node = node->next) {
        RosterContact* contact = (RosterContact*)node->value;
        if (contact == NULL || contact->jid == NULL)
            continue;
        int index = m_list.InsertItem(row, L"");
        if (index < 0)
            continue;
        m_list.SetItemText(index, 1, CString::FromGbk(contact->name));
        m_list.SetItemText(index, 2, CString::FromGbk(contact->jid));
        m_list.SetItemData(index, (DWORD_PTR)StrDup(contact->jid));
        row++;
    }
    ListFree(users, RosterFreeContact);
    SetTitleText(L"用户列表");
    m_list.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    return 0;
}

char* CGetFind::CheckedJids() const
{
    char* joined = NULL;
    int count = m_list.GetItemCount();
    // The separator goes in before every jid after the first. For example, rows a, b and c with a
    // and c ticked give "a;c".
    for (int row = 0; row < count; row++) {
        if (!ListView_GetCheckState(m_list.m_hWnd, row))
            continue;
        const char* jid = (const char*)m_list.GetItemData(row);
        if (jid == NULL)
            continue;
        if (joined != NULL)
            joined = StrAppend(joined, ";");
        joined = joined == NULL ? StrDup(jid) : StrAppend(joined, jid);
    }
    return joined;
}

LRESULT CGetFind::OnAddChecked(WPARAM, LPARAM)
{
    char* jids = CheckedJids();
    // With nothing ticked, nothing is sent, but the dialog still closes.
    if (jids != NULL)
        XMPPSetUserRoster(jids);
    free(jids);
    CloseSkinnedDialog(this, m_skin);
    return 0;
}

void CGetFind::OnDestroy()
{
    // No answer reaches the window from now on; those already queued are freed.
    SetOpen(NULL, NULL);
    MSG pending;
    while (::PeekMessageW(&pending, m_hWnd, WM_GET_FIND_USERS, WM_GET_FIND_USERS, PM_REMOVE))
        ListFree((ListNode*)pending.lParam, RosterFreeContact);
    DeleteRows();
    Default();
}
