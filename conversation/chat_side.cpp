/*
 * chat_side.cpp - CChat's caption and icon, the contact card, the member
 * tree of a room, and the side area in its three widths. Their texts, the
 * icons, what a peer going offline ends and which panel a tab shows are the
 * session's (chat_session.h); this file lays them out.
 */
#include "conversation/chat_dlg.h"

#include <stdlib.h>
#include <string.h>

#include "conversation/chat_card_layout.h"
#include "conversation/window_fit.h"
#include "foundation/threads.h"
#include "uikit/skin_app_state.h"
#include "uikit/skin_frame.h"
#include "uikit/skin_normal_button.h"
#include "uikit/skin_scroll_wnd.h"

// Card label ids and texts, in row order (account, department, telephone, mobile).
static const int kCardLabelIds[4] = {32942, 32943, 32944, 32945};
static const wchar_t* const kCardLabels[4] = {L"账号:", L"部门:", L"电话:", L"手机:"};
static const int kCardFieldIds[4] = {IDC_CHAT_CARD_ACCOUNT, IDC_CHAT_CARD_DEPARTMENT, IDC_CHAT_CARD_PHONE,
                                     IDC_CHAT_CARD_MOBILE};
static const COLORREF CHAT_CARD_TEXT_COLOUR = 0x774907;

// The session reports through peerLeft whether the peer has gone; only then are the open transfers
// ended, and only while the transfer list window still exists. Invalidate(FALSE) repaints without
// erasing so the skin draws the new title.
void CChat::UpdateCaption()
{
    bool peerLeft = false;
    skin.SetTitle(session_.Title(&peerLeft));
    // Transfers cannot go on: the transfer panels cancel theirs.
    if (peerLeft && transferList != NULL && ::IsWindow(transferList->m_hWnd))
        transferList->SendMessage(WM_COMMAND, IDCANCEL, 0);
    Invalidate(FALSE);
}

// An icon id of 0 from the session leaves the window's icons as they are. Both sizes come from the
// same resource; LR_SHARED means the system owns them, so they are never destroyed here.
void CChat::UpdateStateIcon()
{
    int icon = session_.StateIcon();
    if (icon != 0) {
        HICON big = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon), IMAGE_ICON, 0, 0,
                                        LR_DEFAULTSIZE | LR_SHARED);
        HICON small = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon), IMAGE_ICON,
                                          ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                          LR_SHARED);
        SendMessage(WM_SETICON, ICON_BIG, (LPARAM)big);
        SendMessage(WM_SETICON, ICON_SMALL, (LPARAM)small);
    }
    Invalidate(FALSE);
}

// Bytes of the text in GBK.
static int GbkBytes(const CString& text)
{
    int size = ::WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    return size > 0 ? size - 1 : 0;
}

// Rooms have no card. When CardTexts gives nothing, the fields keep their old texts, but the card
// is still laid out again. An empty status leaves the status element's caption unchanged.
void CChat::UpdateContactInfo()
{
    if (session_.IsRoom())
        return;
    CString texts[4], status;
    if (session_.CardTexts(texts, &status)) {
        for (int i = 0; i < 4; i++)
            if (cardFields[i].m_hWnd != NULL)
                cardFields[i].SetWindowText(texts[i]);
        if (statusElement != NULL && !status.IsEmpty()) {
            statusElement->m_caption = status;
            Invalidate(FALSE);
        }
    }
    // Layout runs after the texts are set because LayoutContactCard measures the fields' current
    // texts.
    LayoutContactCard();
}

// The card's frame picture, its four lines and the name button (named name)
// where card puts them in a client area of client's size.
static void PlaceCardFrame(CSkinDlg& skin, const ChatCardLayout& card, const CString& name, const CRect& client)
{
    for (CControlBase* e : skin.ClickableElements())
        if (e->m_id == CHAT_ID_PROFILE) {
            e->m_given = CRect(card.nameButton);
            e->m_caption = name;
            e->Resolve(client.Width(), client.Height());
        }
    for (SkinPicture* p : skin.m_pictures)
        if (p->id == 19) {
            p->x = card.frame.x;
            p->y = card.frame.y;
        }
    for (SkinLine* l : skin.m_lines)
        if (l->id >= 15 && l->id <= 18) {
            const RECT& r = card.lines[l->id - 15];
            l->left = r.left;
            l->top = r.top;
            l->right = r.right;
            l->bottom = r.bottom;
        }
}

// Only the first two field texts and the peer's name feed the layout, each measured in GBK bytes;
// ChatCardLayoutMake also takes whether the side is wide. A null peer name is measured as empty.
// Fields not yet created count as empty and are not anchored.
void CChat::LayoutContactCard()
{
    if (session_.IsRoom())
        return;
    CString first = cardFields[0].m_hWnd != NULL ? cardFields[0].GetWindowText() : CString();
    CString second = cardFields[1].m_hWnd != NULL ? cardFields[1].GetWindowText() : CString();
    CString name = CString::FromGbk(session_.PeerName() != NULL ? session_.PeerName() : "");
    ChatCardLayout card;
    ChatCardLayoutMake(session_.SideWide(), GbkBytes(first), GbkBytes(second), GbkBytes(name), &card);
    for (int i = 0; i < 4; i++) {
        const RECT& l = card.labels[i];
        skin.AddText(kCardLabelIds[i], kCardLabels[i], l.left, l.top, l.right, l.bottom, L"宋体", 12,
                     CHAT_CARD_TEXT_COLOUR, FW_NORMAL);
        const RECT& f = card.fields[i];
        if (cardFields[i].m_hWnd != NULL)
            skin.AnchorEdit(&cardFields[i], kCardFieldIds[i], f.left, f.top, f.right, f.bottom);
    }
    // Picture, avatar, the four lines and the name button.
    CRect client;
    GetClientRect(&client);
    PlaceCardFrame(skin, card, name, client);
    const RECT& a = card.avatar;
    // The avatar keeps whatever file the skin already holds; only its rect changes.
    skin.SetAvatar(IDC_CHAT_AVATAR, &avatar, a.left, a.top, a.right, a.bottom, skin.m_avatarFile);
    Invalidate(FALSE);
}

void CChat::ShowContactCard(BOOL show)
{
    if (session_.IsRoom())
        return;
    for (int i = 0; i < 4; i++) {
        skin.ShowText(kCardLabelIds[i], show);
        if (cardFields[i].m_hWnd != NULL)
            cardFields[i].ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    skin.ShowImage(19, show);
    skin.ShowButton(CHAT_ID_PROFILE, show);
    avatar.ShowWindow(show ? SW_SHOW : SW_HIDE);
    for (SkinLine* l : skin.m_lines)
        if (l->id >= 15 && l->id <= 18)
            l->visible = show;
    Invalidate(FALSE);
}

// Gives the side tabs their icons and pictures, the first time the wide
// form shows them (they stay hidden until then).
static void LoadSideTabPictures(CSkinTab& tabs, BOOL isRoom)
{
    if (tabs.m_normalBitmaps[0] != NULL || tabs.m_icons[0] != NULL)
        return;
    static const wchar_t* const kIcons[3] = {L"ChatDlgSkin\\ProMessageBtn.ico", L"ChatDlgSkin\\TSendfileBtn.ico",
                                             L"ChatDlgSkin\\CRecordBtn.ico"};
    wchar_t* normal = GetSkinPath(L"ChatDlgSkin\\Normal.bmp");
    wchar_t* hover = GetSkinPath(L"ChatDlgSkin\\Hover.bmp");
    wchar_t* down = GetSkinPath(L"ChatDlgSkin\\Down.bmp");
    for (int i = 0; i < tabs.m_itemCount; i++) {
        // A room has two tabs, and its second takes the third icon: i = 0 gives icon 0, i = 1
        // gives icon 2.
        int iconIndex = isRoom && i == 1 ? 2 : i;
        wchar_t* icon = GetSkinPath(kIcons[iconIndex]);
        if (icon != NULL)
            tabs.SetItemIcon(i, icon);
        // Bitmaps are set only when all three paths resolved, so a tab never gets a partial set.
        if (normal != NULL && hover != NULL && down != NULL)
            tabs.SetItemBitmaps(i, normal, hover, down);
        // Each GetSkinPath result is released with free, and free ignores a NULL one.
        free(icon);
    }
    free(normal);
    free(hover);
    free(down);
}

// The tabs and pager come first; a room then gets the member list and a one-to-one chat gets the
// contact card, never both.
void CChat::AddSidePanel()
{
    AddSideTabs();
    AddPager();
    if (session_.IsRoom())
        AddMemberList();
    else
        AddContactCard();
}

// The strip is subclassed only when the dialog has the control; the fields below are set either
// way.
void CChat::AddSideTabs()
{
    // Tab strip (hidden until the wide form) with its bands.
    if (GetDlgItem(IDC_CHAT_SIDE_TABS) != NULL)
        sideTabs.SubclassDlgItem(IDC_CHAT_SIDE_TABS, this);
    sideTabs.m_vertical = 0;
    sideTabs.m_owner = m_hWnd;
    bool isRoom = session_.IsRoom();
    int items = isRoom ? 2 : 3;
    sideTabs.SetItemCount(items);
    for (int i = 0; i < items; i++)
        sideTabs.m_itemRects[i] = CRect(81 * i, 0, 81 * (i + 1), 22);
    sideTabs.m_selected = 0;
    // The right edge is one tab width per tab from the left: -358 + 2 * 81 = -196 for a room, -358
    // + 3 * 81 = -115 otherwise.
    skin.AnchorTab(&sideTabs, IDC_CHAT_SIDE_TABS, -358, 78, isRoom ? -196 : -115, 100);
    // Bands 105 and 106 are created and then hidden at once; ShowSidePanel turns them on for the
    // wide form.
    skin.AddGradientRect(105, -358, 78, -1, 100, TRUE, 40, 10);
    skin.AddGradientRect(106, -358, -31, -1, -8, TRUE, 40, 10);
    for (SkinGradientRect* g : skin.m_gradients)
        if (g->id == 105 || g->id == 106)
            g->visible = FALSE;
}

void CChat::AddPager()
{
    // History tab: the page view (made with the rich edits), pager and labels.
    skin.AddImageButton(CHAT_ID_MORE, -339, -29, 51, 20, L"ChatDlgSkin\\ChatmoreBtn.png", L"", L"", L"", L"更多",
                        20, 3);
    struct Pager {
        int id, x;
        const wchar_t *image, *disabled;
    };
    // First and up sit left of the page field and labels, down and last right of them.
    static const Pager kPager[] = {
        {CHAT_ID_PAGE_FIRST, -190, L"ChatDlgSkin\\PageFirstBtn.png", L"ChatDlgSkin\\PageFirstDisableBtn.png"},
        {CHAT_ID_PAGE_UP, -170, L"ChatDlgSkin\\PageUpBtn.png", L"ChatDlgSkin\\PageUpDisableBtn.png"},
        {CHAT_ID_PAGE_DOWN, -51, L"ChatDlgSkin\\PageDownBtn.png", L"ChatDlgSkin\\PageDownDisableBtn.png"},
        {CHAT_ID_PAGE_LAST, -31, L"ChatDlgSkin\\PageLastBtn.png", L"ChatDlgSkin\\PageLastDisableBtn.png"},
    };
    for (const Pager& p : kPager)
        skin.AddImageButton(p.id, p.x, -26, 13, 13, p.image, p.image, p.image, p.disabled, L"", 0, 0);
    skin.AddText(108, L"第", -145, -25, -134, -12, L"宋体", 12, CHAT_CARD_TEXT_COLOUR, FW_NORMAL);
    skin.AddText(109, L"页", -96, -25, -86, -12, L"宋体", 12, CHAT_CARD_TEXT_COLOUR, FW_NORMAL);
    // Text 20 is the page-count label, starting at one page.
    skin.AddText(20, L"/1页", -83, -25, -55, -12, L"宋体", 12, CHAT_CARD_TEXT_COLOUR, FW_NORMAL);
    if (GetDlgItem(IDC_CHAT_PAGE_EDIT) != NULL) {
        pageEdit.SubclassDlgItem(IDC_CHAT_PAGE_EDIT, this);
        pageEdit.SetFont(&textFont);
        skin.AnchorEdit(&pageEdit, IDC_CHAT_PAGE_EDIT, -125, -26, -101, -13);
    }
    // Every pager part starts hidden, and nothing here creates the history view.
    ShowPagerElements(FALSE);
}

void CChat::AddMemberList()
{
    // Member tree under its label.
    if (GetDlgItem(IDC_CHAT_MEMBERS) != NULL) {
        memberTree.SubclassDlgItem(IDC_CHAT_MEMBERS, this);
        memberTree.m_flat = TRUE;
        memberTree.InitImages(RGB(255, 0, 255));
        // The flat look draws a member's icon 35 pixels left of the item's
        // text, and a root item's text starts at the tree's left edge
        // unless root items are indented: one indent of that much more
        // puts the icon under the label's first character.
        memberTree.ModifyStyle(0, TVS_LINESATROOT);
        memberTree.SendMessage(TVM_SETINDENT, CHAT_MEMBER_ICON_LEFT + CHAT_MEMBER_ICON_SHIFT, 0);
        memberTree.ShowWindow(SW_SHOW);
        // The skin scroll frame may wrap the tree; when it does, the frame rather than the tree is
        // anchored and moved.
        AttachSkinScrollBars(&memberTree, new CSkinScrollWnd);
        CSkinScrollWnd* frame = SkinScrollFrameOf(memberTree.m_hWnd);
        CWnd* placed = frame != NULL ? (CWnd*)frame : (CWnd*)&memberTree;
        const RECT place = {-149, 100, -1, -31};
        skin.AnchorScrollWnd(placed, IDC_CHAT_MEMBERS, place.left, place.top, place.right, place.bottom);
        // In place at once, as the rich edits are: a window opened hidden
        // is laid out only when it first changes size.
        CRect client;
        GetClientRect(&client);
        placed->MoveWindow(SkinResolveRect(place, client.Width(), client.Height()), FALSE);
    }
    // The band and the label are added even when the tree control does not exist.
    skin.AddGradientRect(5, -149, 78, -1, 100, TRUE, 40, 10);
    skin.AddText(6, L"讨论成员", -143, 80, -50, 98, L"宋体", 12, SKIN_ELEMENT_DARK_TEXT, FW_NORMAL);
}

void CChat::AddContactCard()
{
    // The lines start with empty rects and the fields at a 10 by 10 placeholder; LayoutContactCard
    // gives them their places.
    skin.AddImage(19, L"ChatDlgSkin\\BKFrame.png", -122, 106, 0, 0);
    for (int id = 15; id <= 18; id++)
        skin.AddLine(id, 0, 0, 0, 0, 80, id == 16 || id == 18, FALSE, FALSE);
    if (GetDlgItem(IDC_CHAT_AVATAR) != NULL)
        avatar.SubclassDlgItem(IDC_CHAT_AVATAR, this);
    avatar.ShowWindow(SW_SHOW);
    CString avatarFile = session_.AvatarFile();
    // An empty avatar file is passed as NULL rather than as an empty string.
    skin.SetAvatar(IDC_CHAT_AVATAR, &avatar, -117, 111, -41, 187, avatarFile.IsEmpty() ? NULL : (LPCWSTR)avatarFile);
    skin.AddTextButton(CHAT_ID_PROFILE, -78, 225, 0, L"", 0, 3, 0);
    COLORREF background = GetSampledBkColour();
    for (int i = 0; i < 4; i++) {
        cardFields[i].Create(0x50001104, CRect(0, 0, 10, 10), this, kCardFieldIds[i]);
        // Each field is filled with the colour sampled from the dialog so it blends into the card.
        cardFields[i].SendMessage(EM_SETBKGNDCOLOR, 0, background);
        cardFields[i].SetFont(&textFont);
        cardFields[i].SetReadOnly(TRUE);
    }
}

// Pager buttons, page labels, the page field and the history view are shown or hidden together.
void CChat::ShowPagerElements(BOOL show)
{
    static const int kIds[] = {CHAT_ID_MORE, CHAT_ID_PAGE_FIRST, CHAT_ID_PAGE_UP, CHAT_ID_PAGE_DOWN, CHAT_ID_PAGE_LAST};
    for (int id : kIds)
        skin.ShowButton(id, show);
    skin.ShowText(108, show);
    skin.ShowText(109, show);
    skin.ShowText(20, show);
    if (pageEdit.m_hWnd != NULL)
        pageEdit.ShowWindow(show ? SW_SHOW : SW_HIDE);
    // The history view is created only on showing; hiding never creates it.
    if (show)
        EnsureHistoryView();
    // When the view is wrapped in a scroll frame, the frame is shown or hidden. A view never
    // created has no window and is skipped.
    CSkinScrollWnd* frame = SkinScrollFrameOf(historyView.m_hWnd);
    CWnd* pageView = frame != NULL ? (CWnd*)frame : (CWnd*)&historyView;
    if (pageView->m_hWnd != NULL)
        pageView->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Rows are appended in the session's order. Each row's jid is stored on its item, and
// UpdateMemberState later finds the item by that jid.
void CChat::FillMemberTree(ListNode* members)
{
    if (!session_.IsRoom() || memberTree.m_hWnd == NULL)
        return;
    for (const ChatMemberRow& row : session_.MemberRows(members))
        memberTree.AddItem(row.name, NULL, row.jid, row.jid, row.name, TRUE, row.icon);
}

// MemberState decides whether the presence concerns a member and gives its jid and icon. A jid
// with no tree item is ignored.
void CChat::UpdateMemberState(const PresenceRecord* presence)
{
    std::string jid;
    UINT icon = 0;
    if (!session_.IsRoom() || memberTree.m_hWnd == NULL || !session_.MemberState(presence, &jid, &icon))
        return;
    TreeBtItem* item = memberTree.FindItemByJid(jid.c_str());
    if (item != NULL)
        memberTree.SetItemIcon(item->item, icon);
}

// w is the input area's distance from the client's right edge. The anchors are only edited here;
// the windows move when PlaceAnchoredWindows runs in ApplySideStep.
void CChat::MoveInputArea(int w)
{
    for (SkinAnchor* a : skin.m_anchors)
        if (a->key == IDC_CHAT_VIEW || a->key == IDC_CHAT_INPUT || a->key == IDC_CHAT_SPLITTER)
            a->rect.right = -w;
    for (SkinGradientRect* g : skin.m_gradients)
        if (g->id == 31)
            g->right = -w;
    for (SkinLine* l : skin.m_lines)
        if (l->id == 32)
            l->right = -w;
    CRect client;
    GetClientRect(&client);
    // Only three buttons move; for every other element the loop continues without resolving.
    // Example: w = 149 puts send at -217..-156, close at -287..-226 and the 8-pixel hide-side
    // button at -149..-141.
    for (CControlBase* e : skin.ClickableElements()) {
        if (e->m_id == CHAT_ID_SEND) {
            e->m_given.left = -w - 68;
            e->m_given.right = -w - 7;
        } else if (e->m_id == CHAT_ID_CLOSE) {
            e->m_given.left = -w - 138;
            e->m_given.right = -w - 77;
        } else if (e->m_id == CHAT_ID_HIDE_SIDE) {
            e->m_given.left = -w;
            e->m_given.right = -w + 8;
        } else {
            continue;
        }
        e->Resolve(client.Width(), client.Height());
    }
    Invalidate(FALSE);
}

void CChat::MinTrackForSide()
{
    // The width comes from the session because it depends on the side's current form; the height
    // is fixed.
    skin.m_minTrackWidth = session_.MinTrackWidth();
    skin.m_minTrackHeight = CHAT_MIN_HEIGHT;
}

// Grows (positive) or shrinks the window's width by delta pixels; a grown
// window moves left as far as its work area needs.
static void GrowWidth(CWnd* wnd, int delta)
{
    WindowGrowWidth(wnd->m_hWnd, delta);
}

// Transfers show only in the wide form, so the narrow side hides them. A room's member anchor goes
// back to -149, undoing the -358 that OnSideTab sets, and a contact card is laid out again before
// it is shown.
void CChat::ShowNarrowSide()
{
    if (transferList != NULL && transferList->m_hWnd != NULL)
        transferList->ShowWindow(SW_HIDE);
    if (session_.IsRoom()) {
        for (SkinAnchor* a : skin.m_anchors)
            if (a->key == IDC_CHAT_MEMBERS)
                a->rect.left = -149;
        CSkinScrollWnd* frame = SkinScrollFrameOf(memberTree.m_hWnd);
        if (frame != NULL)
            frame->ShowWindow(SW_SHOW);
    } else {
        LayoutContactCard();
        ShowContactCard(TRUE);
    }
}

void CChat::ShowSidePanel(BOOL wide)
{
    // Tab pictures load only when the wide form first shows; the narrow form never needs them.
    if (wide)
        LoadSideTabPictures(sideTabs, session_.IsRoom());
    sideTabs.ShowWindow(wide ? SW_SHOW : SW_HIDE);
    for (SkinGradientRect* g : skin.m_gradients)
        if (g->id == 105 || g->id == 106)
            g->visible = wide;
    if (wide) {
        // The history button opens the history (a transfer then selects
        // its own tab).
        OnSideTab((WPARAM)session_.HistoryTab(), 0);
        // The page is loaded after OnSideTab has chosen the panel, so that the history view exists
        // when the history tab is selected.
        LoadHistoryPage();
    } else {
        // The narrow form hides the pager first, then restores the member list or card.
        ShowPagerElements(FALSE);
        ShowNarrowSide();
    }
    Invalidate(FALSE);
}

// When step.layout is false, only the minimum track size is updated. Otherwise the width grows
// first, then the switch changes, then the input area moves, and last the windows are placed at
// their anchors.
void CChat::ApplySideStep(const ChatSideStep& step)
{
    if (step.layout) {
        if (step.growBy != 0)
            GrowWidth(this, step.growBy);
        if (step.switchChanged)
            SetSkinSidePanelSwitch(step.switchOn);
        MoveInputArea(step.inputRight);
        // The side's windows take their new places now, while those that
        // the new width shows are still hidden: moved later by the paint,
        // a shown and filled window would be drawn twice.
        skin.PlaceAnchoredWindows();
    }
    MinTrackForSide();
}

LRESULT CChat::OnHistoryButton(WPARAM, LPARAM)
{
    // The latch mirrors the wide state even when nothing needs to be laid out.
    ChatSideStep step = session_.ToggleWide(IsZoomed() != FALSE);
    CControlBase* button = skin.FindButton(CHAT_ID_HISTORY);
    if (button != NULL)
        button->m_latched = step.wide;
    if (!step.layout) {
        MinTrackForSide();
        Invalidate(FALSE);
        return 0;
    }
    // Windows are placed before the panel is shown, so newly shown windows appear already in
    // place.
    ApplySideStep(step);
    ShowSidePanel(step.wide);
    return 0;
}

LRESULT CChat::OnHideSide(WPARAM, LPARAM)
{
    ApplySideStep(session_.ToggleHidden(IsZoomed() != FALSE));
    // Focus returns to the input box after the side is hidden or shown again.
    input.SetFocus();
    return 0;
}

LRESULT CChat::OnSideTab(WPARAM wParam, LPARAM)
{
    // The session maps the tab to the panel to show: history, card (the member list in a room) or
    // transfers.
    ChatSideChoice choice = session_.SideTab((int)wParam);
    sideTabs.m_selected = choice.selected;
    BOOL history = choice.history;
    BOOL card = choice.card;
    BOOL transfers = choice.transfers;
    if (session_.IsRoom()) {
        CSkinScrollWnd* frame = SkinScrollFrameOf(memberTree.m_hWnd);
        for (SkinAnchor* a : skin.m_anchors)
            if (a->key == IDC_CHAT_MEMBERS)
                a->rect.left = -358;
        if (frame != NULL)
            frame->ShowWindow(card ? SW_SHOW : SW_HIDE);
    } else {
        if (card) // a hidden card is laid out when it shows again
            LayoutContactCard();
        ShowContactCard(card);
    }
    if (transferList != NULL && transferList->m_hWnd != NULL)
        transferList->ShowWindow(transfers ? SW_SHOW : SW_HIDE);
    ShowPagerElements(history);
    CRect client;
    GetClientRect(&client);
    // Only the side area from y = 95 down is repainted, CHAT_SIDE_WIDE pixels wide at the right
    // edge, together with the tab strip.
    CRect area(client.right - CHAT_SIDE_WIDE, 95, client.right, client.bottom);
    InvalidateRect(&area, FALSE);
    sideTabs.Invalidate();
    return 0;
}
