/*
 * collections_test.cpp - the maps and the pointer list against plain
 * std:: models on random operations, and POSITION iteration.
 */
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>

#include "classlib/collections.h"

namespace {

// CMapPtrToPtr and a std::map get the same random sets, removals and lookups, and their counts
// must agree after every step. At the end, walking every POSITION must give exactly the model's
// pairs.
TEST(Collections, PointerMapMatchesAModelOnRandomOperations)
{
    // A fixed seed gives the same operation sequence on every run, so a failure can be reproduced.
    std::mt19937 random(1234);
    CMapPtrToPtr map(10);
    std::map<void*, void*> model;
    for (int step = 0; step < 20000; step++) {
        // Keys are multiples of 16 drawn from only 500 values, so over 20000 steps each key is
        // set, looked up and removed many times. For example, random() % 500 == 3 gives key 48.
        void* key = (void*)(UINT_PTR)(random() % 500 * 16);
        void* value = (void*)(UINT_PTR)random();
        switch (random() % 3) {
        case 0:
            map.SetAt(key, value);
            model[key] = value;
            break;
        case 1:
            // erase returns 1 only when the key was present, so both sides must agree on whether
            // the key existed.
            EXPECT_EQ(model.erase(key) == 1, map.RemoveKey(key) != FALSE);
            break;
        default: {
            void* got = NULL;
            BOOL found = map.Lookup(key, got);
            auto it = model.find(key);
            // ASSERT stops the test on a mismatch, so it->second below is read only when the model
            // really holds the key.
            ASSERT_EQ(it != model.end(), found != FALSE);
            if (found) {
                EXPECT_EQ(it->second, got);
            }
        }
        }
        ASSERT_EQ((INT_PTR)model.size(), map.GetCount());
    }
    std::map<void*, void*> walked;
    POSITION pos = map.GetStartPosition();
    while (pos != NULL) {
        void* key;
        void* value;
        map.GetNextAssoc(pos, key, value);
        // emplace reports false for a key it already has, so a walk that visits an association
        // twice fails here.
        EXPECT_TRUE(walked.emplace(key, value).second);
    }
    EXPECT_EQ(model, walked);
    map.RemoveAll();
    // After RemoveAll, an empty map gives a NULL start position, so a walk would not enter its
    // loop.
    EXPECT_EQ(NULL, map.GetStartPosition());
}

TEST(Collections, StringMapKeysCompareByText)
{
    // The key is built with Format and looked up through a separately constructed CString, so the
    // lookup only succeeds if keys match by their characters rather than by their buffers.
    CMapStringToString tips(10);
    CString key;
    key.Format(L"%d", 32908);
    tips[key] = L"关闭";
    tips.SetAt(L"11700", L"最大化");
    CString value;
    EXPECT_TRUE(tips.Lookup(CString(L"32908"), value));
    EXPECT_EQ(CString(L"关闭"), value);
    // No empty key was ever stored, so this lookup fails and leaves the count at 2.
    EXPECT_FALSE(tips.Lookup(CString(L""), value));
    EXPECT_EQ(2, tips.GetCount());
}

TEST(Collections, PointerListMatchesAModelOnRandomOperations)
{
    std::mt19937 random(99);
    CPtrList list;
    std::list<void*> model;
    for (int step = 0; step < 5000; step++) {
        // Values run from 1 to 50, so none is NULL and duplicates are common, which lets Find hit
        // an earlier copy.
        void* p = (void*)(UINT_PTR)(random() % 50 + 1);
        int op = random() % 5;
        if (op == 0) {
            list.AddHead(p);
            model.push_front(p);
        } else if (op == 1) {
            list.AddTail(p);
            model.push_back(p);
        } else if (op == 2 && !model.empty()) {
            EXPECT_EQ(model.front(), list.RemoveHead());
            model.pop_front();
        } else if (op == 3) {
            // Find and std::find both return the first match from the head, so both sides remove
            // the same copy of a duplicate.
            POSITION at = list.Find(p);
            auto it = std::find(model.begin(), model.end(), p);
            ASSERT_EQ(it != model.end(), at != NULL);
            if (at != NULL) {
                list.RemoveAt(at);
                model.erase(it);
            }
        } else if (!model.empty()) {
            size_t index = random() % model.size();
            POSITION at = list.FindIndex((INT_PTR)index);
            ASSERT_NE((POSITION)NULL, at);
            list.InsertAfter(at, p);
            // InsertAfter at list index i matches inserting before model position i + 1. For
            // example, index 0 puts p second.
            model.insert(std::next(model.begin(), index + 1), p);
        }
        ASSERT_EQ((INT_PTR)model.size(), list.GetCount());
    }
    std::list<void*> walked;
    for (POSITION pos = list.GetHeadPosition(); pos != NULL;)
        walked.push_back(list.GetNext(pos));
    EXPECT_EQ(model, walked);
}

// Find with a start position begins after that position, not at it. Two equal entries show this:
// starting from the first finds the second, and starting from the second finds nothing.
TEST(Collections, FindSearchesAfterTheStartPosition)
{
    CPtrList list;
    void* a = (void*)0x10;
    POSITION first = list.AddTail(a);
    POSITION second = list.AddTail(a);
    EXPECT_EQ(first, list.Find(a));
    EXPECT_EQ(second, list.Find(a, first));
    EXPECT_EQ(NULL, list.Find(a, second));
}

TEST(Collections, ArraysGrowOnDemand)
{
    CStringArray names;
    names.Add(L"a");
    // SetAtGrow at index 3 on a one-element array grows it to four elements and leaves indexes 1
    // and 2 as empty strings.
    names.SetAtGrow(3, L"d");
    EXPECT_EQ(4, names.GetSize());
    EXPECT_TRUE(names[1].IsEmpty());
    // InsertAt(1) shifts the empty strings to 2 and 3, and RemoveAt(2) drops one, leaving a, b,
    // empty, d.
    names.InsertAt(1, L"b");
    names.RemoveAt(2);
    EXPECT_EQ(CString(L"b"), names[1]);
    EXPECT_EQ(CString(L"d"), names[names.GetUpperBound()]);
}

} // namespace
