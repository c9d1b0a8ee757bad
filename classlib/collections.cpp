/*
 * collections.cpp - the pointer list; the maps and arrays are templates.
 */
#include "classlib/collections.h"

POSITION CPtrList::InsertBefore(POSITION pos, void* p)
{
    Node* at = (Node*)pos;
    Node* node = new Node{NULL, NULL, p};
    // A NULL position means before the head, so InsertBefore(NULL, p) adds p at the front.
    if (at == NULL)
        at = m_head;
    // In an empty list the new node becomes both head and tail.
    if (at == NULL) {
        m_head = m_tail = node;
    } else {
        node->next = at;
        node->prev = at->prev;
        // Inserting before the current head makes the new node the head.
        if (at->prev != NULL)
            at->prev->next = node;
        else
            m_head = node;
        at->prev = node;
    }
    m_count++;
    return (POSITION)node;
}

POSITION CPtrList::InsertAfter(POSITION pos, void* p)
{
    Node* at = (Node*)pos;
    Node* node = new Node{NULL, NULL, p};
    // A NULL position means after the tail, so InsertAfter(NULL, p) appends p.
    if (at == NULL)
        at = m_tail;
    if (at == NULL) {
        m_head = m_tail = node;
    } else {
        node->prev = at;
        node->next = at->next;
        if (at->next != NULL)
            at->next->prev = node;
        else
            m_tail = node;
        at->next = node;
    }
    m_count++;
    return (POSITION)node;
}

void CPtrList::RemoveAt(POSITION pos)
{
    Node* node = (Node*)pos;
    // A NULL position is ignored. Any other position must be a node of this list.
    if (node == NULL)
        return;
    if (node->prev != NULL)
        node->prev->next = node->next;
    else
        m_head = node->next;
    if (node->next != NULL)
        node->next->prev = node->prev;
    else
        m_tail = node->prev;
    delete node;
    m_count--;
}

void CPtrList::RemoveAll()
{
    // Removes from the head until the list is empty, and m_count reaches 0 through RemoveAt.
    while (m_head != NULL)
        RemoveAt((POSITION)m_head);
}

POSITION CPtrList::Find(void* p, POSITION start) const
{
    // The search begins after start, so passing the previous result finds the next node holding
    // the same pointer.
    Node* node = start != NULL ? ((Node*)start)->next : m_head;
    for (; node != NULL; node = node->next) {
        if (node->data == p)
            return (POSITION)node;
    }
    return NULL;
}

POSITION CPtrList::FindIndex(INT_PTR index) const
{
    // An out-of-range index gives NULL. Otherwise the walk follows next index times from the head;
    // for example, index 2 follows it twice.
    if (index < 0 || index >= m_count)
        return NULL;
    Node* node = m_head;
    while (index-- > 0)
        node = node->next;
    return (POSITION)node;
}
