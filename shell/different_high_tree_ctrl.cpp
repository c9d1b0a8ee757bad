/*
 * different_high_tree_ctrl.cpp - the contact tree's items, presence states,
 * group counts, photos and layout (different_high_tree_ctrl.h). Painting and
 * the mouse are in different_high_tree_paint.cpp.
 */
#include "shell/different_high_tree_ctrl.h"

#include <algorithm>
#include <set>

#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "foundation/threads.h"
#include "res/resource.h"
#include "shell/tree_actions.h"
#include "shell/tree_trace.h"
#include "uikit/skin_path.h"

const int DHT_MAP_WAIT_SECONDS = -1;
const int DHT_CLEAR_WAIT_SECONDS = 5;

static std::string Lower(const char* text)
{
    std::string out(text != NULL ? text : "");
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

CDifferentHighTreeCtrl::CDifferentHighTreeCtrl()
{
    m_mapMutex = SysCreateMutex();
    m_paintMutex = SysCreateMutex();
    m_paintStartMutex = SysCreateMutex();
}

CDifferentHighTreeCtrl::~CDifferentHighTreeCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
    FreeRecords();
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
    m_drawList.clear();
    m_roots.clear();
    m_children.clear();
    m_groups.clear();
    m_byJid.clear();
    m_waitingCount = 0;
    m_items.clear();
    m_hoverItem = m_currentItem = m_friendsRoot = NULL;
    m_layoutDirty = TRUE;
}

void CDifferentHighTreeCtrl::InitTree()
{
    SetItemHeight(CONTACT_TREE_USER_ROW);
    EnableToolTips(TRUE);
    CBitmap collapsed, expanded;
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
    if (!bitmap->LoadBitmap(id))
        bitmap.reset();
    CBitmap* result = bitmap.get();
    m_resources[id] = std::move(bitmap);
    return result;
}

HANDLE CDifferentHighTreeCtrl::MapMutex(BOOL lock) const
{
    if (!lock || (m_fillDepth > 0 && GetCurrentThreadId() == m_fillThread))
        return NULL; // not asked for, or this thread holds it for its fill
    return m_mapMutex;
}

// A fill is one guarded section, traced as a find (section 1): the items
// it puts in are not guarded one by one.
BOOL CDifferentHighTreeCtrl::BeginFill()
{
    if (!TreeTraceFillEnter(1, m_mapMutex, DHT_MAP_WAIT_SECONDS))
        return FALSE;
    m_fillThread = GetCurrentThreadId();
    m_fillDepth++;
    return TRUE;
}

void CDifferentHighTreeCtrl::EndFill()
{
    if (m_fillDepth <= 0)
        return;
    m_fillDepth--;
    TreeTraceFillLeave(1, m_mapMutex);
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
    record->sequence = ++m_sequence;
    record->placeholder = wcscmp(text, TREE_PLACEHOLDER_TEXT) == 0;
    CTreeTraceSection section(1, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return item;
    if (parent != NULL && parent != TVI_ROOT) {
        record->hasParent = TRUE;
        auto up = m_items.find(parent);
        if (up != m_items.end()) {
            record->indent = up->second->indent + 16;
            record->parentPath = up->second->path;
            record->parent = up->second.get();
        }
    }
    ContactTreeItem* raw = record.get();
    auto old = m_items.find(item);
    if (old != m_items.end())
        Unlink(old->second.get());
    (raw->parent != NULL ? raw->parent->children : m_roots).push_back(raw);
    m_children[raw->parentPath].push_back(raw);
    if (!raw->isUser && m_groups.find(raw->path) == m_groups.end())
        m_groups[raw->path] = raw;
    IndexJid(raw);
    m_items[item] = std::move(record);
    MarkLayoutChanged();
    return item;
}

void CDifferentHighTreeCtrl::IndexJid(ContactTreeItem* record)
{
    if (!record->jid.empty())
        m_byJid[Lower(record->jid.c_str())].push_back(record);
}

void CDifferentHighTreeCtrl::ForgetJid(ContactTreeItem* record)
{
    if (record->jid.empty())
        return;
    auto found = m_byJid.find(Lower(record->jid.c_str()));
    if (found == m_byJid.end())
        return;
    std::vector<ContactTreeItem*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
    if (list.empty())
        m_byJid.erase(found);
}

ContactTreeItem* CDifferentHighTreeCtrl::AddWaitingUser(HTREEITEM group, LPCWSTR text, const char* jid, LPCWSTR name)
{
    if (jid == NULL || group == NULL)
        return NULL;
    // Guarded like a find, without its lines: a directory adds thousands.
    CTreeTraceSection section(0, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return NULL;
    auto up = m_items.find(group);
    if (up == m_items.end())
        return NULL;
    ContactTreeItem* parent = up->second.get();
    std::unique_ptr<ContactTreeItem> record(new ContactTreeItem);
    record->defaultPicture = IDB_CONTACT_OFFLINE;
    record->path = parent->path;
    record->parentPath = parent->path;
    record->parent = parent;
    record->hasParent = TRUE;
    record->indent = parent->indent + 16;
    record->jid = jid;
    record->name = name != NULL ? name : L"";
    record->displayText = text != NULL ? text : L"";
    record->shownText = record->displayText;
    record->isUser = TRUE;
    record->sequence = ++m_sequence;
    ContactTreeItem* raw = record.get();
    parent->waiting.push_back(std::move(record));
    IndexJid(raw);
    m_waitingCount++;
    if (parent->waiting.size() == 1 && m_hWnd != NULL) {
        // The expand button shows before the group has a child item.
        TVITEMW button = {};
        button.mask = TVIF_HANDLE | TVIF_CHILDREN;
        button.hItem = group;
        button.cChildren = 1;
        SetItem(&button);
    }
    return raw;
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
        auto up = m_items.find(group);
        if (up == m_items.end() || up->second->waiting.empty())
            return TRUE;
        ContactTreeItem* parent = up->second.get();
        std::vector<std::unique_ptr<ContactTreeItem>>& waiting = parent->waiting;
        rows.reserve(waiting.size());
        std::vector<ContactTreeItem*>& siblings = m_children[parent->path];
        HTREEITEM after = TVI_FIRST; // the users go ahead of the child groups
        size_t done = 0;
        for (; done < waiting.size(); done++) {
            ContactTreeItem* record = waiting[done].get();
            TVINSERTSTRUCTW insert = {};
            insert.hParent = group;
            insert.hInsertAfter = after;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = (LPWSTR)(LPCWSTR)record->displayText;
            HTREEITEM item = CTreeCtrl::InsertItem(&insert);
            if (item == NULL) {
                whole = FALSE;
                break;
            }
            record->item = item;
            after = item;
            rows.push_back(record);
            siblings.push_back(record);
            m_items[item] = std::move(waiting[done]);
        }
        waiting.erase(waiting.begin(), waiting.begin() + done);
        m_waitingCount -= (int)done;
        parent->children.insert(parent->children.begin(), rows.begin(), rows.end());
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
        if (!section.Entered())
            return FALSE;
        auto found = m_items.find(group);
        noneWaiting = found == m_items.end() || found->second->waiting.empty();
    }
    return noneWaiting && (m_hWnd == NULL || GetChildItem(group) == NULL);
}

int CDifferentHighTreeCtrl::RecordCount()
{
    return (int)m_items.size() + m_waitingCount;
}

// Takes a record that is about to be replaced out of the lists that name it.
void CDifferentHighTreeCtrl::Unlink(ContactTreeItem* record)
{
    auto drop = [record](std::vector<ContactTreeItem*>& list) {
        list.erase(std::remove(list.begin(), list.end(), record), list.end());
    };
    drop(m_children[record->parentPath]);
    drop(record->parent != NULL ? record->parent->children : m_roots);
    ForgetJid(record);
    for (auto& waiting : record->waiting)
        ForgetJid(waiting.get());
    m_waitingCount -= (int)record->waiting.size();
    for (ContactTreeItem* child : record->children)
        child->parent = NULL;
    auto group = m_groups.find(record->path);
    if (group != m_groups.end() && group->second == record)
        m_groups.erase(group);
}

ContactTreeItem* CDifferentHighTreeCtrl::FindItem(HTREEITEM item, BOOL lock)
{
    CTreeTraceSection section(1, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return NULL;
    auto found = m_items.find(item);
    return found != m_items.end() ? found->second.get() : NULL;
}

ContactTreeItem* CDifferentHighTreeCtrl::FindItemByJid(BOOL lock, const char* jid)
{
    CTreeTraceSection section(2, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || jid == NULL)
        return NULL;
    // The first in the order added.
    auto found = m_byJid.find(Lower(jid));
    if (found == m_byJid.end())
        return NULL;
    ContactTreeItem* first = NULL;
    for (ContactTreeItem* record : found->second)
        if (first == NULL || record->sequence < first->sequence)
            first = record;
    return first;
}

void CDifferentHighTreeCtrl::SetItemText(const char* jid, LPCWSTR text)
{
    {
        CTreeTraceSection section(3, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
        if (!section.Entered() || jid == NULL)
            return;
        auto found = m_byJid.find(Lower(jid));
        if (found == m_byJid.end())
            return;
        for (ContactTreeItem* record : found->second)
            record->statusText = text != NULL ? text : L"";
    }
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::ApplyPresence(ContactTreeItem* record, int state, int presence)
{
    record->state = state;
    if (state == TREE_STATE_AWAY)
        record->stateMark = IDB_STATE_AWAY;
    else if (state == TREE_STATE_BUSY)
        record->stateMark = IDB_STATE_BUSY;
    else
        record->stateMark = 0;
    if (presence == TREE_PRESENCE_ONLINE) {
        if (record->avatar == NULL)
            record->defaultPicture = IDB_CONTACT_ONLINE;
        record->online = TRUE;
    } else if (presence == TREE_PRESENCE_OFFLINE) {
        if (record->avatar == NULL)
            record->defaultPicture = IDB_CONTACT_OFFLINE;
        record->online = FALSE;
    }
}

void CDifferentHighTreeCtrl::SetUserState(const char* jid, int state, int presence)
{
    if (jid == NULL)
        return;
    CTreeTraceSection section(7);
    auto found = m_byJid.find(Lower(jid));
    if (found == m_byJid.end())
        return;
    BOOL shown = FALSE; // a row changed (a waiting user changes the counts only)
    for (ContactTreeItem* record : found->second) {
        ApplyPresence(record, state, presence);
        shown |= record->item != NULL;
    }
    for (ContactTreeItem* record : found->second)
        RecountChain(record->parentPath);
    if (shown)
        MarkLayoutChanged();
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

void CDifferentHighTreeCtrl::SetAllOffline()
{
    CTreeTraceSection section(8);
    std::set<std::string> paths;
    for (auto& entry : m_byJid) {
        for (ContactTreeItem* record : entry.second) {
            if (record->online) {
                ApplyPresence(record, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
                paths.insert(record->parentPath);
            }
        }
    }
    for (const std::string& path : paths)
        RecountChain(path);
    MarkLayoutChanged();
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

TreeAvatar* CDifferentHighTreeCtrl::PictureFor(const CString& path)
{
    std::wstring key((LPCWSTR)path);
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
    if (AvatarLoad(&info, jid.c_str()) == 0) {
        char* image = AvatarImagePath(&info);
        if (image != NULL && GetFileAttributesA(image) != INVALID_FILE_ATTRIBUTES)
            path = CString::FromGbk(image);
        free(image);
    }
    free(info.mimeType);
    free(info.photo);
    free(info.jid);
    if (path.IsEmpty() && TreeIsOwnJid(jid.c_str()) && g_clientContext->account->avatar != NULL) {
        char* image = AvatarImagePath(g_clientContext->account->avatar);
        if (image != NULL && GetFileAttributesA(image) != INVALID_FILE_ATTRIBUTES)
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
    std::string key = Lower(record->jid.c_str());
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
    m_avatarsLoaded = TRUE;
    std::map<std::string, CString> paths;
    for (auto& entry : m_items) {
        if (!entry.second->jid.empty())
            LoadAvatar(entry.second.get(), &paths);
        entry.second->photoDue = FALSE;
    }
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

std::vector<std::string> CDifferentHighTreeCtrl::OnlineUserJids()
{
    std::vector<const ContactTreeItem*> online;
    for (auto& entry : m_byJid)
        for (const ContactTreeItem* record : entry.second)
            if (record->online)
                online.push_back(record);
    std::sort(online.begin(), online.end(),
              [](const ContactTreeItem* a, const ContactTreeItem* b) { return a->sequence < b->sequence; });
    std::vector<std::string> jids;
    for (const ContactTreeItem* record : online)
        jids.push_back(record->jid);
    return jids;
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
    auto rows = m_byJid.find(Lower(jid));
    if (rows != m_byJid.end())
        for (ContactTreeItem* record : rows->second)
            record->avatar = shown;
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

// Recounts the group of groupPath; with onlyPopulated a group that holds no
// user anywhere below it keeps its plain name (as no member's count reached
// it). TRUE when the group shows counts.
BOOL CDifferentHighTreeCtrl::RecountPath(const std::string& groupPath, BOOL onlyPopulated)
{
    auto group = m_groups.find(groupPath);
    if (group == m_groups.end())
        return FALSE;
    int online = 0, total = 0;
    auto children = m_children.find(groupPath);
    if (children != m_children.end()) {
        for (ContactTreeItem* child : children->second) {
            if (child->placeholder)
                continue;
            if (child->isUser) {
                total++;
                if (child->online)
                    online++;
            } else if (child != group->second) {
                online += child->onlineCount;
                total += child->totalCount;
            }
        }
    }
    ContactTreeItem* record = group->second;
    for (const auto& user : record->waiting) {
        total++;
        if (user->online)
            online++;
    }
    if (onlyPopulated && total == 0 && record->shownText == record->displayText)
        return FALSE;
    record->onlineCount = online > 0 ? online : 0;
    record->totalCount = total;
    record->shownText.Format(L"%s[%d/%d]", (LPCWSTR)record->displayText, record->onlineCount, record->totalCount);
    return TRUE;
}

void CDifferentHighTreeCtrl::UpdateGroupCounts(BOOL lock, HTREEITEM item)
{
    CTreeTraceSection section(4, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return;
    auto found = m_items.find(item);
    if (found != m_items.end())
        RecountChain(found->second->parentPath);
}

void CDifferentHighTreeCtrl::RecountAll()
{
    CTreeTraceSection section(4, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered())
        return;
    // Deepest first: a group adds up its child groups' figures.
    std::vector<std::pair<int, std::string>> groups;
    groups.reserve(m_groups.size());
    for (auto& entry : m_groups)
        groups.push_back({entry.second->indent, entry.first});
    std::sort(groups.begin(), groups.end(),
              [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) { return a.first > b.first; });
    BOOL counted = FALSE;
    for (auto& group : groups)
        counted |= RecountPath(group.second, TRUE);
    if (counted)
        RecountFriendsRoot(FALSE); // as after any member's count
}

// Recounts the group of path and every group above it.
void CDifferentHighTreeCtrl::RecountChain(std::string path)
{
    for (int depth = 0; depth < 256 && !path.empty(); depth++) {
        RecountPath(path);
        auto group = m_groups.find(path);
        if (group == m_groups.end())
            break;
        if (m_friendsRoot != NULL && group->second->item != m_friendsRoot)
            RecountFriendsRoot(FALSE);
        if (group->second->parentPath == path)
            break;
        path = group->second->parentPath;
    }
}

void CDifferentHighTreeCtrl::RecountFriendsRoot(BOOL lock)
{
    CTreeTraceSection section(5, MapMutex(lock), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || m_friendsRoot == NULL)
        return;
    auto found = m_items.find(m_friendsRoot);
    if (found != m_items.end())
        RecountPath(found->second->path);
}

BOOL CDifferentHighTreeCtrl::DeleteAllItems()
{
    BOOL done = TRUE;
    {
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
    m_layoutDirty = FALSE;
    if (m_hWnd == NULL)
        return;
    // Depth first from the first root item, into expanded items only.
    std::vector<ContactTreeItem*> order;
    order.reserve(m_items.size());
    AppendRows(m_roots, 0, &order);
    int top = 0;
    m_drawList.reserve(order.size());
    for (ContactTreeItem* record : order) {
        int height = record->isUser ? CONTACT_TREE_USER_ROW : CONTACT_TREE_GROUP_ROW;
        m_drawList.push_back(Row{record, top, height});
        top += height;
    }
    RepaintIfViewMoved(); // a fill or a removal may have moved the view's own rows
}

static int PresenceRank(const ContactTreeItem* record)
{
    switch (record->state) {
    case TREE_STATE_ONLINE: return 0;
    case TREE_STATE_BUSY: return 1;
    case TREE_STATE_AWAY: return 2;
    default: return 3;
    }
}

// Appends siblings (and the children of the expanded ones) in display order:
// inside each run of user rows online users first, then busy, then away,
// the rest in tree order.
void CDifferentHighTreeCtrl::AppendRows(const std::vector<ContactTreeItem*>& siblings, int depth,
                                        std::vector<ContactTreeItem*>* out)
{
    size_t first = out->size();
    out->insert(out->end(), siblings.begin(), siblings.end());
    size_t i = first;
    while (i < out->size()) {
        if (!(*out)[i]->isUser) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < out->size() && (*out)[j]->isUser)
            j++;
        std::stable_sort(out->begin() + i, out->begin() + j, [](const ContactTreeItem* a, const ContactTreeItem* b) {
            return PresenceRank(a) < PresenceRank(b);
        });
        i = j;
    }
    if (depth >= 256)
        return;
    // Children go right after their parent: rebuild the tail in order.
    std::vector<ContactTreeItem*> run(out->begin() + first, out->end());
    out->resize(first);
    for (ContactTreeItem* record : run) {
        out->push_back(record);
        if (!record->children.empty() && (GetItemState(record->item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0)
            AppendRows(record->children, depth + 1, out);
    }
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
    return last.top + last.height;
}

HTREEITEM CDifferentHighTreeCtrl::HitTest(int x, int y)
{
    (void)x;
    EnsureDrawList();
    CTreeTraceSection section(20, MapMutex(TRUE), DHT_MAP_WAIT_SECONDS);
    if (!section.Entered() || y < 0)
        return NULL;
    int contentY = y + m_scrollOffset;
    // Rows are in ascending order: find the first whose bottom passes y.
    auto it = std::upper_bound(m_drawList.begin(), m_drawList.end(), contentY,
                               [](int value, const Row& row) { return value < row.top + row.height; });
    return it != m_drawList.end() && it->top <= contentY ? it->record->item : NULL;
}

CRect CDifferentHighTreeCtrl::RowRect(HTREEITEM item)
{
    EnsureDrawList();
    CRect client;
    GetClientRect(&client);
    for (const Row& row : m_drawList)
        if (row.record->item == item)
            return CRect(0, row.top - m_scrollOffset, client.right, row.top - m_scrollOffset + row.height);
    return CRect(0, 0, 0, 0);
}

void CDifferentHighTreeCtrl::SendHeightToPanel()
{
    HWND parent = m_hWnd != NULL ? ::GetParent(m_hWnd) : NULL;
    if (parent != NULL)
        ::SendMessageW(parent, WM_TREE_CONTENT_HEIGHT, (WPARAM)TotalHeight(), 1);
}
