// The main window (see main_dlg.h): structure, layout, tabs, tray, commands.
#include "shell/main_dlg.h"
#include "shell/set_avatar.h"

#include <stdlib.h>

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/own_status.h"
#include "engine/pending_messages.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "shell/app_tray.h"
#include "shell/chat_directory.h"
#include "shell/main_chat_hooks.h"
#include "shell/command_line_text.h"
#include "shell/connection_ui.h"
#include "shell/contact_dialogs.h"
#include "shell/notices_list.h"
#include "shell/own_status_text.h"
#include "shell/popup_menu.h"
#include "shell/login_timing.h"
#include "shell/main_presence.h"
#include "shell/shell_messages.h"
#include "shell/tree_actions.h"
#include "shell/tree_defs.h"
#include "shell/waiting_messages.h"
#include "uikit/browser_link.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_edit.h"
#include "uikit/skin_normal_button.h"
#include "uikit/skin_path.h"
#include "uikit/skin_tool_tips.h"
#include "shell/system_set.h"
#include "foundation/log_codes.h"

// The mutex OpenChat holds while it opens a chat window (made at start-up).
HANDLE g_openChatMutex = NULL;

// Tool buttons: id, place, picture, text.
static const struct {
    int id;
    RECT place;
    const wchar_t* picture;
    const wchar_t* text;
} kToolButtons[5] = {
    {IDC_MAIN_HISTORY, {8, 77, 24, 20}, L"MainSkin\\CRecordBtn.png", L""},
    {IDC_MAIN_MAILBOX, {32, 77, 42, 20}, L"MainSkin\\MailBtn.png", L"()"},
    {IDC_MAIN_NOTICES, {74, 77, 24, 20}, L"MainSkin\\GDisplayMessageBtn.png", L""},
    {IDC_MAIN_ADD_FRIEND, {98, 77, 24, 20}, L"MainSkin\\FindBtn.png", L""},
    {IDC_MAIN_HELP, {122, 77, 24, 20}, L"MainSkin\\HelpBtn.png", L""},
};

static const struct {
    const wchar_t* id;
    const wchar_t* text;
} kElementTips[] = {
    {L"12600", L"消息管理器"}, {L"12610", L"打开我的邮箱"}, {L"19600", L"消息提示"}, {L"29016", L"添加好友"},
    {L"12601", L"帮助"},       {L"14600", L"在线状态菜单"}, {L"29011", L"搜索"},     {L"5024", L"上一条"},
    {L"5025", L"下一条"},      {L"5026", L"公告列表"},     {L"5027", L"阅读公告"},   {L"5028", L"公告原文"},
};

static const COLORREF kTreeBackground = RGB(240, 246, 248);

// The names of the account states on the status button.
static const wchar_t* StatusName(int status)
{
    switch (status) {
    case ACCOUNT_STATUS_OFFLINE:
        return L"离线";
    case ACCOUNT_STATUS_INVISIBLE:
        return L"隐身";
    case ACCOUNT_STATUS_BUSY:
        return L"忙碌";
    case ACCOUNT_STATUS_AWAY:
        return L"离开";
    default:
        return L"在线";
    }
}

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

// The trees' double-click on a person opens its chat through the main window.
static void OpenChatFromTree(const char* jid, const char* path, const CString& name, BOOL isRoom)
{
    CMAINDlg* main = g_clientContext != NULL ? MainDlgOf(g_clientContext->mainWindow.load()) : NULL;
    if (main == NULL)
        return;
    (void)path;
    (void)name;
    (void)isRoom;
    // A person's entry is a contact, a "讨论组" entry a discussion group: the
    // directory knows both by the jid.
    main->ChatFor(jid, CHAT_FOR_USER);
}

// The status editor committed a new own status text: saved in the user's
// settings, sent in a presence, then shown in the own entry.
static void CommitOwnStatusText(const wchar_t* text)
{
    OwnStatusTextStore(g_clientContext != NULL ? g_clientContext->account : NULL, text);
    CMAINDlg* main = g_clientContext != NULL ? MainDlgOf(g_clientContext->mainWindow.load()) : NULL;
    if (main != NULL)
        main->SetOwnStatusText(text);
}

CMAINDlg::CMAINDlg() : CDialog(IDD_MAIN) {}

CMAINDlg::~CMAINDlg()
{
    delete m_hiddenRichEdit;
    ChatDirectoryReset();
}

BOOL CMAINDlg::CreateHiddenRichEdit()
{
    if (g_mainChatHooks.createHiddenRichEdit == NULL)
        return FALSE;
    m_hiddenRichEdit = g_mainChatHooks.createHiddenRichEdit(this, IDC_MAIN_HIDDEN_RICH_EDIT);
    return m_hiddenRichEdit != NULL;
}

BEGIN_MESSAGE_MAP(CMAINDlg, CDialog)
    ON_MESSAGE(WM_COPYDATA, OnCopyDataMessage)
    ON_MESSAGE(WM_IM_RUNCOMMANDLINE, OnRunCommandLine)
    ON_MESSAGE(WM_IM_TRAYNOTIFY, OnTrayNotify)
    ON_SHELL_TRAY_POSTS()
    ON_MESSAGE(WM_SHELL_SHOW_OFFLINE, OnShowOffline)
    ON_MESSAGE(WM_SHELL_APPLY_STATUS, OnApplyStatus)
    ON_MESSAGE(WM_SHELL_OWN_VCARD_STORED, OnOwnVCardStored)
    ON_MESSAGE(SKINTAB_SELECT_MSG, OnTabSelected)
    ON_MAIN_BULLETIN_PANE(m_bulletinPane)
    ON_MESSAGE(WM_YSPLITTER_MOVED, OnSplitterMoved)
    ON_MESSAGE(SKIN_ID_CLOSE, OnSkinClose)
    ON_MESSAGE(IDC_MAIN_STATUS, OnStatusButton)
    ON_MESSAGE(WM_MAIN_REFRESH_STATUS, OnRefreshStatusButton)
    ON_MESSAGE(IDC_MAIN_SEARCH, OnSearch)
    ON_MESSAGE(IDC_MAIN_HISTORY, OnHistoryButton)
    ON_MESSAGE(IDC_MAIN_MAILBOX, OnMailboxButton)
    ON_MESSAGE(IDC_MAIN_NOTICES, OnNoticesButton)
    ON_MESSAGE(IDC_MAIN_ADD_FRIEND, OnAddFriendButton)
    ON_MESSAGE(IDC_MAIN_HELP, OnHelpButton)
    ON_MESSAGE(WM_MAIN_MAIL_PRODUCT_SITE, OnMailProductSite)
    ON_WM_INITMENUPOPUP()
    ON_UPDATE_COMMAND_UI(ID_CONTACT_HISTORY, OnUpdateContactCommand)
    ON_UPDATE_COMMAND_UI(ID_CONTACT_SEND_FILE, OnUpdateContactCommand)
    ON_UPDATE_COMMAND_UI(ID_CONTACT_PROFILE, OnUpdateContactCommand)
    ON_STN_CLICKED(IDC_MAIN_AVATAR, OnAvatarClicked)
    ON_MESSAGE(WM_TREE_CONTACT_MENU, OnContactMenu)
    ON_MESSAGE(WM_IM_PRESENCE, OnPresencePosted)
    ON_MESSAGE(WM_IM_SEARCHOPEN, OnSearchOpen)
    ON_MESSAGE(WM_SHELL_MAIL_COUNT, OnMailCount)
    ON_MESSAGE(WM_SHELL_MAIL_FOLDER, OnMailFolder)
    ON_COMMAND(ID_STATUS_SETTINGS, OnSystemSettings)
    ON_COMMAND(ID_STATUS_EXIT, OnExit)
    ON_COMMAND(ID_CONTACT_HISTORY, OnContactHistory)
    ON_COMMAND(ID_FRIEND_HISTORY, OnContactHistory)
    ON_COMMAND(ID_CONTACT_SEND_FILE, OnContactSendFile)
    ON_COMMAND(ID_FRIEND_SEND_FILE, OnContactSendFile)
    ON_COMMAND(ID_CONTACT_PROFILE, OnContactProfile)
    ON_COMMAND(ID_FRIEND_PROFILE, OnContactProfile)
    ON_COMMAND(ID_OWN_PROFILE, OnOwnProfile)
    ON_COMMAND(ID_DELETE_FRIEND, OnDeleteFriend)
    ON_COMMAND(ID_NEW_DISCUSSION_GROUP, OnNewDiscussionGroup)
    ON_SKIN_TOOL_TIPS(m_skin, m_elementTips)
    ON_COMMAND_RANGE(ID_STATUS_OFFLINE, ID_STATUS_AWAY_LUNCH, OnStatusCommand)
    ON_MESSAGE(WM_IM_MESSAGE, OnMessagePosted)
    ON_MESSAGE(WM_IM_HEADLINE, OnHeadline)
    ON_MESSAGE(WM_IM_SENDDATA, OnSendDataPosted)
    ON_MESSAGE(WM_IM_OPENCHAT, OnNotifierOpenChat)
    ON_MESSAGE(WM_IM_MSGFAILED, OnDeliveryFailed)
    ON_MESSAGE(WM_IM_OPENROOM, OnOpenRoom)
    ON_MESSAGE(WM_IM_OPENROOM_NEW, OnOpenRoom)
    ON_MESSAGE(WM_IM_ROSTERREFRESH, OnRosterRefresh)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()

void CMAINDlg::AddElements()
{
    m_skin.AddArea(1, 26, -1, 99, 100, 50);
    m_skin.AddArea(1, 99, -1, -1, 15, 15);
    m_skin.AddGradientRect(MAIN_TAB_BAND, 1, 126, 37, -98, TRUE, 70, 30);
    // The own name: white on a dark skin, dark blue on a light one.
    COLORREF sampled = GetSampledBkColour();
    if (sampled == CLR_INVALID)
        sampled = m_skin.m_skinColour;
    int mean = (GetRValue(sampled) + GetGValue(sampled) + GetBValue(sampled)) / 3;
    m_skin.AddText(MAIN_NAME_LABEL, m_ownName, 63, 34, -15, 52, L"宋体", 12,
                   mean < 130 ? RGB(255, 255, 255) : RGB(0, 28, 123), FW_NORMAL);
    m_skin.AddNormalButton(IDC_MAIN_STATUS, 60, 53, 50, 21, L"MainSkin\\state.png", 2, 3, L"", 18, 5);
    SetStatusCaption(StatusName(g_clientContext->account->status));
    m_skin.AddEditbtn(110, 53, -18, 74, FALSE);
    for (const auto& b : kToolButtons)
        m_skin.AddNormalButton(b.id, b.place.left, b.place.top, b.place.right, b.place.bottom, b.picture, 2, 2, b.text,
                               20, 4);
    m_skin.AddNormalButton(IDC_MAIN_SEARCH, -32, 101, 28, 19, L"MainSkin\\SearchBtn.png", 4, 2, L"", 0, 0);
    m_skin.AddEdit(IDC_MAIN_SEARCH_TEXT, 2, 99, -3, 121, 34, TRUE);
    m_skin.SetTitle(L"Vantri");
    PlaceOwnAvatar();
}

void CMAINDlg::PlaceOwnAvatar()
{
    m_skin.SetAvatar(IDC_MAIN_AVATAR, &m_avatar, 9, 34, 49, 74, L"");
    if (m_avatar.m_hWnd != NULL)
        m_avatar.Invalidate();
}

// Receive thread: the own vCard answer is stored; the main window (user
// data) shows the picture it brought.
static int OnOwnVCardAnswered(void* userData, void*)
{
    HWND main = (HWND)userData;
    if (main != NULL)
        ::PostMessageW(main, WM_SHELL_OWN_VCARD_STORED, 0, 0);
    return 0;
}

LRESULT CMAINDlg::OnOwnVCardStored(WPARAM, LPARAM)
{
    // The first login stores the photo only now, after the window placed
    // the default picture.
    PlaceOwnAvatar();
    return 0;
}

BOOL CMAINDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetProgramIcons(this);
    SetWindowText(L"Vantri");
    MoveWindow(29, 29, MAIN_WIDTH, MAIN_HEIGHT);
    SetSkinMainDialog(this);
    m_ownName = OwnDisplayName(g_clientContext->account);

    m_avatar.SubclassDlgItem(IDC_MAIN_AVATAR, this);
    m_skin.Attach(this, FALSE, TRUE, TRUE);
    m_skin.m_hideOnClose = 1;
    m_skin.m_minTrackWidth = 250;
    m_skin.m_minTrackHeight = 500;
    AddElements();
    AddTabStrip();
    AddPanes();

    CenterWindow();
    SetTimer(MAIN_TIMER_AVATARS, 200);
    SetTimer(MAIN_TIMER_TRAY, 500);
    SetWindowText(L"Vantri");
    for (const auto& tip : kElementTips)
        m_elementTips.SetAt(tip.id, tip.text);
    AddCaptionButtonTips(m_elementTips);
    EnableToolTips(TRUE);
    StartReceiving();
    return TRUE;
}

void CMAINDlg::AddTabStrip()
{
    // One 38 x 38 item every 42 px; the bulletin label and buttons below.
    m_tabs.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(1, 126, 37, 126 + 42 * MAIN_TAB_COUNT), this,
                  IDC_MAIN_TABS);
    m_tabs.m_owner = m_hWnd;
    FillTabStrip();
    m_skin.AddText(MAIN_BULLETIN_LABEL, L"最新公告", 15, -85, 70, -70, L"宋体", 12, RGB(7, 73, 119), FW_NORMAL);
    const char* bulletinUrl = g_clientContext->account->bulletinUrl;
    if (bulletinUrl == NULL || bulletinUrl[0] == 0)
        AddBulletinButtons();
}

void CMAINDlg::AddPanes()
{
    m_splitter.SubclassDlgItem(IDC_MAIN_SPLITTER, this);
    m_splitter.ModifyStyle(0, SS_NOTIFY);
    m_splitter.SetDialog(this);
    m_splitter.SetMargins(m_splitterTopLimit, m_splitterBottomLimit);
    m_skin.AnchorYSplitter(&m_splitter, IDC_MAIN_SPLITTER, -97, -1, -89);
    CreateTrees();
    CRect client;
    GetClientRect(&client);
    if (m_bulletinPane.Create(this, client.Width(), client.Height()))
        m_skin.AnchorHtmlTab(&m_bulletinPane.m_pane, IDC_MAIN_BULLETIN, 1, -66, -10);
}

void CMAINDlg::StartReceiving()
{
    // The tray now reports here; the engine's records flow in from now on.
    g_trayOwnerWindow = m_hWnd;
    TraySetTarget(m_hWnd);
    TraySetIconResource(MainTrayIconFor(0, false, g_clientContext->account->status));
    g_treeActions.openChat = OpenChatFromTree;
    g_mainWindowHandle = m_hWnd;
    g_clientContext->mainWindow = MainWindowRefOf(this);
    g_clientContext->uiReady = true;
    StartWebmail();
    SetOwnStatusTextHook(CommitOwnStatusText);
    RestoreOwnStatusText();
    RequestModuleList();
    PostMessage(WM_IM_RUNCOMMANDLINE);
    LoginTimingMark("main window created");
    // Shown and painted now rather than when the queue runs dry: the records
    // the engine posted meanwhile (presences, answers) follow the first paint.
    ShowWindow(SW_SHOW);
    UpdateWindow();
    LoginTimingEnd("main window painted");
    // What the first paint does not show comes after it.
    m_rtc.Attach(this);
    if (m_hiddenRichEdit == NULL)
        CreateHiddenRichEdit();
}

void CMAINDlg::CreateTrees()
{
    m_contactPanel.SubclassDlgItem(IDC_MAIN_CONTACTS, this);
    m_contactPanel.CreateContents(this);
    m_skin.AnchorUserTree(&m_contactPanel);
    struct {
        CTreeCtrlBT* tree;
        CSkinScrollWnd** frame;
        int id;
        int mode;
    } trees[] = {{&m_groupTree, &m_groupFrame, IDC_MAIN_GROUPS, TREE_MODE_CHAT},
                 {&m_mailTree, &m_mailFrame, IDC_MAIN_MAIL, TREE_MODE_WEBMAIL}};
    for (auto& t : trees) {
        t.tree->SubclassDlgItem(t.id, this);
        t.tree->InitImages(kTreeBackground);
        t.tree->m_doubleClickMode = t.mode;
        t.tree->ShowWindow(SW_SHOW);
        CSkinScrollWnd* frame = new CSkinScrollWnd();
        if (AttachSkinScrollBars(t.tree, frame)) {
            *t.frame = frame;
            m_skin.AnchorScrollWnd(frame, t.id, 37, 126, -1, -97);
        }
    }
    m_groupTree.m_roomEntries = TRUE;
    BuildContactTrees(TRUE);
    ShowTab(1);
}

void CMAINDlg::OnClose()
{
    EndDialog(IDOK);
}

LRESULT CMAINDlg::OnSkinClose(WPARAM, LPARAM)
{
    // The skin's close hides the main window to the tray; nothing to end.
    return 0;
}

void CMAINDlg::OnDestroy()
{
    if (g_mainChatHooks.writePendingLogs != NULL)
        g_mainChatHooks.writePendingLogs();
    StopWebmail();
    KillTimer(MAIN_TIMER_AVATARS);
    KillTimer(MAIN_TIMER_TRAY);
    if (g_trayOwnerWindow == m_hWnd)
        g_trayOwnerWindow = NULL;
    SetOwnStatusTextHook(NULL);
    g_clientContext->uiReady = false;
    g_mainWindowHandle = NULL;
    EndBacklog();
    Default();
}

BOOL CMAINDlg::PreTranslateMessage(MSG* msg)
{
    // A press on the frame or the caption ends the status editing.
    if (msg->message == WM_NCLBUTTONDOWN && msg->hwnd == m_hWnd)
        EndStatusEdit();
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        // Enter in the status editor commits the status text; anywhere else
        // it searches for the search box's text (nothing when it is empty).
        HWND editor = ::GetDlgItem(m_hWnd, IDC_MAIN_STATUS_TEXT);
        BOOL inStatus = editor != NULL && (msg->hwnd == editor || ::GetFocus() == editor);
        if (!inStatus && ::GetFocus() != NULL)
            OnSearch();
        EndStatusEdit();
        return TRUE;
    }
    if ((msg->message == WM_KEYUP || msg->message == WM_CHAR) && msg->wParam == VK_RETURN)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CMAINDlg::EndStatusEdit()
{
    CControlBase* status = m_skin.FindButton(IDC_MAIN_STATUS_TEXT);
    if (status == NULL)
        return;
    status->EndEdit();
    InvalidateRect(&status->m_rect, FALSE);
}

INT_PTR CMAINDlg::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}


LRESULT CMAINDlg::OnTabSelected(WPARAM, LPARAM lParam)
{
    ShowTab((int)lParam + 1);
    return 0;
}

LRESULT CMAINDlg::OnSplitterMoved(WPARAM wParam, LPARAM lParam)
{
    // New top and bottom of the bar: everything above ends at its top, the
    // bulletin pane starts 31 px below it.
    CRect client;
    GetClientRect(&client);
    int top = (int)wParam - client.Height(), bottom = (int)lParam - client.Height();
    m_skin.AnchorUserTree(&m_contactPanel);
    for (int key : {IDC_MAIN_CONTACTS, IDC_MAIN_GROUPS, IDC_MAIN_MAIL}) {
        SkinAnchor* anchor = const_cast<SkinAnchor*>(m_skin.FindAnchor(key));
        if (anchor != NULL)
            anchor->rect.bottom = top;
    }
    m_skin.AnchorYSplitter(&m_splitter, IDC_MAIN_SPLITTER, top, -1, bottom);
    if (m_bulletinPane.m_pane.m_hWnd != NULL)
        m_skin.AnchorHtmlTab(&m_bulletinPane.m_pane, IDC_MAIN_BULLETIN, 1, top + 31, -10);
    m_skin.AddText(MAIN_BULLETIN_LABEL, L"最新公告", 15, top + 12, 70, top + 27, L"宋体", 12, RGB(7, 73, 119),
                   FW_NORMAL);
    for (SkinGradientRect* band : m_skin.m_gradients)
        if (band->id == MAIN_TAB_BAND)
            band->bottom = top - 1;
    PlaceBulletinButtons(top);
    m_bulletinPane.m_viewsBottom = -top;
    Invalidate(FALSE);
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    return 0;
}

void CMAINDlg::OnSize(UINT, int cx, int cy)
{
    // The module views follow the window (the pane is anchored).
    if (m_bulletinPane.m_pane.m_hWnd != NULL)
        m_bulletinPane.Place(cx, cy);
    Default();
}

void CMAINDlg::OnTimer(UINT_PTR id)
{
    if (id == MAIN_TIMER_INBOUND) {
        WorkBacklog();
    } else if (id == MAIN_TIMER_TRAY) {
        m_blinkCount++;
        bool waiting = PendingMessageTotal() > 0 || UnseenChatCount() > 0;
        TraySetIconResource(MainTrayIconFor(m_blinkCount, waiting, g_clientContext->account->status));
    } else if (id == MAIN_TIMER_AVATARS) {
        ++m_avatarTicks;
        if (m_avatarTicks == MAIN_AVATAR_VCARD_TICK) {
            // The vCards of whoever is online now; their answers store the
            // pictures that the reload below shows. The own answer also
            // brings the window's own picture.
            Account* account = g_clientContext->account;
            const char* own = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
            for (const std::string& jid : m_contactPanel.m_tree.OnlineUserJids()) {
                bool mine = own != NULL && StrICompare(jid.c_str(), own) == 0;
                XMPPRequestVCard(jid.c_str(), mine ? OnOwnVCardAnswered : NULL, mine ? (void*)m_hWnd : NULL);
            }
        } else if (m_avatarTicks == MAIN_AVATAR_RELOAD_TICK) {
            m_contactPanel.m_tree.ReloadAvatars();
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
    char* text = WideToGbk(app != NULL && app->m_lpCmdLine != NULL ? app->m_lpCmdLine : L"", -1);
    if (text == NULL)
        return 0;
    RunCommandLineText(text);
    free(text);
    return 0;
}

void CMAINDlg::SetStatusCaption(const wchar_t* name)
{
    CControlBase* button = m_skin.FindButton(IDC_MAIN_STATUS);
    if (button == NULL)
        return;
    button->m_caption.Format(L"[%s]", name);
    InvalidateRect(&button->m_rect, FALSE);
    // The caption in the log: tests and support read the look from there.
    char* text = CString(button->m_caption).DupGbk();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_STATUS_CAPTION, "status caption %s",
             text != NULL ? text : "");
    free(text);
}

void CMAINDlg::SetOwnStatusText(const wchar_t* text)
{
    Account* account = g_clientContext->account;
    const char* bare = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    m_contactPanel.SetItemText(bare, text != NULL ? text : L"");
    // The text in the log: tests and support read the own entry from there.
    char* shown = CString(text != NULL ? text : L"").DupGbk();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_OWN_STATUS_TEXT, "own status text \"%s\"",
             shown != NULL ? shown : "");
    free(shown);
}

LRESULT CMAINDlg::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (lParam == WM_LBUTTONDBLCLK) {
        SetForegroundWindow();
        // Messages waiting (the icon blinks): the first sender's are shown;
        // otherwise the window itself.
        if (!ShowFirstWaitingMessages())
            ShowWindow(IsZoomed() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    } else if (lParam == WM_RBUTTONUP) {
        TrackTrayMenu(this, IDR_MENU_STATUS);
    }
    return 0;
}


static void UpdateCaptionOfChat(ChatWindowRef* chat, PresenceRecord*)
{
    if (g_mainChatHooks.updateCaption != NULL)
        g_mainChatHooks.updateCaption(chat);
}

// Every chat window's caption shows the line's state again (down, or back).
static void UpdateChatCaptions()
{
    BroadcastPresenceToChats(NULL, UpdateCaptionOfChat);
}

LRESULT CMAINDlg::OnShowOffline(WPARAM, LPARAM)
{
    SetStatusCaption(L"离线");
    m_contactPanel.m_tree.SetAllOffline();
    UpdateChatCaptions();
    return 0;
}

LRESULT CMAINDlg::OnApplyStatus(WPARAM, LPARAM)
{
    ApplyRequestedStatus();
    UpdateChatCaptions();
    return 0;
}

// A click on the own picture: the avatar dialog; after OK the window shows
// the picture chosen there.
void CMAINDlg::OnAvatarClicked()
{
    CSetAvatar dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    m_skin.SetAvatar(IDC_MAIN_AVATAR, &m_avatar, 9, 34, 49, 74, GetOwnAvatarFile());
    m_avatar.Invalidate();
    // The own entry of the contact tree: the copy in the user's folder that
    // the dialog made (the chosen file when there is none).
    Account* account = g_clientContext->account;
    char* copied = account->avatar != NULL ? AvatarImagePath(account->avatar) : NULL;
    CString picture = copied != NULL ? CString::FromGbk(copied) : CString(GetOwnAvatarFile());
    free(copied);
    const char* bare = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    if (bare != NULL && !picture.IsEmpty())
        m_contactPanel.m_tree.SetUserAvatar(bare, picture);
    char* logged = picture.DupGbk();
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, EngineLogSession(), LOG_CODE_OWN_TREE_AVATAR, "own tree avatar %s",
             logged != NULL ? logged : "");
    free(logged);
}

LRESULT CMAINDlg::OnStatusButton(WPARAM, LPARAM)
{
    CControlBase* button = m_skin.FindButton(IDC_MAIN_STATUS);
    if (button == NULL)
        return 0;
    CPoint place(button->m_rect.left, button->m_rect.bottom);
    ClientToScreen(&place);
    TrackResourceMenu(this, IDR_MENU_STATUS, place.x, place.y, TPM_RIGHTBUTTON);
    return 0;
}

LRESULT CMAINDlg::OnSearch(WPARAM, LPARAM)
{
    CString text;
    GetDlgItemText(IDC_MAIN_SEARCH_TEXT, text);
    text.Trim();
    if (text.IsEmpty())
        return 0;
    m_search.ShowFor(this, text);
    return 0;
}

LRESULT CMAINDlg::OnHistoryButton(WPARAM, LPARAM)
{
    if (g_mainChatHooks.showMessageManager != NULL)
        g_mainChatHooks.showMessageManager(NULL, FALSE);
    return 0;
}

LRESULT CMAINDlg::OnMailboxButton(WPARAM, LPARAM)
{
    OpenWebmailMailbox(LOG_CODE_MAIN_BROWSER);
    return 0;
}

LRESULT CMAINDlg::OnNoticesButton(WPARAM, LPARAM)
{
    OpenNoticesList(this);
    return 0;
}

LRESULT CMAINDlg::OnAddFriendButton(WPARAM, LPARAM)
{
    ShowAddFriendDialog(this); // a box instead until the department structure is in
    return 0;
}

LRESULT CMAINDlg::OnHelpButton(WPARAM, LPARAM)
{
    OpenInBrowser(MAIN_HELP_SITE, LOG_CODE_MAIN_BROWSER);
    Invalidate(FALSE);
    return 0;
}

LRESULT CMAINDlg::OnMailProductSite(WPARAM, LPARAM)
{
    OpenInBrowser(MAIN_MAIL_PRODUCT_SITE, LOG_CODE_MAIN_BROWSER);
    return 0;
}

void CMAINDlg::OnSystemSettings() { ShowSystemSettings(this); }

void CMAINDlg::OnExit()
{
    // The close sends the stream end and waits up to XMPP_CLOSE_DRAIN_MS
    // (2 s) for the server to close the line, dispatching this thread's
    // messages meanwhile: the windows keep painting, and a second exit
    // command that arrives during the wait is ignored.
    if (m_exiting)
        return;
    m_exiting = true;
    OwnStatusExit(g_clientContext);
    EndDialog(IDOK);
}
