// The main window (see main_dlg.h).
#include "shell/main_dlg.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/pending_messages.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "res/resource.h"
#include "shell/app_tray.h"
#include "shell/command_line_text.h"
#include "shell/connection_ui.h"
#include "shell/notices_list.h"
#include "shell/contact_dialogs.h"
#include "shell/shell_messages.h"
#include "shell/skin_file.h"
#include "uikit/skin_frame.h"

// The mutex OpenChat holds while it opens a chat window (made at start-up).
HANDLE g_openChatMutex = NULL;

const MainAnchor kMainAnchors[] = {
    {IDC_MAIN_STATUS_TEXT, {110, 53, -18, 74}},
    {IDC_MAIN_SEARCH, {-32, 101, -4, 120}},
    {IDC_MAIN_SEARCH_TEXT, {4, 101, -34, 119}},
    {IDC_MAIN_TABS, {1, 126, 37, 126 + 42 * MAIN_TAB_COUNT}},
    {IDC_MAIN_CONTACTS, {37, 126, -1, -97}},
    {IDC_MAIN_GROUPS, {37, 126, -1, -97}},
    {IDC_MAIN_MAIL, {37, 126, -1, -97}},
    {IDC_MAIN_SPLITTER, {1, -97, -1, -89}},
    {IDC_MAIN_BULLETIN, {1, -66, -1, -10}},
};
const int kMainAnchorCount = (int)(sizeof(kMainAnchors) / sizeof(kMainAnchors[0]));

// Tool buttons: id, place, picture, text.
struct MainToolButton {
    int id;
    RECT place;
    const wchar_t* picture;
    const wchar_t* text;
};
static const MainToolButton kToolButtons[5] = {
    {IDC_MAIN_HISTORY, {8, 77, 32, 97}, L"MainSkin\\CRecordBtn.png", L""},
    {IDC_MAIN_MAILBOX, {32, 77, 74, 97}, L"MainSkin\\MailBtn.png", L"()"},
    {IDC_MAIN_NOTICES, {74, 77, 98, 97}, L"MainSkin\\GDisplayMessageBtn.png", L""},
    {IDC_MAIN_ADD_FRIEND, {98, 77, 122, 97}, L"MainSkin\\FindBtn.png", L""},
    {IDC_MAIN_HELP, {122, 77, 146, 97}, L"MainSkin\\HelpBtn.png", L""},
};

static const wchar_t* const kTabTexts[MAIN_TAB_COUNT] = {L"我的好友", L"讨论组", L"邮件"};
static const wchar_t* const kTabIcons[MAIN_TAB_COUNT] = {L"MainSkin\\man.ico", L"MainSkin\\dGroupsTab.ico",
                                                          L"MainSkin\\SendeMail.ico"};
static const struct {
    const wchar_t* id;
    const wchar_t* text;
} kElementTips[] = {
    {L"12600", L"消息管理器"}, {L"12610", L"打开我的邮箱"}, {L"19600", L"消息提示"}, {L"29016", L"添加好友"},
    {L"12601", L"帮助"},       {L"14600", L"在线状态菜单"}, {L"29011", L"搜索"},     {L"5024", L"上一条"},
    {L"5025", L"下一条"},      {L"5026", L"公告列表"},     {L"5027", L"阅读公告"},   {L"5028", L"公告原文"},
    {L"11700", L"最大化"},     {L"32909", L"最大化"},       {L"11800", L"最小化"},   {L"32908", L"关闭"},
};

static const COLORREF kSkinColour = RGB(0x37, 0x8F, 0xC1);
static const COLORREF kTreeBackground = RGB(240, 246, 248);

int MainTrayIconFor(int blinkCount, bool messagesWaiting, int ownStatus)
{
    if (messagesWaiting)
        return blinkCount % 2 != 0 ? IDI_TRAY_MESSAGE : IDI_TRAY_ONLINE;
    switch (ownStatus) {
    case ACCOUNT_STATUS_OFFLINE:
        return IDI_TRAY_OFFLINE;
    case ACCOUNT_STATUS_INVISIBLE:
        return IDI_TRAY_INVISIBLE;
    case ACCOUNT_STATUS_BUSY:
        return IDI_TRAY_BUSY;
    case ACCOUNT_STATUS_AWAY:
        return IDI_TRAY_AWAY;
    default:
        return IDI_TRAY_ONLINE;
    }
}

CMAINDlg::CMAINDlg()
    : CShellDialog(L"Vantri", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
                   177, 400)
{
}

BEGIN_MESSAGE_MAP(CMAINDlg, CShellDialog)
    ON_MESSAGE(WM_COPYDATA, OnCopyDataMessage)
    ON_MESSAGE(WM_IM_RUNCOMMANDLINE_ID, OnRunCommandLine)
    ON_MESSAGE(WM_IM_TRAYNOTIFY, OnTrayNotify)
    ON_MESSAGE(WM_SHELL_SHOW_OFFLINE, OnShowOffline)
    ON_MESSAGE(WM_SHELL_APPLY_STATUS, OnApplyStatus)
    ON_MESSAGE(SKINTAB_SELECT_MSG, OnTabSelected)
    ON_MAIN_BULLETIN_PANE(m_bulletinPane)
    ON_BN_CLICKED(IDC_MAIN_STATUS, OnStatusButton)
    ON_BN_CLICKED(IDC_MAIN_SEARCH, OnSearch)
    ON_MESSAGE(WM_IM_SEARCHOPEN, OnSearchOpen)
    ON_BN_CLICKED(IDC_MAIN_HISTORY, OnHistoryButton)
    ON_BN_CLICKED(IDC_MAIN_MAILBOX, OnMailboxButton)
    ON_BN_CLICKED(IDC_MAIN_NOTICES, OnNoticesButton)
    ON_BN_CLICKED(IDC_MAIN_ADD_FRIEND, OnAddFriendButton)
    ON_BN_CLICKED(IDC_MAIN_HELP, OnHelpButton)
    ON_COMMAND(ID_MAIN_SETTINGS, OnSystemSettings)
    ON_COMMAND(ID_MAIN_EXIT, OnExit)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CMAINDlg::OnInitDialog()
{
    CShellDialog::OnInitDialog();
    m_font.CreatePointFont(90, L"宋体");
    SetWindowIcons();
    SetWindowText(L"Vantri");
    MoveWindow(29, 29, 265, 600);

    // The own name: the own contact's name, else the account.
    Account* account = g_clientContext->account;
    const char* bare = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    RosterContact* own = bare != NULL ? RosterFindByJid(bare) : NULL;
    m_ownName = CString::FromGbk(own != NULL && own->name != NULL ? own->name : (bare != NULL ? bare : ""));

    // The own avatar, the status button, the status text, the tool buttons.
    m_avatar.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(9, 34, 49, 74), this, IDC_MAIN_AVATAR);
    m_statusButton.Create(L"[在线]", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(60, 53, 110, 74), this, IDC_MAIN_STATUS);
    m_statusText.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(110, 53, 200, 74), this, IDC_MAIN_STATUS_TEXT);
    for (int i = 0; i < 5; i++) {
        const MainToolButton& b = kToolButtons[i];
        m_toolButtons[i].Create(b.text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(b.place), this, b.id);
        SkinPathText picture(b.picture);
        m_toolButtons[i].SetImages(picture, picture, picture, picture);
        m_toolButtons[i].SetFont(&m_font);
    }
    m_searchText.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(4, 101, 200, 119), this, IDC_MAIN_SEARCH_TEXT);
    m_searchButton.Create(L"搜索", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(200, 101, 228, 120), this, IDC_MAIN_SEARCH);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_statusButton, &m_statusText, &m_searchText, &m_searchButton})
        control->SetFont(&m_font);

    // Tab strip: one 38 x 38 item every 42 px.
    m_tabs.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(1, 126, 37, 126 + 42 * MAIN_TAB_COUNT), this,
                  IDC_MAIN_TABS);
    m_tabs.m_owner = m_hWnd;
    m_tabs.SetItemCount(MAIN_TAB_COUNT);
    for (int i = 0; i < MAIN_TAB_COUNT; i++) {
        m_tabs.m_itemRects[i] = CRect(0, 42 * i, 38, 42 * i + 38);
        SkinPathText icon(kTabIcons[i]);
        m_tabs.SetItemIcon(i, icon);
        m_tabs.SetItemTipText(i, kTabTexts[i]);
        CString index;
        index.Format(L"%d", i);
        m_tabTips.SetAt(index, kTabTexts[i]);
    }

    // The three tree places (their trees fill them), the splitter and the
    // bulletin pane's place.
    static const int kTreeIds[3] = {IDC_MAIN_CONTACTS, IDC_MAIN_GROUPS, IDC_MAIN_MAIL};
    for (int i = 0; i < 3; i++)
        m_trees[i].Create(L"", WS_CHILD | (i == 0 ? WS_VISIBLE : 0), CRect(45, 154, 244, 508), this, kTreeIds[i]);
    m_splitter.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(1, 503, 264, 511), this, IDC_MAIN_SPLITTER);
    CRect client;
    GetClientRect(&client);
    m_bulletinPane.Create(this, client.Width(), client.Height());

    for (const auto& tip : kElementTips)
        m_elementTips.SetAt(tip.id, tip.text);

    CenterWindow();
    SetTimer(MAIN_TIMER_AVATARS, 200);
    SetTimer(MAIN_TIMER_TRAY, 500);
    SetWindowText(L"Vantri");
    PlaceAnchored();

    // The tray now reports here; the engine's records flow in from now on.
    g_trayOwnerWindow = m_hWnd;
    TraySetTarget(m_hWnd);
    TraySetIconResource(MainTrayIconFor(0, false, account->status));
    g_mainWindowHandle = m_hWnd;
    g_clientContext->mainWindow = this;
    g_clientContext->uiReady = true;
    PostMessage(WM_IM_RUNCOMMANDLINE_ID);
    return TRUE;
}

void CMAINDlg::OnClose()
{
    EndDialog(IDOK);
}

void CMAINDlg::OnDestroy()
{
    KillTimer(MAIN_TIMER_AVATARS);
    KillTimer(MAIN_TIMER_TRAY);
    if (g_trayOwnerWindow == m_hWnd)
        g_trayOwnerWindow = NULL;
    Default();
}

BOOL CMAINDlg::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMAINDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kSkinColour);
    // The background bands: lighter behind the header, a light body.
    dc.FillSolidRect(1, 26, client.Width() - 2, 73, RGB(0x9B, 0xC7, 0xE0));
    dc.FillSolidRect(1, 99, client.Width() - 2, client.Height() - 100, RGB(0xD7, 0xE9, 0xF3));
    CRect strip = SkinResolveRect(CRect(1, 126, 37, -98), client.Width(), client.Height());
    dc.FillSolidRect(&strip, RGB(0xB4, 0xD5, 0xE8));
    CRect trees = SkinResolveRect(CRect(37, 126, -1, -97), client.Width(), client.Height());
    dc.FillSolidRect(&trees, kTreeBackground);
    dc.SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = ::SelectObject(dc.m_hDC, m_font.m_hObject);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect title(8, 6, client.Width() - 8, 22);
    dc.DrawText(CString(L"Vantri"), &title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // Element 37, the own name: white on a dark skin, dark blue on a light one.
    COLORREF nameColour = SkinColorMean(kSkinColour) < 130 ? RGB(255, 255, 255) : RGB(0, 28, 123);
    dc.SetTextColor(nameColour);
    CRect name = SkinResolveRect(CRect(63, 34, -15, 52), client.Width(), client.Height());
    dc.DrawText(m_ownName, &name, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Element 36 over the bulletin pane.
    dc.SetTextColor(RGB(7, 73, 119));
    CRect notice = SkinResolveRect(CRect(15, -85, 70, -70), client.Width(), client.Height());
    dc.DrawText(CString(L"最新公告"), &notice, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc.m_hDC, oldFont);
    // The search box's frame (element 51).
    CRect frame = SkinResolveRect(CRect(2, 99, -3, 121), client.Width(), client.Height());
    HBRUSH border = ::CreateSolidBrush(RGB(123, 158, 189));
    ::FrameRect(dc.m_hDC, &frame, border);
    ::DeleteObject(border);
}

void CMAINDlg::PlaceAnchored()
{
    if (m_hWnd == NULL)
        return;
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < kMainAnchorCount; i++) {
        HWND child = ::GetDlgItem(m_hWnd, kMainAnchors[i].id);
        if (child == NULL)
            continue;
        CRect place = SkinResolveRect(kMainAnchors[i].place, client.Width(), client.Height());
        ::MoveWindow(child, place.left, place.top, place.Width(), place.Height(), TRUE);
    }
    Invalidate();
}

void CMAINDlg::OnSize(UINT, int, int)
{
    PlaceAnchored();
}

void CMAINDlg::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = 250;
    info->ptMinTrackSize.y = 500;
}

LRESULT CMAINDlg::OnTabSelected(WPARAM, LPARAM lParam)
{
    ShowTab((int)lParam + 1);
    return 0;
}

void CMAINDlg::ShowTab(int tab)
{
    m_currentTab = tab;
    for (int i = 0; i < 3; i++)
        m_trees[i].ShowWindow(i == tab - 1 ? SW_SHOW : SW_HIDE);
}

void CMAINDlg::OnTimer(UINT_PTR id)
{
    if (id == MAIN_TIMER_TRAY) {
        m_blinkCount++;
        bool waiting = PendingMessageTotal() > 0;
        TraySetIconResource(MainTrayIconFor(m_blinkCount, waiting, g_clientContext->account->status));
    } else if (id == MAIN_TIMER_AVATARS) {
        if (++m_avatarTicks >= 30) {
            m_avatarTicks = 0;
            KillTimer(MAIN_TIMER_AVATARS);
        }
    }
    Default();
}

LRESULT CMAINDlg::OnCopyDataMessage(WPARAM, LPARAM lParam)
{
    char* text = CopyDataCommandText((const COPYDATASTRUCT*)lParam);
    if (text == NULL)
        return FALSE;
    RunCommandLineText(text);
    free(text);
    return TRUE;
}

LRESULT CMAINDlg::OnRunCommandLine(WPARAM, LPARAM)
{
    CWinApp* app = AfxGetApp();
    char* text = WideToAnsiText(app != NULL && app->m_lpCmdLine != NULL ? app->m_lpCmdLine : L"");
    if (text == NULL)
        return 0;
    RunCommandLineText(text);
    free(text);
    return 0;
}

CChat* CMAINDlg::OpenChat(const char* jid, CMAINDlg*, const char* groupPath, const char* name, BOOL isRoom,
                          RoomRecord*, BOOL show)
{
    if (SysLockMutex(-1, g_openChatMutex) != 0) {
        SetError(ERR_TIMEOUT, NULL);
        return NULL;
    }
    CChat* chat = FindChatWindow(jid);
    // The chat window itself is not part of this program yet.
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), 3960, "open chat %s (%s, %s, room %d, show %d)%s",
             jid != NULL ? jid : "", name != NULL ? name : "", groupPath != NULL ? groupPath : "", isRoom ? 1 : 0,
             show ? 1 : 0, chat != NULL ? " again" : "");
    if (g_openChatMutex != NULL)
        ReleaseMutex(g_openChatMutex);
    return chat;
}

void CMAINDlg::SetStatusCaption(const wchar_t* name)
{
    CString caption;
    caption.Format(L"[%s]", name);
    m_statusButton.SetWindowText(caption);
    m_statusButton.Invalidate();
}

LRESULT CMAINDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == WM_LBUTTONDBLCLK) {
        SetForegroundWindow();
        ShowWindow(IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    } else if (lParam == WM_RBUTTONUP) {
        SetForegroundWindow();
        HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MENU_STATUS));
        if (menu != NULL) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, NULL);
            ::DestroyMenu(menu);
        }
    }
    return 0;
}

LRESULT CMAINDlg::OnShowOffline(WPARAM, LPARAM)
{
    SetStatusCaption(L"离线");
    return 0;
}

LRESULT CMAINDlg::OnApplyStatus(WPARAM, LPARAM)
{
    // The presence states and their stanzas come with the status menu.
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), 3961, "apply requested status %d",
             (int)g_clientContext->requestedStatus);
    SetStatusCaption(L"在线");
    return 0;
}

void CMAINDlg::LogLaterDialog(const char* what)
{
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), 3962, "main window: %s asked for", what);
}

void CMAINDlg::OnStatusButton()
{
    CRect place;
    m_statusButton.GetWindowRect(&place);
    HMENU menu = ::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MENU_STATUS));
    if (menu == NULL)
        return;
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, place.left, place.bottom, 0, m_hWnd, NULL);
    ::DestroyMenu(menu);
}

void CMAINDlg::OnSearch()
{
    CString text = m_searchText.GetWindowText();
    text.Trim();
    if (text.IsEmpty())
        return;
    m_search.ShowFor(this, text);
}

void CMAINDlg::OnHistoryButton() { LogLaterDialog("history viewer"); }
void CMAINDlg::OnMailboxButton() { LogLaterDialog("mailbox"); }
void CMAINDlg::OnNoticesButton() { OpenNoticesList(this); }
void CMAINDlg::OnAddFriendButton()
{
    if (DepartmentStore.root == NULL || !DepartmentStore.loaded) {
        ::MessageBoxW(m_hWnd, L"部门结构尚未完全载入，请稍后再添加好友", L"Vantri", MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowAddFriendDialog(this);
}
void CMAINDlg::OnHelpButton() { LogLaterDialog("help"); }
void CMAINDlg::OnSystemSettings() { LogLaterDialog("system settings"); }

void CMAINDlg::OnExit()
{
    g_clientContext->offlineByChoice = true;
    XMPPConnectionClose(&g_clientContext->xmpp.connection);
    EndDialog(IDOK);
}
