// The contact and department stores: the department tree with the users hung
// in it, the flat list of all users and the user's own friends. Two stores
// exist: MainRosterStore (filled by the login chain, read by every window that
// shows or looks up a contact) and DepartmentStore (the organisation's full
// tree for the add-friend dialog). Records are owned by their store for the
// whole run and handed out by pointer without copying; nothing is ever freed,
// so a record stays valid after the lookup released the lock.
// Locking: the store lock (RosterStoreLock) for every store-level operation
// (either store), then each group's own lock for its children and members,
// from the root downwards. Both are critical sections: they are taken for
// every contact of a directory of tens of thousands and for every lookup, and
// a kernel mutex wait costs far more than the work it guards. Writers: the
// receive thread; readers: the UI and transfer threads.
#ifndef VANTRI_ENGINE_ROSTER_STORE_H
#define VANTRI_ENGINE_ROSTER_STORE_H

#include <windows.h>

struct HashTable;
struct ListNode;

// Roster subscription values.
enum RosterSubscription {
    ROSTER_SUB_NONE = 0,
    ROSTER_SUB_TO = 1,
    ROSTER_SUB_FROM = 2,
    ROSTER_SUB_BOTH = 3
};

// Results of the adds: a NULL argument; the record given was not stored (its
// jid is known there already, or it has no jid or group path) and stays the
// caller's.
#define ROSTER_ERR_NULL 2
#define ROSTER_NOT_STORED 1

// One person. Texts are GBK heap texts. state, flag and jid lead the record
// in this order (the list helpers match friends by them).
struct RosterContact {
    int state;            // AccountStatus; 1 (offline) when created
    unsigned char flag;   // set by the main window once a presence was seen
    char* jid;
    char* name;
    int subscription;     // RosterSubscription
    char* groupPath;      // "/"-separated department path from the roster
    char* telephone;
    char* mobile;
    char* organisation;
    char* storePath;      // group full path + "//" + jid, or "/" + jid outside the tree
    char* resource;       // resource of the last presence (the peer's client)
    char* publicAddr;     // clientaddr of the last presence
    int publicPort;
    char* statusText;
    char* lanAddr;        // localaddr of the last presence
    int lanPort;
    char* subtype;        // roster item subtype ("myfriends" for friends)
};

// One department node.
struct RosterGroup {
    ListNode* children;      // RosterGroup list
    HashTable* childTable;   // name -> RosterGroup
    ListNode* members;       // RosterContact list
    HashTable* memberTable;  // jid -> RosterContact
    CRITICAL_SECTION lock;   // guards children and members
    char* name;
    char* key;               // second copy of the name (the child-table key)
    char* fullPath;          // "/A/B" for B below A; NULL for the root
    RosterGroup* parent;
    ListNode* childrenTail;  // last nodes of the two lists (appends stay O(1))
    ListNode* membersTail;
};

// A contact and group store.
struct RosterStore {
    HashTable* deptTable;      // jid -> contact hung somewhere in the tree
    RosterGroup* root;         // no name, no path
    HashTable* allUsersTable;  // jid -> contact
    ListNode* allUsers;
    ListNode* friends;
    HashTable* friendsTable;   // jid -> contact
    int loaded;                // set by the handlers once the store was filled
    ListNode* allUsersTail;    // last nodes of the two lists (appends stay O(1))
    ListNode* friendsTail;
};

// The two stores (initialised by InitGlobals with RosterStoreInit, in this
// order).
extern RosterStore MainRosterStore;
extern RosterStore DepartmentStore;

// The store lock of both stores (re-entrant for its owning thread). Everyone
// who reads or changes the stores' tables and lists directly takes it first.
void RosterStoreLock(void);
void RosterStoreUnlock(void);
// A group's own lock (take the store lock first when both are needed).
void RosterGroupLock(RosterGroup* group);
void RosterGroupUnlock(RosterGroup* group);

// New root group, three empty tables, empty lists, loaded 0. Returns 0, or
// ERR_MEMORY (recorded).
int RosterStoreInit(RosterStore* store);

// Empty lists and tables, a new lock, texts and parent empty. Returns 0, or
// ERR_MEMORY (recorded).
int RosterInitGroup(RosterGroup* group);

// New contact record: state 1, every other field empty. NULL with ERR_MEMORY.
RosterContact* RosterNewContact(void);
// Frees the texts of the contact (the record stays, its texts NULL).
void RosterClearContact(RosterContact* contact);
// Frees the texts and the record; NULL is ignored. Fits ListFree.
void RosterFreeContact(void* contact);

// Creates the groups along a "/"-separated path (leading and trailing "/"
// trimmed) in store, under the store lock. Returns 0, ROSTER_ERR_NULL for a
// NULL path or store, or ERR_MEMORY.
int RosterAddGroupPath(const char* path, RosterStore* store);

// Hangs the contact on the last group of its group path in MainRosterStore
// (creating the groups), under the store lock. Returns 0 when the record hangs
// there, ROSTER_NOT_STORED when another record of its jid already does or it
// has no group path, ROSTER_ERR_NULL for NULL, or ERR_MEMORY.
int RosterAddContactToGroup(RosterContact* contact);

// Recursive step of the two above: finds or creates the child named
// components[depth] of group and descends until depth count - 1; at the last
// group a given contact gets its store path and, unless its jid is already a
// member, joins the member list and table and MainRosterStore's department
// table. Each group's lock is held while working in it. Returns 0,
// ROSTER_NOT_STORED, ROSTER_ERR_NULL for NULL components, or ERR_MEMORY.
int RosterInsertPath(RosterGroup* group, char** components, int depth, int count, RosterContact* contact);

// Unless the jid is already in MainRosterStore's all-users (friends) table,
// appends the contact to that list and table, under the store lock. Returns
// 0 when the record is stored (also when this very record was), ROSTER_NOT_STORED
// when another record of the jid is (this one then stays the caller's, who
// frees it unless another table took it), ROSTER_ERR_NULL for NULL, or
// ERR_MEMORY.
int RosterAddUser(RosterContact* contact);
int RosterAddFriend(RosterContact* contact);

// Removes the first friend whose jid equals jid (ignoring case) from the
// friends list and table; the record itself stays. Under the store lock.
void RosterRemoveFriend(const char* jid);

// List predicate of RosterRemoveFriend: non-zero when the contact's jid
// differs from jid (ignoring case).
int RosterJidDiffers(const RosterContact* contact, const char* jid);

// The child of group named name, or NULL (under the group's lock).
RosterGroup* RosterFindChild(const char* name, RosterGroup* group);

// The group reached from store's root by the non-empty components (count of
// them); the root for count 0; NULL when one is missing.
RosterGroup* RosterFindGroupByParts(int count, RosterStore* store, char** components);

// The MainRosterStore group of a "/"-separated path (trimmed and split as
// above); NULL when missing.
RosterGroup* RosterFindGroup(const char* path);

// New heap text: the jids of the group's direct members in list order joined
// with ";"; NULL when it has none. Read under the group's lock.
char* RosterGroupMemberJids(RosterGroup* group);

// The MainRosterStore contact of jid: the exact key in the department table,
// else the bare jid there, else the bare jid in the all-users table. NULL when
// unknown or for NULL. The caller must not free the record.
RosterContact* RosterFindByJid(const char* jid);

// The same in the department table only.
RosterContact* RosterFindDeptContact(const char* jid);

// The first contact whose name equals name exactly (case-sensitive): the
// department table's records first, then the all-users table's.
RosterContact* RosterFindByName(const char* name);

#endif
