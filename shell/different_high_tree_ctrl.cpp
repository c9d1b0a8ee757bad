/*
 * different_high_tree_ctrl.cpp - the contact tree's items, presence states,
 * group counts, photos and layout (different_high_tree_ctrl.h). Painting and
 * the mouse are in different_high_tree_paint.cpp.
 */
#include "shell/different_high_tree_ctrl.h"

#include <algorithm>

#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "foundation/files.h"
#include "foundation/threads.h"
#include "res/resource.h"
#include "shell/tree_actions.h"
#include "shell/tree_trace.h"
#include "uikit/skin_path.h"

// Every map section uses this wait, except clearing and draw-list rebuilding, which use
// DHT_CLEAR_WAIT_SECONDS.
const int DHT_MAP_WAIT_SECONDS = -1;
const int DHT_CLEAR_WAIT_SECONDS = 5;

CDifferentHighTreeCtrl::CDifferentHighTreeCtrl()
{
    m_mapMutex = SysCreateMutex();
    m_paintMutex = SysCreateMutex();
    m_paintStartMutex = SysCreateMutex();
}

CDifferentHighTreeCtrl::~CDifferentHighTreeCtrl()
{
    // FreeRecords runs again here after PostNcDestroy; clearing an empty model does nothing.
    if (m_hWnd != NULL)
        DestroyWindow();
    FreeRecords();
    m_fills.clear(); // a fill left open lets go before its mutex is closed
    for (HANDLE h : {m_mapMutex, m_paintMutex, m_paintStartMutex})
        if (h != NULL)
            CloseHandle(h);
}

void CDifferentHighTreeCtrl::PostNcDestroy()
{
    FreeRecords();
}

void CDifferentHighTreeCtrl::FreeRecords()
{
    // The draw list goes first because its rows point at records the model frees.
    m_drawList.clear();
    m_model.Clear();
    m_hoverItem = m_currentItem = m_friendsRoot = NULL;
    // The layout is marked dirty, so the next DrawList, HitTest or TotalHeight rebuilds it.
    m_layoutDirty = TRUE;
}

void CDifferentHighTreeCtrl::InitTree()
{
    SetItemHeight(CONTACT_TREE_USER_ROW);
    EnableToolTips(TRUE);
    CBitmap collapsed, expanded;
    // The glyph list is built only when both bitmaps load: collapsed is image 0 and expanded is
    // image 1, each 9 by 9, with RGB(240, 246, 248) as the mask colour.
    if (collapsed.LoadBitmap(IDB_TREE_COLLAPSED) && expanded.LoadBitmap(IDB_TREE_EXPANDED) &&
        m_glyphs.Create(9, 9, ILC_COLOR24 | ILC_MASK, 2, 0)) {
        m_glyphs.Add(collapsed, RGB(240, 246, 248));
        m_glyphs.Add(expanded, RGB(240, 246, 248));
    }
    m_groupFont.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"\x5B8B\x4F53");
    m_userFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"\x5B8B\x4F53");
}

CBitmap* CDifferentHighTreeCtrl::Resource(UINT id)
{
    auto found = m_resources.find(id);
    if (found != m_resources.end())
        return found->second.get();
    std::unique_ptr<CBitmap> bitmap(new CBitmap);
    // A failed load is cached as NULL, so a missing bitmap is not tried again and the caller gets
    // NULL.
    if (!bitmap->LoadBitmap(id))
        bitmap.reset();
    CBitmap* result = bitmap.get();
    m_resources[id] = std::move(bitmap);
    return result;
}

HANDLE CDifferentHighTreeCtrl::MapMutex(BOOL lock) const
{
    // Giving the section no mutex lets code running inside a fill on the same thread reach the
    // model without waiting on the mutex that fill holds.
    if (!lock || (m_fillDepth > 0 && GetCurrentThreadId() == m_fillThread))
        return NULL; // not asked for, or this thread holds it for its fill
    return m_mapMutex;
}

// A fill is one guarded section, traced as a find (section 1): the items
// it puts in are not guarded one by one.
BOOL CDifferentHighTreeCtrl::BeginFill()
{
    // The fill object holds the mutex for its whole life, and m_fills stacks nested fills. On
    // failure the depth stays unchanged.
    std::unique_ptr<CTreeTraceFill> fill(new CTreeTraceFill(1, m_mapMutex, DHT_MAP_WAIT_SECONDS));
    if (!fill->Entered())
        return FALSE;
    m_fills.push_back(std::move(fill));
    m_fillThread = GetCurrentThreadId();
    m_fillDepth++;
    return TRUE;
}

void CDifferentHighTreeCtrl::EndFill()
{
    // An EndFill without a matching BeginFill is ignored. m_fillThread is not cleared.
    if (m_fillDepth <= 0)
        return;
    m_fillDepth--;
    m_fills.pop_back(); // the fill's end: the mutex is released
}

void CDifferentHighTreeCtrl::MarkLayoutChanged()
{
    m_layoutDirty = TRUE;
}

HTREEITEM CDifferentHighTreeCtrl::InsertItem(LPCWSTR text, HTREEITEM parent, const char* path, const char* jid,
                                             LPCWSTR name, BOOL isUser)
{
    if (text == NULL)
        text = L"";
    // A group's text changes with every count: the tree view asks for it
    // (TVN_GETDISPINFO) rather than keeping and measuring a copy.
    HTREEITEM item = CTreeCtrl::InsertItem(isUser ? text : LPSTR_TEXTCALLBACKW, parent != NULL ? parent : TVI_ROOT,
                                           TVI_LAST);
    if (item == NULL)
        return NULL;
    std::unique_ptr<ContactTreeItem> record(new ContactTreeItem);
    record->item = item;
    record->defaultPicture = IDB_CONTACT_OFFLINE;
    record->path = path != NULL ? path : "";
    record->jid = jid != NULL ? jid : "";
    record->name = name != NULL ? name : L"";
    record->displayText = text;
    record->shownText = text;
    record->isUser = isUser;
    // Placeholder rows are recognised only by their text, and RecountPath skips them.
    record->placeholder = wcscmp(text, TREE_PLACEHOLDER_TEXT) == 0;
    CTreeTraceSection section(1, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return item;
    // A NULL parent makes AddRow put the record at the top level.
    m_model.AddRow(std::move(record), parent);
    MarkLayoutChanged();
    return item;
}

ContactTreeItem* CDifferentHighTreeCtrl::AddWaitingUser(HTREEITEM group, LPCWSTR text, const char* jid, LPCWSTR name)
{
    if (jid == NULL || group == NULL)
        return NULL;
    // Guarded like a find, without its lines: a directory adds thousands.
    CTreeTraceSection section(0, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return NULL;
    BOOL first = FALSE;
    ContactTreeItem* record = m_model.AddWaiting(group, text, jid, name, &first);
    // The button is set only for the first waiting user and only while the window exists.
    if (record != NULL && first && m_hWnd != NULL) {
        // The expand button shows before the group has a child item.
        TVITEMW button = {};
        button.mask = TVIF_HANDLE | TVIF_CHILDREN;
        button.hItem = group;
        button.cChildren = 1;
        SetItem(&button);
    }
    return record;
}

BOOL CDifferentHighTreeCtrl::FillWaitingUsers(HTREEITEM group)
{
    if (group == NULL || m_hWnd == NULL)
        return TRUE;
    std::vector<ContactTreeItem*> rows;
    BOOL whole = TRUE;
    {
        CTreeTraceSection section(1, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
        if (!section.Entered())
            return FALSE;
        // An unknown group or one with nobody waiting needs nothing, so TRUE is returned.
        ContactTreeItem* parent = m_model.Find(group);
        if (parent == NULL || parent->waiting.empty())
            return TRUE;
        std::vector<HTREEITEM> items;
        items.reserve(parent->waiting.size());
        HTREEITEM after = TVI_FIRST; // the users go ahead of the child groups
        for (const auto& record : parent->waiting) {
            TVINSERTSTRUCTW insert = {};
            insert.hParent = group;
            insert.hInsertAfter = after;
            insert.item.mask = TVIF_TEXT;
            // The tree view copies this text when the item is inserted.
            insert.item.pszText = (LPWSTR)(LPCWSTR)record->displayText;
            HTREEITEM item = CTreeCtrl::InsertItem(&insert);
            if (item == NULL) {
                // After a failed insert, the users inserted so far are still promoted, the rest
                // keep waiting, and FALSE is returned.
                whole = FALSE;
                break;
            }
            items.push_back(item);
            // Each user goes after the previous one, so the tree order matches the waiting order
            // that PromoteWaiting relies on.
            after = item;
        }
        rows = m_model.PromoteWaiting(parent, items);
        MarkLayoutChanged();
    }
    // After the photos were loaded, a new row reads its own when it is
    // first painted: only the few rows in view touch the disk.
    if (m_avatarsLoaded)
        for (ContactTreeItem* record : rows)
            record->photoDue = record->avatar == NULL;
    return whole;
}

BOOL CDifferentHighTreeCtrl::GroupIsEmpty(HTREEITEM group)
{
    BOOL noneWaiting = TRUE;
    {
        // Asked once a department while filling: guarded without lines.
        CTreeTraceSection section(0, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
        // If the section cannot be entered, the group is reported as not empty.
        if (!section.Entered())
            return FALSE;
        ContactTreeItem* found = m_model.Find(group);
        noneWaiting = found == NULL || found->waiting.empty();
    }
    // Tree children are checked after the section is released. Without a window, only waiting
    // users decide.
    return noneWaiting && (m_hWnd == NULL || GetChildItem(group) == NULL);
}

int CDifferentHighTreeCtrl::RecordCount()
{
    return m_model.RecordCount();
}

ContactTreeItem* CDifferentHighTreeCtrl::FindItem(HTREEITEM item, BOOL lock)
{
    // Pass lock FALSE when the caller already holds the map mutex. The pointer stays valid until
    // its record is replaced or cleared.
    CTreeTraceSection section(1, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return NULL;
    return m_model.Find(item);
}

ContactTreeItem* CDifferentHighTreeCtrl::FindItemByJid(BOOL lock, const char* jid)
{
    CTreeTraceSection section(2, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || jid == NULL)
        return NULL;
    return m_model.FindByJid(jid);
}

void CDifferentHighTreeCtrl::SetItemText(const char* jid, LPCWSTR text)
{
    {
        CTreeTraceSection section(3, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
        if (!section.Entered() || jid == NULL)
            return;
        // An unknown jid returns before the invalidate, so nothing is repainted.
        if (!m_model.SetStatusText(jid, text))
            return;
    }
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::SetUserState(const char* jid, int state, int presence)
{
    if (jid == NULL)
        return;
    // This section is given no mutex.
    CTreeTraceSection section(7);
    if (m_model.RecordsOf(jid).empty())
        return;
    // A shown row's state changes its presence rank in DrawOrder, so the layout is rebuilt. A
    // waiting user changes only counts, but the window still repaints them.
    if (m_model.SetPresence(jid, state, presence, m_friendsRoot))
        MarkLayoutChanged();
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::SetAllOffline()
{
    CTreeTraceSection section(8);
    m_model.SetAllOffline(m_friendsRoot);
    MarkLayoutChanged();
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

TreeAvatar* CDifferentHighTreeCtrl::PictureFor(const CString& path)
{
    std::wstring key((LPCWSTR)path);
    // The cache is keyed by the lower-cased path, so the same file named in another case shares
    // one entry.
    for (wchar_t& c : key)
        c = towlower(c);
    auto found = m_pictures.find(key);
    if (found != m_pictures.end())
        return found->second.get();
    std::unique_ptr<TreeAvatar> picture(new TreeAvatar);
    if (!TreeAvatarLoad(path, picture.get()))
        return NULL; // not kept: a file that appears later is read then
    TreeAvatar* result = picture.get();
    m_pictures[key] = std::move(picture);
    return result;
}

CString CDifferentHighTreeCtrl::AvatarPathOf(const std::string& jid)
{
    CString path;
    AvatarInfo info = {};
    info.kind = AVATAR_KIND_CONTACT;
    // The lookup order is: the contact's stored image if the file exists, then the account's own
    // avatar for the user's own jid, then the skin's default picture.
    if (AvatarLoad(&info, jid.c_str()) == 0) {
        char* image = AvatarImagePath(&info);
        if (image != NULL && FileAttributes(image) != INVALID_FILE_ATTRIBUTES)
            path = CString::FromGbk(image);
        free(image);
    }
    // These fields are freed whatever AvatarLoad returned.
    free(info.mimeType);
    free(info.photo);
    free(info.jid);
    if (path.IsEmpty() && TreeIsOwnJid(jid.c_str()) && g_clientContext->account->avatar != NULL) {
        char* image = AvatarImagePath(g_clientContext->account->avatar);
        if (image != NULL && FileAttributes(image) != INVALID_FILE_ATTRIBUTES)
            path = CString::FromGbk(image);
        free(image);
    }
    if (path.IsEmpty())
        path = SkinFilePath(L"Avatar\\manbig_online.jpg");
    return path;
}

// paths: one avatar.xml read per jid.
void CDifferentHighTreeCtrl::LoadAvatar(ContactTreeItem* record, std::map<std::string, CString>* paths)
{
    std::string key = ContactTreeJidKey(record->jid.c_str());
    auto found = paths->find(key);
    if (found == paths->end())
        found = paths->emplace(key, AvatarPathOf(record->jid)).first;
    TreeAvatar* picture = PictureFor(found->second);
    if (picture != NULL)
        record->avatar = picture; // a picture that cannot be read leaves the old one
}

void CDifferentHighTreeCtrl::ReloadAvatars()
{
    CTreeTraceSection section(9);
    // This flag makes later fills mark their new rows photoDue.
    m_avatarsLoaded = TRUE;
    std::map<std::string, CString> paths;
    m_model.ForEachRow([this, &paths](ContactTreeItem* record) {
        if (!record->jid.empty())
            LoadAvatar(record, &paths);
        // Every visited row, groups included, is cleared of photoDue because it has just been
        // loaded. Waiting users are not visited here.
        record->photoDue = FALSE;
    });
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

std::vector<std::string> CDifferentHighTreeCtrl::OnlineUserJids()
{
    return m_model.OnlineJids();
}

void CDifferentHighTreeCtrl::SetUserAvatar(const char* jid, const wchar_t* picture)
{
    CTreeTraceSection section(10);
    if (jid == NULL || picture == NULL)
        return;
    // A new picture under an old name: read the file again.
    std::wstring key(picture);
    for (wchar_t& c : key)
        c = towlower(c);
    std::unique_ptr<TreeAvatar> fresh(new TreeAvatar);
    // If the new file cannot be read, the current pictures stay.
    if (!TreeAvatarLoad(picture, fresh.get()))
        return;
    auto found = m_pictures.find(key);
    TreeAvatar* shown;
    if (found != m_pictures.end()) {
        // Rows still point at the old entry: refill it in place.
        found->second->colour.Attach(fresh->colour.Detach());
        found->second->gray.Attach(fresh->gray.Detach());
        found->second->width = fresh->width;
        found->second->height = fresh->height;
        shown = found->second.get();
    } else {
        shown = fresh.get();
        m_pictures[key] = std::move(fresh);
    }
    // Every record of the jid, waiting users included, points at the picture.
    for (ContactTreeItem* record : m_model.RecordsOf(jid))
        record->avatar = shown;
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::UpdateGroupCounts(BOOL lock, HTREEITEM item)
{
    CTreeTraceSection section(4, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    // If the section cannot be entered, no counts change.
    if (section.Entered())
        m_model.RecountAbove(item, m_friendsRoot);
}

void CDifferentHighTreeCtrl::RecountAll()
{
    CTreeTraceSection section(4, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (section.Entered())
        m_model.RecountAll(m_friendsRoot);
}

void CDifferentHighTreeCtrl::RecountFriendsRoot(BOOL lock)
{
    CTreeTraceSection section(5, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (section.Entered())
        m_model.RecountFriendsRoot(m_friendsRoot);
}

BOOL CDifferentHighTreeCtrl::DeleteAllItems()
{
    BOOL done = TRUE;
    {
        // Clearing uses the shorter DHT_CLEAR_WAIT_SECONDS. If it cannot enter, nothing is cleared
        // and FALSE is returned.
        CTreeTraceSection section(19, MapMutex(TRUE), DHT_CLEAR_WAIT_SECONDS);
        if (!section.Entered())
            return FALSE;
        m_drawList.clear();
        if (m_hWnd != NULL)
            done = CTreeCtrl::DeleteAllItems();
        FreeRecords();
    }
    if (m_hWnd != NULL)
        Invalidate(FALSE);
    return done;
}

void CDifferentHighTreeCtrl::RebuildDrawList()
{
    CTreeTraceSection section(18, MapMutex(TRUE), DHT_CLEAR_WAIT_SECONDS);
    if (!section.Entered())
        return;
    m_drawList.clear();
    // The dirty flag is cleared even without a window, leaving an empty list.
    m_layoutDirty = FALSE;
    if (m_hWnd == NULL)
        return;
    std::vector<ContactTreeItem*> order = m_model.DrawOrder([this](const ContactTreeItem* record) {
        return (GetItemState(record->item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    });
    int top = 0;
    m_drawList.reserve(order.size());
    for (ContactTreeItem* record : order) {
        int height = record->isUser ? CONTACT_TREE_USER_ROW : CONTACT_TREE_GROUP_ROW;
        // Tops accumulate in draw order. For example, for a group row and then two user rows, the
        // tops are 0, CONTACT_TREE_GROUP_ROW, and CONTACT_TREE_GROUP_ROW + CONTACT_TREE_USER_ROW.
        m_drawList.push_back(Row{record, top, height});
        top += height;
    }
    RepaintIfViewMoved(); // a fill or a removal may have moved the view's own rows
}

void CDifferentHighTreeCtrl::EnsureDrawList()
{
    if (m_layoutDirty)
        RebuildDrawList();
}

std::vector<HTREEITEM> CDifferentHighTreeCtrl::DrawList()
{
    EnsureDrawList();
    std::vector<HTREEITEM> items;
    for (const Row& row : m_drawList)
        items.push_back(row.record->item);
    return items;
}

int CDifferentHighTreeCtrl::TotalHeight()
{
    EnsureDrawList();
    CTreeTraceSection section(21, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || m_drawList.empty())
        return 0;
    const Row& last = m_drawList.back();
    // The total is the bottom of the last row; it is 0 when the list is empty or the section
    // fails.
    return last.top + last.height;
}

HTREEITEM CDifferentHighTreeCtrl::HitTest(int x, int y)
{
    (void)x;
    EnsureDrawList();
    CTreeTraceSection section(20, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || y < 0)
        return NULL;
    // y is in client coordinates and m_scrollOffset turns it into content coordinates. x is not
    // used, so a row is hit across its whole width.
    int contentY = y + m_scrollOffset;
    // Rows are in ascending order: find the first whose bottom passes y.
    auto it = std::upper_bound(m_drawList.begin(), m_drawList.end(), contentY,
                               [](int value, const Row& row) { return value < row.top + row.height; });
    // For example, with rows [0, 20) and [20, 56) and an offset of 10, y = 15 gives content y 25.
    // The first bottom above 25 is 56, the top 20 is at most 25, so the second row is hit.
    return it != m_drawList.end() && it->top <= contentY ? it->record->item : NULL;
}

CRect CDifferentHighTreeCtrl::RowRect(HTREEITEM item)
{
    EnsureDrawList();
    CRect client;
    GetClientRect(&client);
    // This is a linear scan. An item not in the draw list, such as one under a collapsed group or
    // an unknown one, gives an empty rectangle.
    for (const Row& row : m_drawList)
        if (row.record->item == item)
            return CRect(0, row.top - m_scrollOffset, client.right, row.top - m_scrollOffset + row.height);
    return CRect(0, 0, 0, 0);
}

void CDifferentHighTreeCtrl::SendHeightToPanel()
{
    HWND parent = m_hWnd != NULL ? ::GetParent(m_hWnd) : NULL;
    // The height goes in wParam with 1 in lParam, and only while the control has a parent window.
    if (parent != NULL)
        ::SendMessageW(parent, WM_TREE_CONTENT_HEIGHT, (WPARAM)TotalHeight(), 1);
}
