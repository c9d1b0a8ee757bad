/*
 * hash_table.cpp - chained hash table with case-insensitive text keys, and
 * the minimal value list of its multi-value mode.
 *
 * Bucket counts come from a fixed table of odd sizes; the table grows when
 * the load passes 70 % and shrinks under 5 %. Entries keep their absolute
 * hash so a resize never rehashes a key. No locks: callers hold the mutex
 * of the table they use.
 */
#include "foundation/hash_table.h"

#include <stdlib.h>
#include <string.h>

#include "foundation/strings.h"
#include "foundation/thread_error.h"

namespace {

const int SIZE_TABLE[] = {
    5,       7,       11,      23,      47,      79,      97,      157,     197,     299,
    397,     599,     797,     1297,    1597,    2499,    3199,    4799,    6397,    9599,
    12799,   19199,   25597,   38399,   51199,   76799,   102397,  153599,  204797,  306797,
    409597,  614399,  819199,  1288799, 1638397, 2457599, 3276799, 4915217, 6553577, 9830393,
};
// The table holds 40 sizes in ascending order, which the binary search in HashNextSize relies on.
const int SIZE_TABLE_COUNT = (int)(sizeof(SIZE_TABLE) / sizeof(SIZE_TABLE[0]));

char* CopyKey(const char* key)
{
    return StrDup(key);
}

// Bucket indexes are taken as hash modulo the bucket count, so the signed hash is turned into its
// unsigned magnitude. For example, -7 becomes 7 and INT_MIN becomes 2147483648. Negating in
// unsigned arithmetic avoids the signed overflow that -INT_MIN would cause.
unsigned int AbsoluteHash(HashTable* table, const char* key)
{
    int h = table->hash(key);
    /* |INT_MIN| is 2^31 as an unsigned number. */
    return h < 0 ? 0u - (unsigned int)h : (unsigned int)h;
}

// calloc zero-fills the array, so every bucket starts as an empty (NULL) chain. A failed
// allocation returns NULL and records nothing; each caller handles that case itself.
HashEntry** AllocBuckets(int count)
{
    return (HashEntry**)calloc((size_t)count, sizeof(HashEntry*));
}

// The entry is linked at the tail, so entries in a bucket keep their insertion order and the first
// match found is the oldest. For example, hash 12 with 5 buckets lands in bucket 2. Clearing next
// detaches the entry from whatever chain it came from.
void AppendToChain(HashEntry** buckets, int count, HashEntry* entry)
{
    HashEntry** link = &buckets[entry->hash % (unsigned int)count];
    while (*link)
        link = &(*link)->next;
    entry->next = NULL;
    *link = entry;
}

/* Moves every entry of one chain of the old array into the current array. */
void MigrateBucket(HashTable* table, int index)
{
    HashEntry* entry = table->oldBuckets[index];
    // The old slot is cleared before walking, so the old array never points at entries that have
    // already moved.
    table->oldBuckets[index] = NULL;
    while (entry) {
        // next is saved first because AppendToChain overwrites entry->next.
        HashEntry* next = entry->next;
        AppendToChain(table->buckets, table->bucketCount, entry);
        entry = next;
    }
}

// Moves every chain not yet migrated, frees the old array and resets the resize state. Resize
// calls this before starting another resize, because only one old array can be held at a time.
void EndIncrementalResize(HashTable* table)
{
    while (table->migrateIndex < table->oldBucketCount)
        MigrateBucket(table, table->migrateIndex++);
    free(table->oldBuckets);
    table->oldBuckets = NULL;
    table->oldBucketCount = 0;
    table->resizing = 0;
    table->migrateIndex = 0;
}

/* One step of an incremental resize: move the next old chain. */
void StepIncrementalResize(HashTable* table)
{
    // Each HashPut or HashRemove without HASH_NO_RESIZE moves one old chain. With 5 old buckets,
    // the fifth step moves chain 4, and migrateIndex reaching 5 ends the resize.
    if (!table->resizing)
        return;
    if (table->migrateIndex < table->oldBucketCount)
        MigrateBucket(table, table->migrateIndex++);
    if (table->migrateIndex >= table->oldBucketCount)
        EndIncrementalResize(table);
}

// Asking for the current size does nothing; this happens when HashNextSize rounds back to it.
// Entries keep their stored hash, so moving them never calls table->hash. With HASH_REHASH_NOW
// every entry moves at once. Otherwise the old array is kept, new entries go to the fresh array,
// and lookups search both until the migration ends.
void Resize(HashTable* table, int newCount, int flags)
{
    if (newCount == table->bucketCount)
        return;
    if (table->resizing)
        EndIncrementalResize(table);
    HashEntry** fresh = AllocBuckets(newCount);
    if (!fresh)
        return; /* the table keeps its old array and size */
    HashEntry** old = table->buckets;
    int oldCount = table->bucketCount;
    table->buckets = fresh;
    table->bucketCount = newCount;
    if (flags & HASH_REHASH_NOW) {
        for (int i = 0; i < oldCount; i++) {
            HashEntry* entry = old[i];
            while (entry) {
                HashEntry* next = entry->next;
                AppendToChain(fresh, newCount, entry);
                entry = next;
            }
        }
        free(old);
    } else {
        table->oldBuckets = old;
        table->oldBucketCount = oldCount;
        table->migrateIndex = 0;
        table->resizing = 1;
    }
}

/* First entry of key in one array, with the link that points at it. */
HashEntry** FindLink(HashTable* table, HashEntry** buckets, int count, const char* key, unsigned int hash)
{
    // Returns NULL for an absent old array.
    if (!buckets || count <= 0)
        return NULL;
    // A compare result of 0 means a match. The default compare is StrICompare.
    for (HashEntry** link = &buckets[hash % (unsigned int)count]; *link; link = &(*link)->next) {
        if (table->compare((*link)->key, key) == 0)
            return link;
    }
    return NULL;
}

// Keys and values are released only when the caller passes HASH_FREE_OLD, and then only through
// the free functions the table has set.
void FreeEntryData(HashTable* table, HashEntry* entry, int flags)
{
    if (flags & HASH_FREE_OLD) {
        if (table->keyFree)
            table->keyFree(entry->key);
        if (table->valueFree)
            table->valueFree(entry->value);
    }
}

// A NULL list is created here with copy and free both NULL, so the values it holds are the stored
// pointers. If the item allocation fails, ERR_MEMORY is recorded and the list is returned
// unchanged.
ValueList* ValueListAppend(ValueList* list, void* value)
{
    if (!list) {
        list = (ValueList*)calloc(1, sizeof(ValueList));
        if (!list) {
            SetError(ERR_MEMORY, NULL);
            return NULL;
        }
    }
    ValueListItem* item = (ValueListItem*)calloc(1, sizeof(ValueListItem));
    if (!item) {
        SetError(ERR_MEMORY, NULL);
        return list;
    }
    item->value = list->copy ? list->copy(value) : value;
    item->prev = list->tail;
    if (list->tail)
        list->tail->next = item;
    else
        list->head = item;
    list->tail = item;
    list->count++;
    return list;
}

// Appends every matching entry of one array to list and returns list unchanged when the array is
// absent. HashGet calls it on the current array first, then the old one.
ValueList* CollectValues(HashTable* table, HashEntry** buckets, int count, const char* key, unsigned int hash,
                         ValueList* list)
{
    if (!buckets || count <= 0)
        return list;
    for (HashEntry* entry = buckets[hash % (unsigned int)count]; entry; entry = entry->next) {
        if (table->compare(entry->key, key) == 0)
            list = ValueListAppend(list, entry->value);
    }
    return list;
}

/* Removes matching entries from one array (all of them in multi-value
 * mode); returns how many went and the last removed value. */
int RemoveFrom(HashTable* table, HashEntry** buckets, int count, const char* key, unsigned int hash, int flags,
               void** value)
{
    int removed = 0;
    HashEntry** link;
    // FindLink restarts from the head of the bucket for every removal, so in multi-value mode each
    // duplicate costs a fresh walk of the chain.
    while ((link = FindLink(table, buckets, count, key, hash)) != NULL) {
        HashEntry* entry = *link;
        *link = entry->next;
        table->entryCount--;
        *value = (flags & HASH_FREE_OLD) && table->valueFree ? NULL : entry->value;
        FreeEntryData(table, entry, flags);
        free(entry);
        removed++;
        if (!(flags & HASH_MULTI_VALUE))
            break;
    }
    return removed;
}

} // namespace

// minimumSize is rounded up through HashNextSize, so 0 gives 5 and 100 gives 157. valueCopy and
// valueFree stay NULL from calloc.
HashTable* HashCreate(int minimumSize)
{
    HashTable* table = (HashTable*)calloc(1, sizeof(HashTable));
    if (!table) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    table->bucketCount = HashNextSize(minimumSize);
    table->buckets = AllocBuckets(table->bucketCount);
    if (!table->buckets) {
        free(table);
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    table->flags = HASH_CLIENT_FLAGS;
    table->hash = HashString;
    table->compare = StrICompare;
    table->keyCopy = CopyKey;
    table->keyFree = free;
    table->minimumSize = minimumSize;
    table->shrinkPercent = 5;
    table->growPercent = 70;
    return table;
}

// Entries in both arrays are freed, including the old array during a resize. Keys are freed only
// when the table's flags contain HASH_COPY, while values are freed whenever valueFree is set.
void HashDestroy(HashTable* table)
{
    if (!table)
        return;
    HashEntry** arrays[2] = {table->buckets, table->oldBuckets};
    int counts[2] = {table->bucketCount, table->oldBucketCount};
    for (int a = 0; a < 2; a++) {
        for (int i = 0; arrays[a] && i < counts[a]; i++) {
            HashEntry* entry = arrays[a][i];
            while (entry) {
                HashEntry* next = entry->next;
                if ((table->flags & HASH_COPY) && table->keyFree)
                    table->keyFree(entry->key);
                if (table->valueFree)
                    table->valueFree(entry->value);
                free(entry);
                entry = next;
            }
        }
        free(arrays[a]);
    }
    free(table);
}

void* HashPut(HashTable* table, const char* key, void* value, int flags)
{
    if (!table || !key)
        return NULL;
    if (!(flags & HASH_NO_RESIZE)) {
        // Grows when the load passes growPercent, counted before this insert. For example, 11
        // buckets and 8 entries give 770 < 800, so the table resizes to HashNextSize(22) = 23. The
        // long long products keep large counts from overflowing.
        if ((long long)table->bucketCount * table->growPercent < (long long)table->entryCount * 100)
            Resize(table, HashNextSize(2 * table->bucketCount), flags);
        StepIncrementalResize(table);
    }

    unsigned int hash = AbsoluteHash(table, key);
    HashEntry** link = NULL;
    // In multi-value mode there is no lookup, so every put adds another entry even when the key is
    // already present. Otherwise the first match is replaced, searching the old array too while
    // resizing.
    if (!(flags & HASH_MULTI_VALUE)) {
        link = FindLink(table, table->buckets, table->bucketCount, key, hash);
        if (!link && table->resizing)
            link = FindLink(table, table->oldBuckets, table->oldBucketCount, key, hash);
    }

    /* Copies are made before anything changes, so a failed copy stores nothing. */
    char* storedKey = (char*)key;
    void* storedValue = value;
    if (flags & HASH_COPY) {
        if (table->keyCopy) {
            storedKey = table->keyCopy(key);
            if (!storedKey)
                return NULL;
        }
        if (table->valueCopy)
            storedValue = table->valueCopy(value);
    }

    // The entry is replaced in place in whichever array holds it, which may be the old one, and
    // the entry count is unchanged. Without HASH_COPY the stored key is the caller's pointer.
    if (link) {
        HashEntry* entry = *link;
        FreeEntryData(table, entry, flags);
        entry->key = storedKey;
        entry->value = storedValue;
        entry->hash = hash;
        return entry->value;
    }

    // New entries always go into the current array. If this allocation fails, any copies just made
    // (detected by differing pointers) are released.
    HashEntry* entry = (HashEntry*)calloc(1, sizeof(HashEntry));
    if (!entry) {
        if (storedKey != key && table->keyFree)
            table->keyFree(storedKey);
        if (storedValue != value && table->valueFree)
            table->valueFree(storedValue);
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    entry->key = storedKey;
    entry->value = storedValue;
    entry->hash = hash;
    AppendToChain(table->buckets, table->bucketCount, entry);
    table->entryCount++;
    return entry->value;
}

// In multi-value mode the result is a new ValueList that the caller frees with ValueListFree, or
// NULL when nothing matches. In single mode a stored NULL value looks the same as a missing key.
void* HashGet(HashTable* table, const char* key, int flags)
{
    if (!table || !key)
        return NULL;
    unsigned int hash = AbsoluteHash(table, key);
    if (flags & HASH_MULTI_VALUE) {
        ValueList* list = CollectValues(table, table->buckets, table->bucketCount, key, hash, NULL);
        if (table->resizing)
            list = CollectValues(table, table->oldBuckets, table->oldBucketCount, key, hash, list);
        return list;
    }
    HashEntry** link = FindLink(table, table->buckets, table->bucketCount, key, hash);
    if (!link && table->resizing)
        link = FindLink(table, table->oldBuckets, table->oldBucketCount, key, hash);
    return link ? (*link)->value : NULL;
}

// Whether a list or a single value comes back depends on whether table->flags contains
// HASH_MULTI_VALUE.
void* HashFind(HashTable* table, const char* key)
{
    if (!table || !key)
        return NULL;
    return HashGet(table, key, table->flags);
}

// Unlike HashGet, this tells a key stored with a NULL value apart from a missing key. In
// multi-value mode it builds the list and frees it again.
int HashContains(HashTable* table, const char* key)
{
    if (!table || !key)
        return 0;
    if (table->flags & HASH_MULTI_VALUE) {
        ValueList* list = (ValueList*)HashGet(table, key, table->flags);
        int found = list && list->count > 0;
        ValueListFree(list);
        return found;
    }
    unsigned int hash = AbsoluteHash(table, key);
    if (FindLink(table, table->buckets, table->bucketCount, key, hash))
        return 1;
    return table->resizing && FindLink(table, table->oldBuckets, table->oldBucketCount, key, hash) ? 1 : 0;
}

void* HashRemove(HashTable* table, const char* key, int flags)
{
    if (!table || !key)
        return NULL;
    unsigned int hash = AbsoluteHash(table, key);
    void* value = NULL;
    int removed = RemoveFrom(table, table->buckets, table->bucketCount, key, hash, flags, &value);
    // The old array is searched only when the current array yielded nothing, or in multi-value
    // mode so that every duplicate is removed.
    if (table->resizing && (removed == 0 || (flags & HASH_MULTI_VALUE)))
        RemoveFrom(table, table->oldBuckets, table->oldBucketCount, key, hash, flags, &value);

    if (!(flags & HASH_NO_RESIZE)) {
        // Shrinks below shrinkPercent load while the bucket count exceeds minimumSize as it was
        // passed, not rounded. For example, 157 buckets and 7 entries give 700 < 785, so the table
        // resizes to HashNextSize(78) = 79.
        if (table->bucketCount > table->minimumSize &&
            (long long)table->entryCount * 100 < (long long)table->bucketCount * table->shrinkPercent)
            Resize(table, HashNextSize(table->bucketCount / 2), flags);
        StepIncrementalResize(table);
    }
    return value;
}

// Returns a new array of entryCount pointers that the caller frees, or NULL for an empty table.
// The order is bucket order, current array first and then the old one. The index bound keeps
// writes within the array.
void** HashValues(HashTable* table)
{
    if (!table || table->entryCount <= 0)
        return NULL;
    void** values = (void**)calloc((size_t)table->entryCount, sizeof(void*));
    if (!values) {
        SetError(ERR_MEMORY, NULL);
        return NULL;
    }
    int index = 0;
    HashEntry** arrays[2] = {table->buckets, table->resizing ? table->oldBuckets : NULL};
    int counts[2] = {table->bucketCount, table->oldBucketCount};
    for (int a = 0; a < 2; a++) {
        for (int i = 0; arrays[a] && i < counts[a]; i++) {
            for (HashEntry* entry = arrays[a][i]; entry && index < table->entryCount; entry = entry->next)
                values[index++] = entry->value;
        }
    }
    return values;
}

// Only a to z are folded, so "key" and "KEY" hash alike. Bytes above 0x7F are sign-extended
// through signed char, and the arithmetic wraps modulo 2^32. NULL and "" both give 1, and "A"
// gives 1000000001 + 65 = 1000000066.
int HashString(const char* text)
{
    unsigned int h = 1;
    if (!text)
        return (int)h;
    for (const char* p = text; *p; p++) {
        signed char c = (signed char)*p;
        if (c >= 'a' && c <= 'z')
            c = (signed char)(c - ('a' - 'A'));
        h = h * 1000000001u + (unsigned int)(int)c;
    }
    return (int)h;
}

// Returns the smallest listed size that is at least n, so anything up to 5 gives 5 and 10 gives
// 11. Past 9830393 the size becomes 2s+1 repeatedly (19660787, and so on), capped at 0x7FFFFFFF.
int HashNextSize(int n)
{
    if (n > SIZE_TABLE[SIZE_TABLE_COUNT - 1]) {
        long long s = SIZE_TABLE[SIZE_TABLE_COUNT - 1];
        while (s < n)
            s = 2 * s + 1;
        return s > 0x7FFFFFFF ? 0x7FFFFFFF : (int)s;
    }
    int low = 0;
    int high = SIZE_TABLE_COUNT - 1;
    // low and high converge on the first size that is at least n. One always exists, because
    // larger n were handled above.
    while (low < high) {
        int middle = (low + high) / 2;
        if (SIZE_TABLE[middle] >= n)
            high = middle;
        else
            low = middle + 1;
    }
    return SIZE_TABLE[low];
}

// Each item is freed, and its value too when list->free is set. Lists built by HashGet have no
// free function, so the table's values survive.
void ValueListFree(ValueList* list)
{
    if (!list)
        return;
    ValueListItem* item = list->head;
    while (item) {
        ValueListItem* next = item->next;
        if (list->free)
            list->free(item->value);
        free(item);
        item = next;
    }
    free(list);
}
