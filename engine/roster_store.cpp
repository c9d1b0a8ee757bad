// The contact and department stores: groups along "/"-separated department
// paths, contacts hung into them, the all-users and friends lists with their
// tables, and the lookups every window uses. Writers run on the receive thread
// (login chain, roster refresh); readers on the UI and transfer threads.
// RosterStoreMutex is taken first, then group mutexes from the root down.
#include "engine/roster_store.h"

#include <stdlib.h>
#include <string.h>
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/hash_table.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "foundation/thread_error.h"
#include "foundation/threads.h"

RosterStore MainRosterStore;
RosterStore DepartmentStore;

#define ROSTER_TABLE_SIZE 10

static bool TakeLock(HANDLE mutex)
{
    return SysLockMutex(-1, mutex) == 0;
}

static void ReleaseLock(HANDLE mutex)
{
    if (mutex) ReleaseMutex(mutex);
}

// Appends value to the list held by *head, keeping *tail on its last node.
static bool AppendTo(ListNode** head, ListNode** tail, void* value)
{
    ListNode* node = ListAppend(*tail ? *tail : *head, value);
    if (!node) return false;
    if (!*head) *head = node;
    *tail = node;
    return true;
}

int RosterInitGroup(RosterGroup* group)
{
    memset(group, 0, sizeof(*group));
    group->childTable = HashCreate(ROSTER_TABLE_SIZE);
    group->memberTable = HashCreate(ROSTER_TABLE_SIZE);
    if (!group->childTable || !group->memberTable) {
        SetError(ERR_MEMORY, NULL);
        return ERR_MEMORY;
    }
    group->mutex = SysCreateMutex();
    return group->mutex ? 0 : ERR_CREATE_MUTEX;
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
    if (result == ERR_MEMORY) return result;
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
    contact->state = 1;
    return contact;
}

void RosterClearContact(RosterContact* contact)
{
    if (!contact) return;
    char** texts[] = {&contact->jid, &contact->name, &contact->groupPath, &contact->telephone, &contact->mobile,
                      &contact->organisation, &contact->storePath, &contact->resource, &contact->publicAddr,
                      &contact->statusText, &contact->lanAddr, &contact->subtype};
    for (size_t i = 0; i < sizeof(texts) / sizeof(texts[0]); i++) {
        free(*texts[i]);
        *texts[i] = NULL;
    }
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
    char* copy = StrDup(path);
    if (!copy) return NULL;
    StrTrimLeft("/", copy);
    StrTrimRight("/", copy);
    char** parts = StrSplit(copy, "/");
    free(copy);
    return parts;
}

// Makes the child group name below parent (parent's mutex held).
static RosterGroup* NewChildGroup(RosterGroup* parent, const char* name)
{
    RosterGroup* child = (RosterGroup*)calloc(1, sizeof(RosterGroup));
    if (!child) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    if (RosterInitGroup(child) == ERR_MEMORY) goto failed;
    child->name = StrDup(name);
    child->key = StrDup(name);
    child->parent = parent;
    child->fullPath = parent->fullPath ? StrPrintf("%s/%s", parent->fullPath, name) : StrPrintf("/%s", name);
    if (!child->name || !child->key || !child->fullPath) goto failed;
    if (!HashPut(parent->childTable, child->key, child, parent->childTable->flags)) goto failed;
    if (!AppendTo(&parent->children, &parent->childrenTail, child)) {
        HashRemove(parent->childTable, child->key, parent->childTable->flags);
        goto failed;
    }
    return child;
failed:
    HashDestroy(child->childTable);
    HashDestroy(child->memberTable);
    if (child->mutex) CloseHandle(child->mutex);
    free(child->name);
    free(child->key);
    free(child->fullPath);
    free(child);
    return NULL;
}

// Hangs contact on group (group's mutex not yet held).
static int HangContact(RosterGroup* group, RosterContact* contact)
{
    char* storePath = StrPrintf("%s//%s", group->fullPath ? group->fullPath : "", contact->jid ? contact->jid : "");
    if (!storePath) return ERR_MEMORY;
    free(contact->storePath);
    contact->storePath = storePath;
    if (!contact->jid) return 0;
    if (!TakeLock(group->mutex)) return ERR_TIMEOUT;
    int result = 0;
    if (!HashContains(group->memberTable, contact->jid)) {
        if (!HashPut(group->memberTable, contact->jid, contact, group->memberTable->flags)) {
            result = ERR_MEMORY;
        } else if (!AppendTo(&group->members, &group->membersTail, contact)) {
            HashRemove(group->memberTable, contact->jid, group->memberTable->flags);
            result = ERR_MEMORY;
        } else {
            HashPut(MainRosterStore.deptTable, contact->jid, contact, MainRosterStore.deptTable->flags);
        }
    }
    ReleaseLock(group->mutex);
    return result;
}

int RosterInsertPath(RosterGroup* group, char** components, int depth, int count, RosterContact* contact)
{
    if (!components) return ROSTER_ERR_NULL;
    if (!group || depth >= count || !components[depth]) return 0;
    if (!TakeLock(group->mutex)) return ERR_TIMEOUT;
    int result = 0;
    RosterGroup* child = (RosterGroup*)HashFind(group->childTable, components[depth]);
    if (!child) child = NewChildGroup(group, components[depth]);
    if (!child) {
        result = ERR_MEMORY;
    } else if (depth < count - 1) {
        result = RosterInsertPath(child, components, depth + 1, count, contact);
    } else if (contact) {
        result = HangContact(child, contact);
    }
    ReleaseLock(group->mutex);
    return result;
}

// Adds along path below store's root, under the store mutex.
static int AddAlongPath(const char* path, RosterStore* store, RosterContact* contact)
{
    if (!TakeLock(RosterStoreMutex)) return ERR_TIMEOUT;
    char** parts = SplitGroupPath(path);
    int result = parts ? RosterInsertPath(store->root, parts, 0, StrSplitCount(parts), contact) : ERR_MEMORY;
    StrSplitFree(parts);
    ReleaseLock(RosterStoreMutex);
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
    if (!contact->groupPath) return 0;
    return AddAlongPath(contact->groupPath, &MainRosterStore, contact);
}

// Appends contact to a list and table of MainRosterStore unless its jid is known.
static int AddToListAndTable(RosterContact* contact, ListNode** head, ListNode** tail, HashTable** table)
{
    if (!contact) return ROSTER_ERR_NULL;
    if (!contact->jid) return 0;
    if (!TakeLock(RosterStoreMutex)) return ERR_TIMEOUT;
    int result = 0;
    if (!HashContains(*table, contact->jid)) {
        if (!HashPut(*table, contact->jid, contact, (*table)->flags)) {
            result = ERR_MEMORY;
        } else if (!AppendTo(head, tail, contact)) {
            HashRemove(*table, contact->jid, (*table)->flags);
            result = ERR_MEMORY;
        }
    }
    ReleaseLock(RosterStoreMutex);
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
    if (!jid || !TakeLock(RosterStoreMutex)) return;
    ListNode* node = MainRosterStore.friends;
    while (node && RosterJidDiffers((RosterContact*)node->value, jid)) node = node->next;
    if (node) {
        if (node == MainRosterStore.friendsTail) MainRosterStore.friendsTail = node->prev;
        MainRosterStore.friends = ListRemove(node->value, MainRosterStore.friends);
        HashRemove(MainRosterStore.friendsTable, jid, MainRosterStore.friendsTable->flags);
    }
    ReleaseLock(RosterStoreMutex);
}

RosterGroup* RosterFindChild(const char* name, RosterGroup* group)
{
    if (!name || !group || !TakeLock(group->mutex)) return NULL;
    RosterGroup* child = (RosterGroup*)HashFind(group->childTable, name);
    ReleaseLock(group->mutex);
    return child;
}

RosterGroup* RosterFindGroupByParts(int count, RosterStore* store, char** components)
{
    if (!store) return NULL;
    RosterGroup* group = store->root;
    for (int i = 0; i < count && group; i++) {
        if (!components || !components[i]) return NULL;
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
    if (!group || !TakeLock(group->mutex)) return NULL;
    char* jids = NULL;
    for (ListNode* node = group->members; node; node = node->next) {
        const char* jid = ((RosterContact*)node->value)->jid;
        char* longer = StrPrintf("%s%s%s", jids ? jids : "", jids ? ";" : "", jid ? jid : "");
        free(jids);
        jids = longer;
        if (!jids) break;
    }
    ReleaseLock(group->mutex);
    return jids;
}

// Looks jid up: the exact key in the department table, else its bare jid there
// and, with allUsers, in the all-users table.
static RosterContact* FindContact(const char* jid, bool allUsers)
{
    if (!jid || !TakeLock(RosterStoreMutex)) return NULL;
    RosterContact* contact = (RosterContact*)HashFind(MainRosterStore.deptTable, jid);
    if (!contact) {
        JidParts* parts = JidParse(jid);
        if (parts) {
            contact = (RosterContact*)HashFind(MainRosterStore.deptTable, parts->bareJid);
            if (!contact && allUsers) contact = (RosterContact*)HashFind(MainRosterStore.allUsersTable, parts->bareJid);
            JidPartsFree(parts);
        }
    }
    ReleaseLock(RosterStoreMutex);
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
    for (int b = 0; b < table->bucketCount; b++)
        for (HashEntry* entry = table->buckets[b]; entry; entry = entry->next) {
            RosterContact* contact = (RosterContact*)entry->value;
            if (contact && contact->name && strcmp(contact->name, name) == 0) return contact;
        }
    return NULL;
}

RosterContact* RosterFindByName(const char* name)
{
    if (!name || !TakeLock(RosterStoreMutex)) return NULL;
    RosterContact* contact = FindNameIn(MainRosterStore.deptTable, name);
    if (!contact) contact = FindNameIn(MainRosterStore.allUsersTable, name);
    ReleaseLock(RosterStoreMutex);
    return contact;
}
