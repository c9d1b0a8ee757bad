// The main window's tab strip over the trees and the server's module views,
// the module-list request and the bulletin pane's buttons (see main_dlg.h).
#include "shell/main_dlg.h"

#include "engine/engine_ui.h"
#include "engine/account.h"
#include "engine/stanza_builders.h"
#include "foundation/foundation.h"
#include "uikit/skin_control_base.h"
#include "uikit/skin_normal_button.h"
#include "uikit/skin_path.h"
#include "foundation/log_codes.h"

static const wchar_t* const kTabTexts[MAIN_TAB_COUNT] = {L"我的好友", L"讨论组", L"邮件"};
static const wchar_t* const kTabIcons[MAIN_TAB_COUNT] = {L"MainSkin\\man.ico", L"MainSkin\\dGroupsTab.ico",
                                                          L"MainSkin\\SendeMail.ico"};

// The bulletin pane's buttons, left to right from x 70, 20 px apart.
static const struct {
    int id;
    const wchar_t* picture;
} kBulletinButtons[MAIN_BULLETIN_BUTTON_COUNT] = {
    {IDC_BULLETIN_PREV, L"MainSkin\\BulletinPrevBtn.png"},     {IDC_BULLETIN_NEXT, L"MainSkin\\BulletinNextBtn.png"},
    {IDC_BULLETIN_OPEN_LIST, L"MainSkin\\BulletinListBtn.png"}, {IDC_BULLETIN_READ, L"MainSkin\\BulletinReadBtn.png"},
    {IDC_BULLETIN_SOURCE, L"MainSkin\\BulletinSourceBtn.png"},
};

// Rebuilds every item, because the strip forgets all of them when its count changes. The count is
// the fixed tabs plus the server's modules, capped at SKINTAB_MAX_ITEMS, so modules past the cap
// get no item. Each item is a 38 px square on a 42 px pitch: item 2 spans y 84 to 122. The
// anchored strip runs from y 126 to 126 + 42 * count, so five items end at 336.
void CMAINDlg::FillTabStrip()
{
    // The strip forgets every item when its count changes: all are set again.
    int count = MAIN_TAB_COUNT + (int)m_bulletinPane.m_modules.size();
    if (count > SKINTAB_MAX_ITEMS)
        count = SKINTAB_MAX_ITEMS;
    m_tabCount = count;
    m_tabs.SetItemCount(count);
    for (int i = 0; i < count; i++) {
        m_tabs.m_itemRects[i] = CRect(0, 42 * i, 38, 42 * i + 38);
        if (i < MAIN_TAB_COUNT) {
            m_tabs.SetItemIcon(i, SkinFilePath(kTabIcons[i]));
            m_tabs.SetItemTipText(i, kTabTexts[i]);
            CString index;
            index.Format(L"%d", i);
            m_tabTips.SetAt(index, kTabTexts[i]);
        } else {
            // Strip items after the fixed tabs map to modules in order, so item MAIN_TAB_COUNT
            // shows module 0. Module items get only an icon, with no tip text and no m_tabTips
            // entry.
            m_tabs.SetItemIcon(i, m_bulletinPane.m_modules[i - MAIN_TAB_COUNT]->icon);
        }
    }
    m_skin.AnchorTab(&m_tabs, IDC_MAIN_TABS, 1, 126, 37, 126 + 42 * count);
}

// Static callback. owner is the CMAINDlg that RequestModuleList stored in the bulletin pane. It
// does nothing once the window is gone. Otherwise it refills the whole strip, not only the new
// tab.
void CMAINDlg::OnModuleTabAdded(void* owner, const ModuleTab* tab)
{
    CMAINDlg* self = static_cast<CMAINDlg*>(owner);
    if (self == NULL || self->m_hWnd == NULL)
        return;
    self->FillTabStrip();
    if (tab->index > SKINTAB_MAX_ITEMS)
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, EngineLogSession(), LOG_CODE_MODULE_TAB_BEYOND,
                 "module tab %d beyond the strip", tab->index);
    // The strip grows downwards: move it now and repaint it.
    CRect client;
    self->GetClientRect(&client);
    // SendMessage runs the size handling synchronously, so the taller strip is already laid out
    // before the repaint is requested.
    self->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    self->m_tabs.Invalidate(FALSE);
}

// Here tab counts from 1 (1 contacts, 2 groups, 3 mail), unlike the strip's items, which count
// from 0. A value above MAIN_TAB_COUNT hides all three panes and leaves the view to the bulletin
// pane. A missing groups or mail control is skipped.
void CMAINDlg::ShowTab(int tab)
{
    m_currentTab = tab;
    BOOL moduleShown = tab > MAIN_TAB_COUNT;
    m_contactPanel.ShowWindow(tab == 1 && !moduleShown ? SW_SHOW : SW_HIDE);
    CWnd* groups = GetDlgItem(IDC_MAIN_GROUPS);
    CWnd* mail = GetDlgItem(IDC_MAIN_MAIL);
    if (groups != NULL)
        groups->ShowWindow(tab == 2 ? SW_SHOW : SW_HIDE);
    if (mail != NULL)
        mail->ShowWindow(tab == 3 ? SW_SHOW : SW_HIDE);
    // The bulletin pane receives every tab value, including the fixed tabs.
    m_bulletinPane.ShowModuleTab(tab);
}

// Buttons go at x 70, 90, 110, 130 and 150, each 17 by 17. PlaceBulletinButtons later overrides
// their vertical place.
void CMAINDlg::AddBulletinButtons()
{
    for (int i = 0; i < MAIN_BULLETIN_BUTTON_COUNT; i++)
        m_skin.AddNormalButton(kBulletinButtons[i].id, 70 + 20 * i, -87, 17, 17, kBulletinButtons[i].picture, 0, 0,
                               L"", 0, 0);
}

void CMAINDlg::PlaceBulletinButtons(int top)
{
    CRect client;
    GetClientRect(&client);
    // Buttons not found are skipped, so this can run before AddBulletinButtons. A top of 400 gives
    // rows 410 to 429, which Resolve turns into positions for the current client size.
    for (const auto& b : kBulletinButtons) {
        CControlBase* button = m_skin.FindButton(b.id);
        if (button == NULL)
            continue;
        button->m_given.top = top + 10;
        button->m_given.bottom = top + 29;
        button->Resolve(client.Width(), client.Height());
    }
}

// The pane's owner and callback are set before the request goes out, so a result arriving later
// can reach OnModuleTabAdded. The window handle travels as the result's user data.
void CMAINDlg::RequestModuleList()
{
    m_bulletinPane.m_tabOwner = this;
    m_bulletinPane.m_onTabAdded = OnModuleTabAdded;
    XMPPRequestModuleList(CMainBulletin::OnModuleListResult, (void*)m_hWnd);
}
