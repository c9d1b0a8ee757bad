/*
 * collections.h - the containers the dialogs use, in the platform's shape:
 * maps (CMapPtrToPtr, CMapStringToString, CMapStringToPtr, CMapWordToPtr),
 * the pointer list CPtrList and the arrays CArray, CPtrArray, CStringArray.
 *
 * Iteration uses POSITION cookies: a POSITION is a node of the container and
 * stays valid until that node is removed. Maps hash their keys into a bucket
 * table sized at first insertion and grown as entries are added; the block
 * size argument is accepted for the callers that name one. Not locked: each
 * container belongs to one thread or to the caller's lock.
 */
#ifndef VANTRI_CLASSLIB_COLLECTIONS_H
#define VANTRI_CLASSLIB_COLLECTIONS_H

#include <windows.h>
#include <vector>

#include "classlib/object.h"
#include "classlib/text.h"

#ifndef POSITION
struct __POSITION {};
typedef __POSITION* POSITION;
#endif
#define BEFORE_START_POSITION ((POSITION)-1L)

// Hash of a map key.
inline UINT HashMapKey(const void* key) { return (UINT)(((UINT_PTR)key) >> 4); }
inline UINT HashMapKey(WORD key) { return key; }
inline UINT HashMapKey(const CString& key)
{
    UINT hash = 0;
    for (int i = 0; i < key.GetLength(); i++)
        hash = (hash << 5) + hash + key[i];
    return hash;
}

// A hashing map of KEY to VALUE with POSITION iteration.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CHashMap : public CObject {
public:
    explicit CHashMap(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CHashMap() { RemoveAll(); }
    CHashMap(const CHashMap&) = delete;
    CHashMap& operator=(const CHashMap&) = delete;

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // Copies the value of key into value; FALSE when the key is absent.
    BOOL Lookup(ARG_KEY key, VALUE& value) const
    {
        Node* node = Find(key);
        if (node == NULL)
            return FALSE;
        value = node->value;
        return TRUE;
    }
    // The value slot of key, made (value-initialised) when absent.
    VALUE& operator[](ARG_KEY key)
    {
        Node* node = Find(key);
        if (node != NULL)
            return node->value;
        if (m_buckets.empty() || m_count >= (INT_PTR)m_buckets.size() * 2)
            Grow();
        node = new Node{key, VALUE(), NULL};
        UINT at = HashMapKey(key) % m_buckets.size();
        node->next = m_buckets[at];
        m_buckets[at] = node;
        m_count++;
        return node->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    // Removes key; FALSE when it was absent.
    BOOL RemoveKey(ARG_KEY key)
    {
        if (m_buckets.empty())
            return FALSE;
        Node** link = &m_buckets[HashMapKey(key) % m_buckets.size()];
        for (; *link != NULL; link = &(*link)->next) {
            if ((*link)->key == key) {
                Node* gone = *link;
                *link = gone->next;
                delete gone;
                m_count--;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        for (Node*& head : m_buckets) {
            while (head != NULL) {
                Node* next = head->next;
                delete head;
                head = next;
            }
        }
        m_buckets.clear();
        m_count = 0;
    }
    // First entry for GetNextAssoc, NULL when empty.
    POSITION GetStartPosition() const { return m_count == 0 ? NULL : BEFORE_START_POSITION; }
    // Fills key and value of the entry at pos and moves pos on (NULL after the last).
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const
    {
        Node* node = pos == BEFORE_START_POSITION ? FirstFrom(0) : (Node*)pos;
        key = node->key;
        value = node->value;
        Node* next = node->next;
        if (next == NULL)
            next = FirstFrom(HashMapKey(node->key) % m_buckets.size() + 1);
        pos = (POSITION)next;
    }

private:
    struct Node {
        KEY key;
        VALUE value;
        Node* next;
    };
    Node* Find(ARG_KEY key) const
    {
        if (m_buckets.empty())
            return NULL;
        for (Node* node = m_buckets[HashMapKey(key) % m_buckets.size()]; node != NULL; node = node->next) {
            if (node->key == key)
                return node;
        }
        return NULL;
    }
    Node* FirstFrom(size_t bucket) const
    {
        for (; bucket < m_buckets.size(); bucket++) {
            if (m_buckets[bucket] != NULL)
                return m_buckets[bucket];
        }
        return NULL;
    }
    void Grow()
    {
        std::vector<Node*> old;
        old.swap(m_buckets);
        m_buckets.assign(old.empty() ? 17 : old.size() * 2 + 1, NULL);
        for (Node* head : old) {
            while (head != NULL) {
                Node* next = head->next;
                UINT at = HashMapKey(head->key) % m_buckets.size();
                head->next = m_buckets[at];
                m_buckets[at] = head;
                head = next;
            }
        }
    }

    std::vector<Node*> m_buckets;
    INT_PTR m_count = 0;
};

typedef CHashMap<void*, void*, void*, void*> CMapPtrToPtr;
typedef CHashMap<WORD, WORD, void*, void*> CMapWordToPtr;
typedef CHashMap<CString, const CString&, CString, const CString&> CMapStringToString;
typedef CHashMap<CString, const CString&, void*, void*> CMapStringToPtr;

// Doubly linked list of pointers.
class CPtrList : public CObject {
public:
    explicit CPtrList(INT_PTR blockSize = 10) { (void)blockSize; }
    ~CPtrList() { RemoveAll(); }
    CPtrList(const CPtrList&) = delete;
    CPtrList& operator=(const CPtrList&) = delete;

    INT_PTR GetCount() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    void*& GetHead() { return m_head->data; }
    void*& GetTail() { return m_tail->data; }
    POSITION AddHead(void* p) { return InsertBefore((POSITION)m_head, p); }
    POSITION AddTail(void* p) { return InsertAfter((POSITION)m_tail, p); }
    void* RemoveHead() { void* p = m_head->data; RemoveAt((POSITION)m_head); return p; }
    void* RemoveTail() { void* p = m_tail->data; RemoveAt((POSITION)m_tail); return p; }
    POSITION GetHeadPosition() const { return (POSITION)m_head; }
    POSITION GetTailPosition() const { return (POSITION)m_tail; }
    // The element at pos; pos moves to the next (or previous) node, NULL at the end.
    void*& GetNext(POSITION& pos) const { Node* n = (Node*)pos; pos = (POSITION)n->next; return n->data; }
    void*& GetPrev(POSITION& pos) const { Node* n = (Node*)pos; pos = (POSITION)n->prev; return n->data; }
    void*& GetAt(POSITION pos) const { return ((Node*)pos)->data; }
    void SetAt(POSITION pos, void* p) { ((Node*)pos)->data = p; }
    // NULL pos inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION pos, void* p);
    POSITION InsertAfter(POSITION pos, void* p);
    void RemoveAt(POSITION pos);
    void RemoveAll();
    // Position of the first node holding p after start (NULL start: from the head).
    POSITION Find(void* p, POSITION start = NULL) const;
    // Position of the index-th node, NULL when out of range.
    POSITION FindIndex(INT_PTR index) const;

private:
    struct Node {
        Node* prev;
        Node* next;
        void* data;
    };
    Node* m_head = NULL;
    Node* m_tail = NULL;
    INT_PTR m_count = 0;
};

// Growable array of TYPE.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return (INT_PTR)m_items.size(); }
    INT_PTR GetCount() const { return (INT_PTR)m_items.size(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    INT_PTR GetUpperBound() const { return (INT_PTR)m_items.size() - 1; }
    void SetSize(INT_PTR size, INT_PTR growBy = -1) { (void)growBy; m_items.resize(size > 0 ? size : 0); }
    TYPE& GetAt(INT_PTR i) { return m_items[i]; }
    const TYPE& GetAt(INT_PTR i) const { return m_items[i]; }
    void SetAt(INT_PTR i, ARG_TYPE v) { m_items[i] = v; }
    // Stores v at i, growing the array when i is past its end.
    void SetAtGrow(INT_PTR i, ARG_TYPE v)
    {
        if (i >= GetSize())
            m_items.resize(i + 1);
        m_items[i] = v;
    }
    TYPE& ElementAt(INT_PTR i) { return m_items[i]; }
    TYPE& operator[](INT_PTR i) { return m_items[i]; }
    const TYPE& operator[](INT_PTR i) const { return m_items[i]; }
    TYPE* GetData() { return m_items.empty() ? NULL : &m_items[0]; }
    INT_PTR Add(ARG_TYPE v) { m_items.push_back(v); return GetSize() - 1; }
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1)
    {
        if (i > GetSize())
            m_items.resize(i);
        m_items.insert(m_items.begin() + i, count, v);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) { m_items.erase(m_items.begin() + i, m_items.begin() + i + count); }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<TYPE> m_items;
};

typedef CArray<void*, void*> CPtrArray;
typedef CArray<CString, const CString&> CStringArray;
typedef CArray<DWORD, DWORD> CDWordArray;
typedef CArray<UINT, UINT> CUIntArray;

#endif
