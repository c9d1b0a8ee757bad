// Hash table: case-insensitive keys, growth and shrinking, the other modes,
// and a check against a plain map on random operations.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/hash_table.h"
#include "foundation/strings.h"

namespace {

// The bucket counts the table may have; every count seen during the random test must be one of
// these.
const int SIZES[] = {5,       7,       11,      23,      47,      79,      97,      157,     197,     299,
                     397,     599,     797,     1297,    1597,    2499,    3199,    4799,    6397,    9599,
                     12799,   19199,   25597,   38399,   51199,   76799,   102397,  153599,  204797,  306797,
                     409597,  614399,  819199,  1288799, 1638397, 2457599, 3276799, 4915217, 6553577, 9830393};

bool IsTableSize(int n)
{
    return std::find(std::begin(SIZES), std::end(SIZES), n) != std::end(SIZES);
}

// Destroys the table when the test leaves, even after a failed ASSERT.
struct TableHolder {
    HashTable* table;
    explicit TableHolder(int minimum) : table(HashCreate(minimum)) {}
    ~TableHolder() { HashDestroy(table); }
};

TEST(HashTableTest, CreateUsesTheClientSettings)
{
    TableHolder t(10);
    ASSERT_NE(nullptr, t.table);
    // A minimum of 10 is raised to the next listed size, 11; the other fields come from the
    // table's defaults.
    EXPECT_EQ(11, t.table->bucketCount);
    EXPECT_EQ(0, t.table->entryCount);
    EXPECT_EQ(13, t.table->flags);
    EXPECT_EQ(10, t.table->minimumSize);
    EXPECT_EQ(70, t.table->growPercent);
    EXPECT_EQ(5, t.table->shrinkPercent);
    // Destroying NULL must simply return.
    HashDestroy(NULL);
}

TEST(HashTableTest, KeysIgnoreAsciiCaseOnly)
{
    TableHolder t(10);
    HashTable* table = t.table;
    int first = 1, second = 2, third = 3;
    char key[] = "Alice";
    EXPECT_EQ(&first, HashPut(table, key, &first, table->flags));
    strcpy(key, "zzzzz"); // the table keeps its own copy
    // A key differing only in ASCII case replaces the value of the first entry instead of adding a
    // second entry.
    EXPECT_EQ(&second, HashPut(table, "aLICE", &second, table->flags));
    EXPECT_EQ(1, table->entryCount);
    EXPECT_EQ(&second, HashFind(table, "ALICE"));
    EXPECT_EQ(nullptr, HashFind(table, "zzzzz"));
    void** values = HashValues(table);
    ASSERT_NE(nullptr, values);
    EXPECT_EQ(&second, values[0]);
    free(values);
    // The stored key text is the later form.
    const char* stored = NULL;
    // Any non-empty bucket's head is taken; with one entry there is only one to find.
    for (int i = 0; i < table->bucketCount; i++)
        if (table->buckets[i])
            stored = table->buckets[i]->key;
    EXPECT_STREQ("aLICE", stored);

    // GBK bytes are compared as they are: 0xC4 and 0xE4 differ.
    HashPut(table, "\xC4\xE3" "A", &first, table->flags);
    HashPut(table, "\xE4\xE3" "a", &third, table->flags);
    EXPECT_EQ(&first, HashFind(table, "\xC4\xE3" "a"));
    EXPECT_EQ(&third, HashFind(table, "\xE4\xE3" "A"));
    EXPECT_EQ(3, table->entryCount);
}

TEST(HashTableTest, GrowsAt70PercentAndShrinksUnder5)
{
    TableHolder t(10);
    HashTable* table = t.table;
    std::vector<std::string> keys;
    for (int i = 0; i < 17; i++)
        keys.push_back("user" + std::to_string(i) + "@Example.com");
    // Bucket count after each insert: the check runs before the insert.
    const int afterInsert[] = {11, 11, 11, 11, 11, 11, 11, 11, 23, 23, 23, 23, 23, 23, 23, 23, 23};
    // At 11 buckets the table grows once more than 70% is full before an insert: before insert 9
    // there are 8 entries and 800 > 770, so 11 becomes 23.
    for (int i = 0; i < 17; i++) {
        HashPut(table, keys[i].c_str(), (void*)&keys[i], table->flags);
        EXPECT_EQ(afterInsert[i], table->bucketCount) << "insert " << i + 1;
    }
    HashPut(table, "one more", NULL, table->flags);
    // 17 entries before the insert in 23 buckets: 1700 > 1610, so 23 becomes 47.
    EXPECT_EQ(47, table->bucketCount);
    for (int i = 0; i < 17; i++)
        EXPECT_EQ((void*)&keys[i], HashFind(table, keys[i].c_str()));

    // Removing everything: 47 -> 23 at 2 entries left, -> 11 at 1, -> 5 at 0.
    HashRemove(table, "ONE MORE", table->flags);
    for (int i = 0; i < 17; i++) {
        EXPECT_EQ((void*)&keys[i], HashRemove(table, keys[i].c_str(), table->flags));
        int left = table->entryCount;
        // Shrinking happens below 5%: 2 in 47 is under 2.35, 1 in 23 is under 1.15, and 0 in 11 is
        // under 0.55.
        int expected = left > 2 ? 47 : left == 2 ? 23 : left == 1 ? 11 : 5;
        EXPECT_EQ(expected, table->bucketCount) << left << " left";
    }
    // An empty table gives NULL instead of an empty array.
    EXPECT_EQ(nullptr, HashValues(table));
    HashRemove(table, "absent", table->flags);
    EXPECT_EQ(5, table->bucketCount); // never below the minimum's floor
}

TEST(HashTableTest, NineInsertsThenRemovingAll)
{
    TableHolder t(10);
    char key[16];
    for (int i = 0; i < 9; i++) {
        snprintf(key, sizeof(key), "k%d", i);
        HashPut(t.table, key, NULL, t.table->flags);
    }
    // The ninth insert sees 8 entries and grows the table to 23, as in the test above.
    EXPECT_EQ(23, t.table->bucketCount);
    for (int i = 0; i < 9; i++) {
        // Upper-case K removes the keys stored with lower-case k.
        snprintf(key, sizeof(key), "K%d", i);
        HashRemove(t.table, key, t.table->flags);
    }
    EXPECT_EQ(0, t.table->entryCount);
    EXPECT_EQ(5, t.table->bucketCount);
}

TEST(HashTableTest, NullArgumentsAndAbsentKeys)
{
    TableHolder t(10);
    EXPECT_EQ(nullptr, HashFind(NULL, "a"));
    EXPECT_EQ(nullptr, HashFind(t.table, NULL));
    EXPECT_EQ(0, HashContains(NULL, "a"));
    EXPECT_EQ(0, HashContains(t.table, NULL));
    EXPECT_EQ(nullptr, HashGet(t.table, NULL, t.table->flags));
    EXPECT_EQ(nullptr, HashPut(t.table, NULL, NULL, t.table->flags));
    EXPECT_EQ(nullptr, HashRemove(t.table, "absent", t.table->flags));
    HashPut(t.table, "present", NULL, t.table->flags);
    EXPECT_EQ(1, HashContains(t.table, "PRESENT")); // a NULL value is still an entry
    EXPECT_EQ(0, HashContains(t.table, "absent"));
}

TEST(HashTableTest, HashStringAndSizes)
{
    EXPECT_EQ(1, HashString(""));
    EXPECT_EQ(1000000066, HashString("A"));     // 1 * 1000000001 + 'A'
    EXPECT_EQ(HashString("A"), HashString("a"));
    EXPECT_EQ(999999873, HashString("\x80"));   // bytes from 0x80 add negative values
    EXPECT_EQ(HashString("Jid@Host/Res"), HashString("jid@host/res"));
    EXPECT_NE(HashString("\xC4"), HashString("\xE4"));

    struct Case {
        // Below the list the answer is 5; past its last entry each step doubles and adds one: 2 *
        // 9830393 + 1 = 19660787, and 2 * 19660787 + 1 = 39321575.
        int n, size;
    } cases[] = {{-3, 5},    {0, 5},           {5, 5},          {6, 7},          {10, 11},
                 {11, 11},   {12, 23},         {46, 47},        {9830393, 9830393},
                 {9830394, 19660787}, {19660788, 39321575}};
    for (const Case& c : cases)
        EXPECT_EQ(c.size, HashNextSize(c.n)) << c.n;
}

// Random puts, removes and lookups with random letter case, against a map
// keyed by the ASCII-lower-cased key.
TEST(HashTableTest, MatchesAPlainMapOnRandomOperations)
{
    std::mt19937 random(20120202);
    TableHolder t(10);
    HashTable* table = t.table;
    std::map<std::string, std::pair<std::string, int*>> reference; // folded -> (stored form, value)
    std::vector<int> values(600);
    // The high bytes in the alphabet must never be case-folded, while fold changes only A to Z.
    const char alphabet[] = "abcXYZ\xC4\xE3.";

    auto randomKey = [&](int length) {
        std::string key;
        for (int i = 0; i < length; i++)
            key += alphabet[random() % (sizeof(alphabet) - 1)];
        return key;
    };
    auto fold = [](std::string key) {
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
        return key;
    };
    auto flipCase = [&](std::string key) {
        for (char& c : key)
            if (random() % 2 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                c ^= 0x20;
        return key;
    };

    std::vector<std::string> known;
    for (int step = 0; step < 20000; step++) {
        int op = random() % 10;
        // Two thirds of the keys, once any exist, reuse an earlier key with its letter case
        // flipped, so puts overwrite, and removes and lookups hit entries.
        std::string key = (!known.empty() && random() % 3) ? flipCase(known[random() % known.size()])
                                                           : randomKey(1 + random() % 3);
        if (op < 5) {
            int* value = &values[random() % values.size()];
            ASSERT_EQ(value, HashPut(table, key.c_str(), value, table->flags));
            // The reference keeps the latest written form of the key, the form the table is
            // expected to store.
            reference[fold(key)] = std::make_pair(key, value);
            known.push_back(key);
        } else if (op < 8) {
            auto it = reference.find(fold(key));
            void* removed = HashRemove(table, key.c_str(), table->flags);
            ASSERT_EQ(it == reference.end() ? nullptr : it->second.second, removed);
            if (it != reference.end())
                reference.erase(it);
        } else {
            auto it = reference.find(fold(key));
            ASSERT_EQ(it == reference.end() ? nullptr : it->second.second, HashFind(table, key.c_str()));
            ASSERT_EQ(it == reference.end() ? 0 : 1, HashContains(table, key.c_str()));
        }
        ASSERT_EQ((int)reference.size(), table->entryCount);
        ASSERT_TRUE(IsTableSize(table->bucketCount)) << table->bucketCount;
        // Because growth is checked before an insert, the table may exceed 70% full by at most one
        // entry.
        ASSERT_LE(table->entryCount * 100, table->bucketCount * 70 + 100);
    }

    // Every entry sits in its own bucket, under its stored form.
    std::map<std::string, std::string> storedForms;
    for (int i = 0; i < table->bucketCount; i++) {
        for (HashEntry* e = table->buckets[i]; e; e = e->next) {
            // Each entry must sit in the bucket its hash picks modulo the current bucket count.
            ASSERT_EQ((unsigned)i, e->hash % (unsigned)table->bucketCount);
            storedForms[fold(e->key)] = e->key;
        }
    }
    ASSERT_EQ(reference.size(), storedForms.size());
    for (const auto& r : reference)
        EXPECT_EQ(r.second.first, storedForms[r.first]);

    void** all = HashValues(table);
    std::vector<void*> got(all, all + table->entryCount), want;
    free(all);
    for (const auto& r : reference)
        want.push_back(r.second.second);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, got);
}

TEST(HashTableTest, IncrementalResizeKeepsEveryKeyReachable)
{
    TableHolder t(10);
    HashTable* table = t.table;
    // Without rehashing at once, the table may hold entries in both old and new buckets, so every
    // lookup is checked after each insert.
    table->flags = HASH_FREE_OLD | HASH_COPY; // no rehash at once
    std::vector<std::string> keys;
    for (int i = 0; i < 300; i++)
        keys.push_back("Room" + std::to_string(i));
    for (size_t i = 0; i < keys.size(); i++) {
        HashPut(table, keys[i].c_str(), &keys[i], table->flags);
        // A stride of 37 samples earlier keys, from the first up to the newest, after every
        // insert.
        for (size_t j = 0; j <= i; j += 37)
            ASSERT_EQ(&keys[j], HashFind(table, keys[j].c_str())) << i << " " << j;
    }
    EXPECT_EQ(300, table->entryCount);
    void** values = HashValues(table);
    std::vector<void*> got(values, values + table->entryCount);
    free(values);
    std::sort(got.begin(), got.end());
    // No value comes back twice, so no entry is counted once in the old buckets and again in the
    // new.
    EXPECT_EQ(got.end(), std::unique(got.begin(), got.end()));
    for (size_t i = 0; i < keys.size(); i++)
        ASSERT_EQ(&keys[i], HashRemove(table, keys[i].c_str(), table->flags));
    EXPECT_EQ(0, table->entryCount);
}

TEST(HashTableTest, MultiValueModeAndFixedSize)
{
    TableHolder t(10);
    HashTable* table = t.table;
    // With no resizing the table stays at 11 buckets however many entries it holds.
    table->flags |= HASH_MULTI_VALUE | HASH_NO_RESIZE;
    int a = 1, b = 2, c = 3;
    HashPut(table, "key", &a, table->flags);
    HashPut(table, "KEY", &b, table->flags);
    HashPut(table, "other", &c, table->flags);
    for (int i = 0; i < 40; i++)
        HashPut(table, ("filler" + std::to_string(i)).c_str(), NULL, table->flags);
    EXPECT_EQ(11, table->bucketCount);

    // In multi-value mode a lookup gives a list of the values put under the key, oldest first; the
    // test frees the list and the entry stays in the table.
    ValueList* list = (ValueList*)HashGet(table, "Key", table->flags);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->count);
    EXPECT_EQ(&a, list->head->value);
    EXPECT_EQ(&b, list->tail->value);
    ValueListFree(list);
    EXPECT_EQ(1, HashContains(table, "key"));
    HashRemove(table, "key", table->flags);
    EXPECT_EQ(0, HashContains(table, "key"));
    // Two puts under one key make one entry, so 1 + 1 + 40 = 42 entries; removing "key" leaves 41.
    EXPECT_EQ(41, table->entryCount);
    ValueListFree(NULL);
}

} // namespace
