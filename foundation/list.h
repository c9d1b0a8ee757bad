/*
 * list.h - the doubly linked list of pointers used by the C-style code
 * (friend lists, member lists, queues, pending messages).
 *
 * A list is referred to by any of its nodes (callers keep the first); NULL
 * is the empty list. Nodes are heap blocks owned by the list; values are the
 * caller's unless a free function is given to ListFree.
 *
 * Threads: no locks; each shared list is guarded by its owner's mutex.
 */
#ifndef VANTRI_FOUNDATION_LIST_H
#define VANTRI_FOUNDATION_LIST_H

typedef struct ListNode {
    struct ListNode* prev;
    struct ListNode* next;
    void* value;
} ListNode;

/*
 * The leading fields of a record that ListRemoveByName can match: the
 * contact store's friend record begins with these fields in this order.
 */
typedef struct ListNamedRecord {
    int state;
    unsigned char flag;
    char* jid;
} ListNamedRecord;

/*
 * Appends value after the last node of list (the walk starts at the given
 * node) and returns the NEW node; with NULL a one-node list.
 * NULL with ERR_MEMORY when allocation fails.
 */
ListNode* ListAppend(ListNode* list, void* value);

/* First node of the list holding node; NULL for NULL. */
ListNode* ListHead(ListNode* node);

/* Number of nodes of the list holding node; 0 for NULL. */
int ListCount(ListNode* node);

/* Frees every node of the list; freeValue (when not NULL) is called on each
 * value first. */
void ListFree(ListNode* node, void (*freeValue)(void* value));

/*
 * Unlinks and frees the first node (from the head) whose value is the same
 * pointer. Returns the handle to keep: when the removed node was the one
 * passed, its predecessor, else its successor, else NULL; otherwise the
 * first node of the list.
 */
ListNode* ListRemove(void* value, ListNode* list);

/*
 * As ListRemove, for the first node whose value is a ListNamedRecord (a
 * friend record) whose jid equals name under StrICompare.
 */
ListNode* ListRemoveByName(ListNode* list, const char* name);

/* The node before / after the node holding value; NULL when there is none,
 * value is absent or the list has fewer than two nodes. */
ListNode* ListPrevNode(ListNode* list, void* value);
ListNode* ListNextNode(ListNode* list, void* value);

#endif
