/*
 * list.cpp - doubly linked list of pointers handled through any of its
 * nodes. No locks: each shared list is guarded by its owner's mutex.
 */
#include "foundation/list.h"

#include <stdlib.h>

#include "foundation/strings.h"
#include "foundation/thread_error.h"

namespace {

// Compares pointers only, walking from the head so that a handle in mid-list still finds earlier
// nodes; returns the first match.
ListNode* FindNode(ListNode* list, void* value)
{
    for (ListNode* node = ListHead(list); node; node = node->next) {
        if (node->value == value)
            return node;
    }
    return NULL;
}

/* Unlinks and frees node; returns the handle the caller keeps, given the
 * handle it passed. */
ListNode* Unlink(ListNode* node, ListNode* handle)
{
    // Example with A-B-C: handle A, removing A gives B; handle A, removing C gives A; handle B,
    // removing A first picks head A, which the check below moves to B.
    ListNode* keep;
    if (node == handle)
        keep = node->prev ? node->prev : node->next;
    else
        keep = ListHead(handle);
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    // Reached only when node differs from handle, since the other branch never picks node itself.
    if (keep == node) /* the head went: the rest starts at its successor */
        keep = node->next;
    free(node);
    return keep;
}

} // namespace

ListNode* ListAppend(ListNode* list, void* value)
{
    // calloc leaves prev and next NULL, so a one-node list needs no further set-up.
    ListNode* node = (ListNode*)calloc(1, sizeof(ListNode));
    if (!node) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    node->value = value;
    if (list) {
        ListNode* last = list;
        while (last->next)
            last = last->next;
        last->next = node;
        node->prev = last;
    }
    // This is the new last node, not the head, so with an existing list the caller keeps its own
    // handle.
    return node;
}

ListNode* ListHead(ListNode* node)
{
    while (node && node->prev)
        node = node->prev;
    return node;
}

int ListCount(ListNode* node)
{
    int count = 0;
    for (ListNode* p = ListHead(node); p; p = p->next)
        count++;
    return count;
}

void ListFree(ListNode* node, void (*freeValue)(void* value))
{
    // Starting from the head frees the whole list even when a middle node is passed.
    ListNode* p = ListHead(node);
    while (p) {
        ListNode* next = p->next;
        if (freeValue)
            freeValue(p->value);
        free(p);
        p = next;
    }
}

ListNode* ListRemove(void* value, ListNode* list)
{
    ListNode* node = FindNode(list, value);
    if (!node)
        return ListHead(list);
    return Unlink(node, list);
}

ListNode* ListRemoveByName(ListNode* list, const char* name)
{
    if (!name)
        return ListHead(list);
    for (ListNode* node = ListHead(list); node; node = node->next) {
        // Every non-NULL value is read as a ListNamedRecord, so only lists whose values begin with
        // that layout fit; NULL values are skipped.
        const ListNamedRecord* record = (const ListNamedRecord*)node->value;
        if (record && StrICompare(record->jid, name) == 0)
            return Unlink(node, list);
    }
    return ListHead(list);
}

ListNode* ListPrevNode(ListNode* list, void* value)
{
    ListNode* node = FindNode(list, value);
    // Also NULL when the value sits in the head node.
    return node ? node->prev : NULL;
}

ListNode* ListNextNode(ListNode* list, void* value)
{
    ListNode* node = FindNode(list, value);
    return node ? node->next : NULL;
}
