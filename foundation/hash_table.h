/*
 * hash_table.h - the string-keyed hash table behind every C-style table of
 * the client (chat windows, pending requests, contact and group indexes,
 * rooms, transfers, links).
 *
 * Separate chaining over bucket counts from a fixed size table; keys compare
 * ignoring ASCII case; the table grows at 70 % load and shrinks under 5 %.
 * Tables made by HashCreate copy their keys, leave values to the caller and
 * resize at once (flags HASH_CLIENT_FLAGS).
 *
 * Threads: the table takes no locks; every shared table is paired with its
 * own mutex, held by its callers.
 */
#ifndef VANTRI_FOUNDATION_HASH_TABLE_H
#define VANTRI_FOUNDATION_HASH_TABLE_H

/* Flag bits of a table (and of the flags argument of HashPut/Get/Remove). */
enum {
    HASH_FREE_OLD = 1,    /* free the old key (and value, with valueFree) on replace/remove */
    HASH_MULTI_VALUE = 2, /* several values per key; lookups return a ValueList */
    HASH_COPY = 4,        /* store keyCopy of the key (and valueCopy of the value) */
    HASH_REHASH_NOW = 8,  /* resize at once instead of incrementally */
    HASH_NO_RESIZE = 16,  /* never resize */
    HASH_CLIENT_FLAGS = HASH_FREE_OLD | HASH_COPY | HASH_REHASH_NOW /* 13 */
};

typedef int (*HashFunction)(const char* key);
typedef int (*HashCompareFunction)(const char* a, const char* b); /* 0 when equal */
typedef char* (*HashKeyCopyFunction)(const char* key);
typedef void* (*HashValueCopyFunction)(void* value);
typedef void (*HashFreeFunction)(void* block);

/* One stored key and value. */
typedef struct HashEntry {
    char* key;
    void* value;
    unsigned int hash; /* absolute hash, kept for rehashing */
    struct HashEntry* next;
} HashEntry;

typedef struct HashTable {
    HashEntry** buckets; /* bucketCount chain heads */
    int bucketCount;
    int entryCount;
    int flags;
    HashFunction hash;
    HashCompareFunction compare;
    HashKeyCopyFunction keyCopy;
    HashValueCopyFunction valueCopy; /* NULL: values stored as given */
    HashFreeFunction keyFree;
    HashFreeFunction valueFree; /* NULL: values are the caller's */
    int minimumSize;
    int shrinkPercent; /* 5 */
    int growPercent;   /* 70 */
    HashEntry** oldBuckets; /* previous array during an incremental resize */
    int oldBucketCount;
    int resizing;     /* 1 while oldBuckets is still in use */
    int migrateIndex; /* next old bucket an incremental resize moves */
} HashTable;

/* One value of a multi-value lookup. */
typedef struct ValueListItem {
    void* value;
    struct ValueListItem* prev;
    struct ValueListItem* next;
} ValueListItem;

/* The values of one key in multi-value mode (HASH_MULTI_VALUE). */
typedef struct ValueList {
    ValueListItem* head;
    ValueListItem* tail;
    int (*compare)(const void* a, const void* b); /* 0 when equal; NULL: pointer equality */
    void* (*copy)(void* value);                  /* NULL: store as given */
    void (*free)(void* value);                   /* NULL: values not freed */
    int flags;
    int count;
} ValueList;

/*
 * Creates a table of HashNextSize(minimumSize) buckets with the client's
 * settings: HashString, StrICompare, strdup/free keys, flags 13.
 * NULL (ERR_MEMORY) when allocation fails.
 */
HashTable* HashCreate(int minimumSize);

/*
 * Frees the table, its entries and (per the table's flags) keys and values.
 * NULL is ignored.
 */
void HashDestroy(HashTable* table);

/*
 * Inserts key -> value, or replaces the value of an equal key (its stored key
 * becomes a copy of the new key; the old value is not freed unless a
 * valueFree is set). Pass the table's own flags. Returns the stored value, or
 * NULL when allocation fails (nothing stored).
 */
void* HashPut(HashTable* table, const char* key, void* value, int flags);

/* Value of key or NULL (a new ValueList in multi-value mode). */
void* HashGet(HashTable* table, const char* key, int flags);

/* HashGet with the table's flags; NULL for a NULL table or key. */
void* HashFind(HashTable* table, const char* key);

/* 1 when key is present, else 0 (also for a NULL table or key). */
int HashContains(HashTable* table, const char* key);

/* Removes key; returns its value (NULL when absent). The entry and its key
 * copy are freed. */
void* HashRemove(HashTable* table, const char* key, int flags);

/* New array of entryCount value pointers (bucket order), or NULL for an
 * empty table. The caller frees the array; the count is table->entryCount. */
void** HashValues(HashTable* table);

/* The table's hash of text (ASCII case folded, 32-bit wrapping). */
int HashString(const char* text);

/* Smallest size table entry >= n (beyond the table: s = 2s + 1). */
int HashNextSize(int n);

/* Frees a ValueList returned by a multi-value lookup (values per its free
 * function); NULL is ignored. */
void ValueListFree(ValueList* list);

#endif
