/*
 * contact_tree_model.cpp - the contact tree's records, counts, presence and
 * draw order (contact_tree_model.h).
 */
#include "shell/contact_tree_model.h"

#include <algorithm>
#include <set>

#include "res/resource.h"
#include "shell/tree_defs.h"

// NULL becomes an empty key, and only the bytes 'A' to 'Z' are lowered; other bytes, non-ASCII
// ones included, stay as they are. For example, "Bob@Host" and "bob@HOST" both become "bob@host",
// so they share one m_byJid entry.
std::string ContactTreeJidKey(const char* text)
{
    std::string out(text != NULL ? text : "");
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

void ContactTreeApplyPresence(ContactTreeItem* record, int state, int presence)
{
    record->state = state;
    // Only away and busy get a state mark; every other state clears it to 0.
    if (state == TREE_STATE_AWAY)
        record->stateMark = IDB_STATE_AWAY;
    else if (state == TREE_STATE_BUSY)
        record->stateMark = IDB_STATE_BUSY;
    else
        record->stateMark = 0;
    if (presence == TREE_PRESENCE_ONLINE) {
        // The default picture is set only while no avatar is attached, so a loaded photo is not
        // replaced by the stock online or offline bitmap.
        if (record->avatar == NULL)
            record->defaultPicture = IDB_CONTACT_ONLINE;
        record->online = TRUE;
    } else if (presence == TREE_PRESENCE_OFFLINE) {
        if (record->avatar == NULL)
            record->defaultPicture = IDB_CONTACT_OFFLINE;
        record->online = FALSE;
    }
}

ContactTreeItem* ContactTreeModel::AddRow(std::unique_ptr<ContactTreeItem> record, HTREEITEM parent)
{
    // The sequence is the add order shared by rows and waiting users; FindByJid and OnlineJids
    // rank records by it.
    record->sequence = ++m_sequence;
    // Both NULL and TVI_ROOT mean the top level. A parent handle that has no record still sets
    // hasParent but leaves parent NULL, so the record goes into m_roots.
    if (parent != NULL && parent != TVI_ROOT) {
        record->hasParent = TRUE;
        auto up = m_items.find(parent);
        if (up != m_items.end()) {
            // Each level sits 16 beyond its parent. RecountAll relies on this: a larger indent
            // means a deeper group.
            record->indent = up->second->indent + 16;
            record->parentPath = up->second->path;
            record->parent = up->second.get();
        }
    }
    ContactTreeItem* raw = record.get();
    auto old = m_items.find(raw->item);
    if (old != m_items.end())
        Unlink(old->second.get());
    (raw->parent != NULL ? raw->parent->children : m_roots).push_back(raw);
    // m_children is keyed by path, not by record, so every record whose parent has this path
    // shares one list.
    m_children[raw->parentPath].push_back(raw);
    // Only the first group record of a path is registered; a later group with the same path does
    // not take its place.
    if (!raw->isUser && m_groups.find(raw->path) == m_groups.end())
        m_groups[raw->path] = raw;
    IndexJid(raw);
    m_items[raw->item] = std::move(record);
    return raw;
}

// The waiting user gets no tree item and does not enter m_items. The group's waiting vector owns
// it until PromoteWaiting moves it.
ContactTreeItem* ContactTreeModel::AddWaiting(HTREEITEM groupItem, LPCWSTR text, const char* jid, LPCWSTR name,
                                              BOOL* firstWaiting)
{
    if (jid == NULL || groupItem == NULL)
        return NULL;
    auto up = m_items.find(groupItem);
    if (up == m_items.end())
        return NULL;
    ContactTreeItem* parent = up->second.get();
    std::unique_ptr<ContactTreeItem> record(new ContactTreeItem);
    record->defaultPicture = IDB_CONTACT_OFFLINE;
    record->path = parent->path;
    // Both path and parentPath are the group's, so a presence change recounts that group through
    // the user's parentPath.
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
    // RecordCount adds this counter to the m_items size.
    m_waitingCount++;
    if (firstWaiting != NULL)
        *firstWaiting = parent->waiting.size() == 1;
    return raw;
}

std::vector<ContactTreeItem*> ContactTreeModel::PromoteWaiting(ContactTreeItem* group,
                                                               const std::vector<HTREEITEM>& items)
{
    std::vector<ContactTreeItem*> rows;
    std::vector<std::unique_ptr<ContactTreeItem>>& waiting = group->waiting;
    // When fewer items are given than users are waiting, for example because an insert failed,
    // only that many are promoted and the rest keep waiting.
    size_t count = std::min(items.size(), waiting.size());
    rows.reserve(count);
    std::vector<ContactTreeItem*>& siblings = m_children[group->path];
    for (size_t i = 0; i < count; i++) {
        // The raw pointer is taken before the move, and the record object itself does not move.
        // Because of this, its m_byJid entries stay valid without being indexed again.
        ContactTreeItem* record = waiting[i].get();
        record->item = items[i];
        rows.push_back(record);
        siblings.push_back(record);
        m_items[items[i]] = std::move(waiting[i]);
    }
    // The moved-from null slots are exactly the first count entries, and this removes them.
    waiting.erase(waiting.begin(), waiting.begin() + count);
    m_waitingCount -= (int)count;
    // The new rows go to the front of the group's children, in the same order the control inserted
    // them after TVI_FIRST, so DrawOrder puts them ahead of the child groups.
    group->children.insert(group->children.begin(), rows.begin(), rows.end());
    return rows;
}

void ContactTreeModel::Clear()
{
    m_roots.clear();
    m_children.clear();
    m_groups.clear();
    m_byJid.clear();
    m_waitingCount = 0;
    // m_items goes last because it owns the records (and, through them, the waiting users) that
    // the other containers point to. m_sequence is not reset.
    m_items.clear();
}

void ContactTreeModel::IndexJid(ContactTreeItem* record)
{
    // A record with an empty jid is never indexed, so it cannot be found by jid. The same jid
    // under several groups gives one list holding every record.
    if (!record->jid.empty())
        m_byJid[ContactTreeJidKey(record->jid.c_str())].push_back(record);
}

void ContactTreeModel::ForgetJid(ContactTreeItem* record)
{
    if (record->jid.empty())
        return;
    auto found = m_byJid.find(ContactTreeJidKey(record->jid.c_str()));
    if (found == m_byJid.end())
        return;
    std::vector<ContactTreeItem*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), record), list.end());
    // An emptied list is dropped, so m_byJid keeps only jids that still have a record.
    if (list.empty())
        m_byJid.erase(found);
}

// Takes a record that is about to be replaced out of the lists that name it.
void ContactTreeModel::Unlink(ContactTreeItem* record)
{
    auto drop = [record](std::vector<ContactTreeItem*>& list) {
        list.erase(std::remove(list.begin(), list.end(), record), list.end());
    };
    // The operator[] here creates an empty list if the path has none.
    drop(m_children[record->parentPath]);
    drop(record->parent != NULL ? record->parent->children : m_roots);
    ForgetJid(record);
    // The replaced record's waiting users are freed along with it, so their index entries and
    // their share of m_waitingCount go too.
    for (auto& waiting : record->waiting)
        ForgetJid(waiting.get());
    m_waitingCount -= (int)record->waiting.size();
    // The children's back pointers are cleared because their parent record is about to be freed.
    for (ContactTreeItem* child : record->children)
        child->parent = NULL;
    auto group = m_groups.find(record->path);
    // The entry is erased only if it names this record; a different group registered under the
    // path stays.
    if (group != m_groups.end() && group->second == record)
        m_groups.erase(group);
}

ContactTreeItem* ContactTreeModel::Find(HTREEITEM item) const
{
    auto found = m_items.find(item);
    return found != m_items.end() ? found->second.get() : NULL;
}

const std::vector<ContactTreeItem*>& ContactTreeModel::RecordsOf(const char* jid) const
{
    // For an unknown or NULL jid, a reference to a static empty vector is returned. A returned
    // list is valid only until m_byJid next changes.
    static const std::vector<ContactTreeItem*> none;
    if (jid == NULL)
        return none;
    auto found = m_byJid.find(ContactTreeJidKey(jid));
    return found != m_byJid.end() ? found->second : none;
}

ContactTreeItem* ContactTreeModel::FindByJid(const char* jid) const
{
    ContactTreeItem* first = NULL;
    for (ContactTreeItem* record : RecordsOf(jid))
        if (first == NULL || record->sequence < first->sequence)
            first = record;
    return first;
}

void ContactTreeModel::ForEachRow(const std::function<void(ContactTreeItem*)>& visit)
{
    // Visit order follows the unordered_map, so it is unspecified. Waiting users are not visited.
    for (auto& entry : m_items)
        visit(entry.second.get());
}

std::vector<std::string> ContactTreeModel::OnlineJids() const
{
    std::vector<const ContactTreeItem*> online;
    for (auto& entry : m_byJid)
        for (const ContactTreeItem* record : entry.second)
            if (record->online)
                online.push_back(record);
    // Records are collected from every jid and then sorted by add order. A jid with two online
    // records appears twice.
    std::sort(online.begin(), online.end(),
              [](const ContactTreeItem* a, const ContactTreeItem* b) { return a->sequence < b->sequence; });
    std::vector<std::string> jids;
    for (const ContactTreeItem* record : online)
        jids.push_back(record->jid);
    return jids;
}

BOOL ContactTreeModel::SetStatusText(const char* jid, LPCWSTR text)
{
    const std::vector<ContactTreeItem*>& records = RecordsOf(jid);
    for (ContactTreeItem* record : records)
        record->statusText = text != NULL ? text : L"";
    // The result is FALSE for an unknown or NULL jid.
    return !records.empty();
}

BOOL ContactTreeModel::SetPresence(const char* jid, int state, int presence, HTREEITEM friendsRoot)
{
    BOOL shown = FALSE; // a row changed (a waiting user changes the counts only)
    const std::vector<ContactTreeItem*>& records = RecordsOf(jid);
    for (ContactTreeItem* record : records) {
        ContactTreeApplyPresence(record, state, presence);
        shown |= record->item != NULL;
    }
    // Recounting starts only after every record of the jid has its new presence, so each group sum
    // sees all of them.
    for (ContactTreeItem* record : records)
        RecountChain(record->parentPath, friendsRoot);
    return shown;
}

void ContactTreeModel::SetAllOffline(HTREEITEM friendsRoot)
{
    // The set holds each parent path once, so a group with many online users is recounted once.
    // Records already offline are left untouched.
    std::set<std::string> paths;
    for (auto& entry : m_byJid) {
        for (ContactTreeItem* record : entry.second) {
            if (record->online) {
                ContactTreeApplyPresence(record, TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE);
                paths.insert(record->parentPath);
            }
        }
    }
    for (const std::string& path : paths)
        RecountChain(path, friendsRoot);
}

// Recounts the group of groupPath; with onlyPopulated a group that holds no
// user anywhere below it keeps its plain name (as no member's count reached
// it). TRUE when the group shows counts.
BOOL ContactTreeModel::RecountPath(const std::string& groupPath, BOOL onlyPopulated)
{
    auto group = m_groups.find(groupPath);
    if (group == m_groups.end())
        return FALSE;
    int online = 0, total = 0;
    // Every record whose parentPath is this path is counted here. Child groups contribute their
    // stored counts, so they must already be recounted; RecountAll and RecountChain both go from
    // the deepest group upward.
    auto children = m_children.find(groupPath);
    if (children != m_children.end()) {
        for (ContactTreeItem* child : children->second) {
            // Placeholder rows never count.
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
    // Waiting users count as well. For example: two user rows with one online, a child group
    // showing [3/5] and one offline waiting user give online 4 and total 8, and the text becomes
    // "Name[4/8]".
    for (const auto& user : record->waiting) {
        total++;
        if (user->online)
            online++;
    }
    // A group already showing counts (shownText differs from displayText) is still recounted and
    // can drop to [0/0].
    if (onlyPopulated && total == 0 && record->shownText == record->displayText)
        return FALSE;
    record->onlineCount = online > 0 ? online : 0;
    record->totalCount = total;
    record->shownText.Format(L"%s[%d/%d]", (LPCWSTR)record->displayText, record->onlineCount, record->totalCount);
    return TRUE;
}

void ContactTreeModel::RecountAbove(HTREEITEM item, HTREEITEM friendsRoot)
{
    // The walk starts at the item's parentPath, so for a group item the group above it is
    // recounted, not the item itself. An unknown item does nothing.
    ContactTreeItem* record = Find(item);
    if (record != NULL)
        RecountChain(record->parentPath, friendsRoot);
}

void ContactTreeModel::RecountAll(HTREEITEM friendsRoot)
{
    // Deepest first: a group adds up its child groups' figures.
    std::vector<std::pair<int, std::string>> groups;
    groups.reserve(m_groups.size());
    for (auto& entry : m_groups)
        groups.push_back({entry.second->indent, entry.first});
    // std::sort is not stable, so groups with the same indent come in any order; siblings do not
    // depend on each other.
    std::sort(groups.begin(), groups.end(),
              [](const std::pair<int, std::string>& a, const std::pair<int, std::string>& b) { return a.first > b.first; });
    BOOL counted = FALSE;
    for (auto& group : groups)
        counted |= RecountPath(group.second, TRUE);
    if (counted)
        RecountFriendsRoot(friendsRoot); // as after any member's count
}

// Recounts the group of path and every group above it.
void ContactTreeModel::RecountChain(std::string path, HTREEITEM friendsRoot)
{
    // The cap of 256 steps bounds the walk even if parent paths lead back into one another.
    for (int depth = 0; depth < 256 && !path.empty(); depth++) {
        RecountPath(path, FALSE);
        auto group = m_groups.find(path);
        // A path with no registered group ends the walk.
        if (group == m_groups.end())
            break;
        // The friends root is recounted after each level below it, so its figures follow every
        // changed group.
        if (friendsRoot != NULL && group->second->item != friendsRoot)
            RecountFriendsRoot(friendsRoot);
        // A group whose parentPath equals its own path would repeat forever, so the walk stops
        // there.
        if (group->second->parentPath == path)
            break;
        path = group->second->parentPath;
    }
}

void ContactTreeModel::RecountFriendsRoot(HTREEITEM friendsRoot)
{
    // A NULL or unknown handle does nothing.
    ContactTreeItem* root = friendsRoot != NULL ? Find(friendsRoot) : NULL;
    if (root != NULL)
        RecountPath(root->path, FALSE);
}

static int PresenceRank(const ContactTreeItem* record)
{
    switch (record->state) {
    case TREE_STATE_ONLINE: return 0;
    case TREE_STATE_BUSY: return 1;
    case TREE_STATE_AWAY: return 2;
    // Offline and any unknown state share the last rank.
    default: return 3;
    }
}

std::vector<ContactTreeItem*> ContactTreeModel::DrawOrder(
    const std::function<BOOL(const ContactTreeItem*)>& expanded) const
{
    std::vector<ContactTreeItem*> order;
    order.reserve(m_items.size());
    // The top level is depth 0, and m_roots is in tree order.
    AppendRows(m_roots, 0, expanded, &order);
    return order;
}

// Appends siblings (and the children of the expanded ones) in draw order.
void ContactTreeModel::AppendRows(const std::vector<ContactTreeItem*>& siblings, int depth,
                                  const std::function<BOOL(const ContactTreeItem*)>& expanded,
                                  std::vector<ContactTreeItem*>* out) const
{
    // first marks where this level's siblings start in out.
    size_t first = out->size();
    out->insert(out->end(), siblings.begin(), siblings.end());
    size_t i = first;
    // Only unbroken runs of users are sorted, so a group row splits them. For example, [away U1,
    // online U2, group G, busy U3] becomes [U2, U1, G, U3]; stable_sort keeps the add order within
    // a rank.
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
    // At depth 256 the siblings are still drawn, but their children are not.
    if (depth >= 256)
        return;
    // Children go right after their parent: rebuild the tail in order.
    std::vector<ContactTreeItem*> run(out->begin() + first, out->end());
    out->resize(first);
    for (ContactTreeItem* record : run) {
        out->push_back(record);
        if (!record->children.empty() && expanded(record))
            AppendRows(record->children, depth + 1, expanded, out);
    }
}
