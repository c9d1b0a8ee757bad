// The contact and department stores: groups along "/"-separated department
// paths, contacts hung into them, the all-users and friends lists with their
// tables, and the lookups every window uses. Writers run on the receive thread
// (login chain, roster refresh); readers on the UI and transfer threads.
// The store lock is taken first, then group locks from the root down.
#include "engine/roster_store.h"

#include <stdlib.h>
#include <string.h>
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "engine/text_fields.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

// Filled by the login chain; HangContact also records every hung contact in this store's
// deptTable, which RosterFindByJid and RosterFindDeptContact search first.
RosterStore MainRosterStore;
RosterStore DepartmentStore;

// Size handed to HashCreate for each group and store table.
#define ROSTER_TABLE_SIZE 10

// One lock shared by both stores, so work on DepartmentStore and MainRosterStore never overlaps.
static SysOnceLock s_storeLock;

void RosterStoreLock(void)
{
    SysOnceLockEnter(&s_storeLock);
}

void RosterStoreUnlock(void)
{
    SysOnceLockLeave(&s_storeLock);
}

void RosterGroupLock(RosterGroup* group)
{
    // A critical section is re-entrant for its owner, so the recursive descent in RosterInsertPath
    // can hold a whole chain of group locks on one thread.
    EnterCriticalSection(&group->lock);
}

void RosterGroupUnlock(RosterGroup* group)
{
    LeaveCriticalSection(&group->lock);
}

// Appends value to the list held by *head, keeping *tail on its last node.
static bool AppendTo(ListNode** head, ListNode** tail, void* value)
{
    // Appending at the tail avoids a walk over a long list. Example: empty list (head and tail
    // NULL) gives ListAppend(NULL, v) = n1, so head = tail = n1; the next call appends after n1,
    // giving n2, and only tail moves.
    ListNode* node = ListAppend(*tail ? *tail : *head, value);
    if (!node) return false;
    if (!*head) *head = node;
    *tail = node;
    return true;
}

int RosterInitGroup(RosterGroup* group)
{
    // Zeroing first leaves every field NULL, so a failure below leaves no stray pointers for a
    // cleanup to free.
    memset(group, 0, sizeof(*group));
    group->childTable = HashCreate(ROSTER_TABLE_SIZE);
    group->memberTable = HashCreate(ROSTER_TABLE_SIZE);
    if (!group->childTable || !group->memberTable) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    // The lock is set up only once both tables exist; NewChildGroup's cleanup relies on this and
    // deletes the lock only when both tables are non-NULL.
    InitializeCriticalSection(&group->lock);
    return 0;
}

int RosterStoreInit(RosterStore* store)
{
    memset(store, 0, sizeof(*store));
    store->root = (RosterGroup*)calloc(1, sizeof(RosterGroup));
    if (!store->root) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    int result = RosterInitGroup(store->root);
    if (result != 0) return result;
    store->deptTable = HashCreate(ROSTER_TABLE_SIZE);
    store->allUsersTable = HashCreate(ROSTER_TABLE_SIZE);
    store->friendsTable = HashCreate(ROSTER_TABLE_SIZE);
    if (!store->deptTable || !store->allUsersTable || !store->friendsTable) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    return 0;
}

RosterContact* RosterNewContact(void)
{
    RosterContact* contact = (RosterContact*)calloc(1, sizeof(RosterContact));
    if (!contact) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    // A new contact counts as offline until a presence changes its state.
    contact->state = 1;
    return contact;
}

void RosterClearContact(RosterContact* contact)
{
    if (!contact) return;
    // Addresses of every text field, so FREE_TEXT_FIELDS frees them in one pass and the record
    // stays; the ints (state, subscription, ports) and flag are left untouched.
    char** texts[] = {&contact->jid, &contact->name, &contact->groupPath, &contact->telephone, &contact->mobile,
                      &contact->organisation, &contact->storePath, &contact->resource, &contact->publicAddr,
                      &contact->statusText, &contact->lanAddr, &contact->subtype};
    FREE_TEXT_FIELDS(texts);
}

void RosterFreeContact(void* contact)
{
    if (!contact) return;
    RosterClearContact((RosterContact*)contact);
    free(contact);
}

// Copy of path without leading and trailing "/", split at "/".
static char** SplitGroupPath(const char* path)
{
    // Example: "/A/B/" is trimmed to "A/B" and split into "A" and "B".
    char* copy = StrDup(path);
    if (!copy) return NULL;
    StrTrimLeft("/", copy);
    StrTrimRight("/", copy);
    char** parts = StrSplit(copy, "/");
    free(copy);
    return parts;
}

// Makes the child group name below parent (parent's lock held).
static RosterGroup* NewChildGroup(RosterGroup* parent, const char* name)
{
    RosterGroup* child = (RosterGroup*)calloc(1, sizeof(RosterGroup));
    if (!child) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    if (RosterInitGroup(child) != 0) goto failed;
    child->name = StrDup(name);
    child->key = StrDup(name);
    child->parent = parent;
    // The root has no full path, so its child A gets "/A"; B below "/A" gets "/A/B".
    child->fullPath = parent->fullPath ? StrPrintf("%s/%s", parent->fullPath, name) : StrPrintf("/%s", name);
    if (!child->name || !child->key || !child->fullPath) goto failed;
    // The name's second copy is the table key, so the table's key stays separate from the display
    // name.
    if (!HashPut(parent->childTable, child->key, child, parent->childTable->flags)) goto failed;
    if (!AppendTo(&parent->children, &parent->childrenTail, child)) {
        // If the list append fails, the entry just made is taken out again, so the table never
        // points at the child freed below.
        HashRemove(parent->childTable, child->key, parent->childTable->flags);
        goto failed;
    }
    return child;
failed:
    HashDestroy(child->childTable);
    HashDestroy(child->memberTable);
    if (child->childTable && child->memberTable) DeleteCriticalSection(&child->lock);
    free(child->name);
    free(child->key);
    free(child->fullPath);
    free(child);
    return NULL;
}

// Hangs contact on group (group's lock not yet held).
static int HangContact(RosterGroup* group, RosterContact* contact)
{
    // Example: group "/A/B" and jid "u@x" give "/A/B//u@x". The path is set even when the jid is
    // NULL ("/A/B//"), before the contact is refused.
    char* storePath = StrPrintf("%s//%s", group->fullPath ? group->fullPath : "", contact->jid ? contact->jid : "");
    if (!storePath) return ERR_MEMORY;
    free(contact->storePath);
    contact->storePath = storePath;
    if (!contact->jid) return ROSTER_NOT_STORED;
    // The caller still holds every ancestor's lock, so locks are taken from the root down as the
    // store requires.
    RosterGroupLock(group);
    int result = 0;
    RosterContact* member = (RosterContact*)HashFind(group->memberTable, contact->jid);
    if (member) {
        // Hanging the same record twice returns 0; a different record with a known jid is refused
        // and stays the caller's.
        if (member != contact) result = ROSTER_NOT_STORED;
    } else {
        if (!HashPut(group->memberTable, contact->jid, contact, group->memberTable->flags)) {
            result = ERR_MEMORY;
        } else if (!AppendTo(&group->members, &group->membersTail, contact)) {
            HashRemove(group->memberTable, contact->jid, group->memberTable->flags);
            result = ERR_MEMORY;
        } else {
            HashPut(MainRosterStore.deptTable, contact->jid, contact, MainRosterStore.deptTable->flags);
        }
    }
    RosterGroupUnlock(group);
    return result;
}

int RosterInsertPath(RosterGroup* group, char** components, int depth, int count, RosterContact* contact)
{
    if (!components) return ROSTER_ERR_NULL;
    // A NULL component or reaching count ends the descent with 0, without touching the contact.
    if (!group || depth >= count || !components[depth]) return 0;
    RosterGroupLock(group);
    int result = 0;
    RosterGroup* child = (RosterGroup*)HashFind(group->childTable, components[depth]);
    // Example: components "A","B", count 2: at the root A is found or made, depth 0 < 1 recurses
    // into A, B is found or made there, and depth 1 = count - 1 hangs the contact on B.
    if (!child) child = NewChildGroup(group, components[depth]);
    if (!child) {
        result = ERR_MEMORY;
    } else if (depth < count - 1) {
        result = RosterInsertPath(child, components, depth + 1, count, contact);
    } else if (contact) {
        result = HangContact(child, contact);
    }
    RosterGroupUnlock(group);
    return result;
}

// Adds along path below store's root, under the store lock.
static int AddAlongPath(const char* path, RosterStore* store, RosterContact* contact)
{
    // Store lock first, then the group locks inside RosterInsertPath, which keeps the store's lock
    // order.
    RosterStoreLock();
    char** parts = SplitGroupPath(path);
    int count = StrSplitCount(parts);
    int result = !parts ? ERR_MEMORY : RosterInsertPath(store->root, parts, 0, count, contact);
    // A path without any department ("/") hangs a contact nowhere.
    if (result == 0 && contact && count == 0) result = ROSTER_NOT_STORED;
    StrSplitFree(parts);
    RosterStoreUnlock();
    return result;
}

int RosterAddGroupPath(const char* path, RosterStore* store)
{
    if (!path || !store) return ROSTER_ERR_NULL;
    return AddAlongPath(path, store, NULL);
}

int RosterAddContactToGroup(RosterContact* contact)
{
    if (!contact) return ROSTER_ERR_NULL;
    if (!contact->groupPath) return ROSTER_NOT_STORED;
    return AddAlongPath(contact->groupPath, &MainRosterStore, contact);
}

// Appends contact to a list and table of MainRosterStore unless its jid is known.
static int AddToListAndTable(RosterContact* contact, ListNode** head, ListNode** tail, HashTable** table)
{
    if (!contact) return ROSTER_ERR_NULL;
    if (!contact->jid) return ROSTER_NOT_STORED;
    RosterStoreLock();
    int result = 0;
    RosterContact* known = (RosterContact*)HashFind(*table, contact->jid);
    if (known) {
        if (known != contact) result = ROSTER_NOT_STORED;
    } else {
        // Table before list; when the append fails the table entry is removed again, so list and
        // table always hold the same records.
        if (!HashPut(*table, contact->jid, contact, (*table)->flags)) {
            result = ERR_MEMORY;
        } else if (!AppendTo(head, tail, contact)) {
            HashRemove(*table, contact->jid, (*table)->flags);
            result = ERR_MEMORY;
        }
    }
    RosterStoreUnlock();
    return result;
}

int RosterAddUser(RosterContact* contact)
{
    return AddToListAndTable(contact, &MainRosterStore.allUsers, &MainRosterStore.allUsersTail,
                             &MainRosterStore.allUsersTable);
}

int RosterAddFriend(RosterContact* contact)
{
    return AddToListAndTable(contact, &MainRosterStore.friends, &MainRosterStore.friendsTail,
                             &MainRosterStore.friendsTable);
}

int RosterJidDiffers(const RosterContact* contact, const char* jid)
{
    return !contact || StrICompare(contact->jid, jid) != 0;
}

void RosterRemoveFriend(const char* jid)
{
    if (!jid) return;
    RosterStoreLock();
    ListNode* node = MainRosterStore.friends;
    while (node && RosterJidDiffers((RosterContact*)node->value, jid)) node = node->next;
    if (node) {
        // The tail is moved back before ListRemove runs, while node and its prev are still at
        // hand; removing the only node leaves tail NULL.
        if (node == MainRosterStore.friendsTail) MainRosterStore.friendsTail = node->prev;
        MainRosterStore.friends = ListRemove(node->value, MainRosterStore.friends);
        HashRemove(MainRosterStore.friendsTable, jid, MainRosterStore.friendsTable->flags);
    }
    RosterStoreUnlock();
}

RosterGroup* RosterFindChild(const char* name, RosterGroup* group)
{
    if (!name || !group) return NULL;
    RosterGroupLock(group);
    // The child is returned after unlocking; groups are never freed, so the pointer stays valid.
    RosterGroup* child = (RosterGroup*)HashFind(group->childTable, name);
    RosterGroupUnlock(group);
    return child;
}

RosterGroup* RosterFindGroupByParts(int count, RosterStore* store, char** components)
{
    if (!store) return NULL;
    RosterGroup* group = store->root;
    for (int i = 0; i < count && group; i++) {
        if (!components || !components[i]) return NULL;
        // Empty components are skipped. Example: "A","","B" with count 3 goes root, A, B; a
        // missing child makes group NULL and ends the loop, returning NULL.
        if (components[i][0] == '\0') continue;
        group = RosterFindChild(components[i], group);
    }
    return group;
}

RosterGroup* RosterFindGroup(const char* path)
{
    if (!path) return NULL;
    char** parts = SplitGroupPath(path);
    if (!parts) return NULL;
    RosterGroup* group = RosterFindGroupByParts(StrSplitCount(parts), &MainRosterStore, parts);
    StrSplitFree(parts);
    return group;
}

char* RosterGroupMemberJids(RosterGroup* group)
{
    if (!group) return NULL;
    RosterGroupLock(group);
    char* jids = NULL;
    for (ListNode* node = group->members; node; node = node->next) {
        const char* jid = ((RosterContact*)node->value)->jid;
        // Each round rebuilds the text: members u1, u2 give "u1", then "u1;u2". A NULL jid adds an
        // empty piece; a failed StrPrintf ends the loop with NULL.
        char* longer = StrPrintf("%s%s%s", jids ? jids : "", jids ? ";" : "", jid ? jid : "");
        free(jids);
        jids = longer;
        if (!jids) break;
    }
    RosterGroupUnlock(group);
    return jids;
}

// Looks jid up: the exact key in the department table, else its bare jid there
// and, with allUsers, in the all-users table.
static RosterContact* FindContact(const char* jid, bool allUsers)
{
    if (!jid) return NULL;
    RosterStoreLock();
    // Example: "u@x/pc" is not a key, so its bare jid "u@x" is tried, first in the department
    // table, then (allUsers only) in the all-users table.
    RosterContact* contact = (RosterContact*)HashFind(MainRosterStore.deptTable, jid);
    if (!contact) {
        JidParts* parts = JidParse(jid);
        if (parts) {
            contact = (RosterContact*)HashFind(MainRosterStore.deptTable, parts->bareJid);
            if (!contact && allUsers) contact = (RosterContact*)HashFind(MainRosterStore.allUsersTable, parts->bareJid);
            JidPartsFree(parts);
        }
    }
    RosterStoreUnlock();
    return contact;
}

RosterContact* RosterFindByJid(const char* jid)
{
    return FindContact(jid, true);
}

RosterContact* RosterFindDeptContact(const char* jid)
{
    return FindContact(jid, false);
}

// The first record of table whose name equals name (bucket order).
static RosterContact* FindNameIn(HashTable* table, const char* name)
{
    if (!table) return NULL;
    // A full scan over every bucket, so the cost grows with the table; with duplicate names, which
    // record wins depends on the bucket order.
    for (int b = 0; b < table->bucketCount; b++)
        for (HashEntry* entry = table->buckets[b]; entry; entry = entry->next) {
            RosterContact* contact = (RosterContact*)entry->value;
            if (contact && contact->name && strcmp(contact->name, name) == 0) return contact;
        }
    return NULL;
}

RosterContact* RosterFindByName(const char* name)
{
    if (!name) return NULL;
    // The store lock covers both scans, so neither table changes between them.
    RosterStoreLock();
    RosterContact* contact = FindNameIn(MainRosterStore.deptTable, name);
    if (!contact) contact = FindNameIn(MainRosterStore.allUsersTable, name);
    RosterStoreUnlock();
    return contact;
}

// This file's own macros end here (sources may be compiled in batches).
#undef ROSTER_TABLE_SIZE
