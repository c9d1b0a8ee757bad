// The user's own presence: the status-menu commands of the main window, the
// status re-applied after a reconnection, and how the state shows on the
// status button and the own contact-tree entry (see main_presence.h). What a
// command or a reconnection does to the state is engine/own_status.h's; the
// handlers here forward to it and show the result. The tray icon follows the
// state through the main window's tray timer.
#include "shell/main_presence.h"

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/jid.h"
#include "engine/own_presence.h"
#include "engine/own_status.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "foundation/foundation.h"
#include "shell/main_dlg.h"
#include "shell/tree_defs.h"
#include "shell/user_tree_ctrl.h"
#include "uikit/skin_edit.h"
#include "foundation/log_codes.h"

static const StatusChoice kStatusChoices[] = {
    {32783, ACCOUNT_STATUS_ONLINE, 0, L"在线"},
    {32782, ACCOUNT_STATUS_BUSY, 0, L"忙碌"},
    {32784, ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY1, L"离开"},
    {32785, ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY2, L"离开"},
    {32786, ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY3, L"离开"},
    {32781, ACCOUNT_STATUS_AWAY, AWAY_REASON_NONE, L"离开"},
    {32780, ACCOUNT_STATUS_INVISIBLE, 0, L"隐身"},
    {32779, ACCOUNT_STATUS_OFFLINE, 0, L"离线"},
};

const StatusChoice* StatusChoiceFor(UINT command)
{
    for (const StatusChoice& choice : kStatusChoices)
        if (choice.command == command)
            return &choice;
    return NULL;
}

// How each account state shows in the tree and on the button (what it sends
// is the engine's table, own_presence.h).
struct StateLook {
    int state;
    int treeState;
    int treePresence;
    const wchar_t* label;
};
static const StateLook kStateLooks[] = {
    {ACCOUNT_STATUS_OFFLINE, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE, L"离线"},
    {ACCOUNT_STATUS_INVISIBLE, TREE_STATE_INVISIBLE, TREE_PRESENCE_OFFLINE, L"隐身"},
    {ACCOUNT_STATUS_BUSY, TREE_STATE_BUSY, TREE_PRESENCE_ONLINE, L"忙碌"},
    {ACCOUNT_STATUS_AWAY, TREE_STATE_AWAY, TREE_PRESENCE_ONLINE, L"离开"},
};
// Online, and any state not in the table.
static const StateLook kOnlineLook = {ACCOUNT_STATUS_ONLINE, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, L"在线"};

static const StateLook& LookOf(int state)
{
    for (const StateLook& look : kStateLooks)
        if (look.state == state)
            return look;
    return kOnlineLook;
}

void OwnTreeLookFor(int state, int* treeState, int* presence)
{
    *treeState = LookOf(state).treeState;
    *presence = LookOf(state).treePresence;
}

const wchar_t* StatusLabelFor(int state)
{
    return LookOf(state).label;
}

CString OwnDisplayName(const Account* account)
{
    const char* bare = account->jidParts != NULL ? account->jidParts->bareJid : account->jid;
    RosterContact* own = bare != NULL ? RosterFindByJid(bare) : NULL;
    return CString::FromGbk(own != NULL && own->name != NULL ? own->name : (bare != NULL ? bare : ""));
}

CUserTreeCtrl* CMAINDlg::ContactPanel()
{
    return m_contactPanel.m_hWnd != NULL ? &m_contactPanel : NULL;
}

void CMAINDlg::SetTreeUserState(const char* jid, int treeState, int presence)
{
    CUserTreeCtrl* panel = ContactPanel();
    if (panel != NULL && jid != NULL)
        panel->m_tree.SetUserState(jid, treeState, presence);
}

void CMAINDlg::SetOwnTreeIcon()
{
    int treeState, presence;
    OwnTreeLookFor(g_clientContext->account->status, &treeState, &presence);
    // The own entry is known by the parsed bare jid (none before the parse).
    Account* account = g_clientContext->account;
    const char* own = account != NULL && account->jidParts != NULL ? account->jidParts->bareJid : NULL;
    SetTreeUserState(own, treeState, presence);
}

void CMAINDlg::ShowCommittedStatusText(const CString& text)
{
    // Committed: a later click with the same text sends nothing.
    CSkinEditbtn* status = dynamic_cast<CSkinEditbtn*>(m_skin.FindButton(IDC_MAIN_STATUS_TEXT));
    if (status != NULL)
        status->ShowCommittedText(text);
}

void CMAINDlg::RestoreOwnStatusText()
{
    Account* account = g_clientContext->account;
    char* saved = account->settings != NULL ? UserStatusToGbk(account->settings) : NULL;
    CString text = CString::FromGbk(saved != NULL ? saved : "");
    free(saved);
    ShowCommittedStatusText(text);
    SetOwnStatusText(text);
    if (!text.IsEmpty() && account->status != ACCOUNT_STATUS_OFFLINE)
        OwnStatusAnnounce(account->status);
}

LRESULT CMAINDlg::OnRefreshStatusButton(WPARAM, LPARAM)
{
    SetStatusCaption(StatusLabelFor(g_clientContext->account->status));
    return 0;
}

// What the choice does is own_status.h's; the window shows it.
void CMAINDlg::ChooseStatus(int state, int awayReason)
{
    OwnStatusStep step = OwnStatusChoose(g_clientContext, state, awayReason);
    if (step == OWN_STATUS_NEEDS_LINE)
        OwnStatusReconnect(g_clientContext); // the state comes back with ApplyRequestedStatus
    else if (step == OWN_STATUS_ANNOUNCED)
        SetOwnTreeIcon();
    SetStatusCaption(StatusLabelFor(state));
}

void CMAINDlg::OnStatusOnline() { ChooseStatus(ACCOUNT_STATUS_ONLINE, 0); }
void CMAINDlg::OnStatusBusy() { ChooseStatus(ACCOUNT_STATUS_BUSY, 0); }
void CMAINDlg::OnStatusInvisible() { ChooseStatus(ACCOUNT_STATUS_INVISIBLE, 0); }
void CMAINDlg::OnStatusAway(int awayReason) { ChooseStatus(ACCOUNT_STATUS_AWAY, awayReason); }

void CMAINDlg::OnStatusOffline()
{
    m_closingLine = true;
    if (OwnStatusGoOffline(g_clientContext)) {
        SetOwnTreeIcon();
        OwnStatusCloseLine(g_clientContext); // the windows keep working meanwhile
    }
    m_closingLine = false;
    SetStatusCaption(L"离线");
    // A choice made while the line was closing runs now that it is closed.
    if (m_deferredStatusCommand != 0) {
        PostMessage(WM_COMMAND, MAKEWPARAM(m_deferredStatusCommand, 0), 0);
        m_deferredStatusCommand = 0;
    }
}

void CMAINDlg::OnStatusCommand(UINT command)
{
    const StatusChoice* choice = StatusChoiceFor(command);
    if (choice == NULL)
        return;
    // The offline command's waits keep the windows running, so a choice may
    // arrive while the line closes: it waits until the close is done (run
    // now, a restart would be closed with the old line).
    if (m_closingLine) {
        m_deferredStatusCommand = command;
        return;
    }
    switch (choice->state) {
    case ACCOUNT_STATUS_OFFLINE:
        OnStatusOffline();
        break;
    case ACCOUNT_STATUS_ONLINE:
        OnStatusOnline();
        break;
    case ACCOUNT_STATUS_BUSY:
        OnStatusBusy();
        break;
    case ACCOUNT_STATUS_INVISIBLE:
        OnStatusInvisible();
        break;
    default:
        OnStatusAway(choice->awayReason);
        break;
    }
}

void CMAINDlg::ApplyRequestedStatus()
{
    SetStatusCaption(StatusLabelFor(OwnStatusRestore(g_clientContext)));
    SetOwnTreeIcon();
}
