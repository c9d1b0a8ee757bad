// Doubly linked list handled through any of its nodes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

#include "foundation/list.h"

namespace {

// Starts from ListHead, so a handle to any node yields every value in list order; a NULL list
// gives an empty vector.
std::vector<void*> Values(ListNode* list)
{
    std::vector<void*> values;
    for (ListNode* node = ListHead(list); node; node = node->next)
        values.push_back(node->value);
    return values;
}

TEST(ListTest, AppendWalksToTheEnd)
{
    int a = 1, b = 2, c = 3;
    // Appending to NULL makes a one-node list; each append returns the node it added, not the
    // head.
    ListNode* first = ListAppend(NULL, &a);
    ASSERT_NE(nullptr, first);
    ListNode* second = ListAppend(first, &b);
    // second->prev is first, yet c still lands after b: the append goes to the tail whichever node
    // it is given.
    ListNode* third = ListAppend(second->prev, &c); // any node of the list
    EXPECT_EQ(&c, third->value);
    EXPECT_EQ(first, ListHead(third));
    // Counting from the middle node still counts all three nodes.
    EXPECT_EQ(3, ListCount(second));
    EXPECT_EQ(0, ListCount(NULL));
    EXPECT_EQ(nullptr, ListHead(NULL));
    EXPECT_EQ((std::vector<void*>{&a, &b, &c}), Values(first));
    ListFree(first, NULL);
}

TEST(ListTest, RemoveReturnsTheHandleToKeep)
{
    int a = 1, b = 2, c = 3, absent = 4;
    ListNode* only = ListAppend(NULL, &a);
    // Removing the only value leaves no list, so the handle to keep is NULL.
    EXPECT_EQ(nullptr, ListRemove(&a, only));

    struct Case {
        const char* name;
        int handleIndex; // node passed as the list
        void* value;
        int keepIndex;   // index (in the original list) of the returned node; -1: NULL
        std::vector<void*> left;
    } cases[] = {
        {"first, passed the first", 0, &a, 1, {&b, &c}},
        {"middle, passed the middle", 1, &b, 0, {&a, &c}},
        {"middle, passed the first", 0, &b, 0, {&a, &c}},
        {"last, passed the first", 0, &c, 0, {&a, &b}},
        {"first, passed the last", 2, &a, 1, {&b, &c}},
        {"absent value", 1, &absent, 0, {&a, &b, &c}},
    };
    // Each case builds a fresh a, b, c list because ListRemove changes the one it is given.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ListNode* nodes[3];
        nodes[0] = ListAppend(NULL, &a);
        nodes[1] = ListAppend(nodes[0], &b);
        nodes[2] = ListAppend(nodes[0], &c);
        // The kept handle is the head of what remains, whichever node was passed. For "first,
        // passed the last": handle index 2, a is removed, and node 1 (b) comes back as the new
        // head.
        ListNode* keep = ListRemove(k.value, nodes[k.handleIndex]);
        EXPECT_EQ(k.keepIndex < 0 ? nullptr : nodes[k.keepIndex], keep);
        EXPECT_EQ(k.left, Values(keep));
        // Freeing from the kept head releases the two or three nodes still linked.
        ListFree(keep, NULL);
    }
}

TEST(ListTest, RemoveByNameMatchesJidIgnoringCase)
{
    ListNamedRecord alice = {2, 0, (char*)"alice@example.com"};
    ListNamedRecord bob = {1, 0, (char*)"bob@example.com"};
    ListNode* list = ListAppend(NULL, &alice);
    ListAppend(list, &bob);
    list = ListRemoveByName(list, "BOB@Example.com");
    EXPECT_EQ((std::vector<void*>{&alice}), Values(list));
    // A name no record has leaves the list as it was and returns its head.
    list = ListRemoveByName(list, "carol@example.com");
    EXPECT_EQ((std::vector<void*>{&alice}), Values(list));
    // Removing the last record returns NULL, the empty list.
    list = ListRemoveByName(list, "Alice@example.com");
    EXPECT_EQ(nullptr, list);
}

TEST(ListTest, PrevAndNextNodes)
{
    int a = 1, b = 2, c = 3, absent = 4;
    ListNode* one = ListAppend(NULL, &a);
    // A single node has no node before or after its value.
    EXPECT_EQ(nullptr, ListPrevNode(one, &a));
    EXPECT_EQ(nullptr, ListNextNode(one, &a));
    ListAppend(one, &b);
    ListAppend(one, &c);
    EXPECT_EQ(nullptr, ListPrevNode(one, &a));
    // ListPrevNode gives the node before the one holding the value; ListNextNode works from a
    // middle handle just as from the head.
    EXPECT_EQ(&a, ListPrevNode(one, &b)->value);
    EXPECT_EQ(&c, ListNextNode(one->next, &b)->value);
    EXPECT_EQ(nullptr, ListNextNode(one, &c));
    // A value not in the list gives NULL, the same as a value at the end.
    EXPECT_EQ(nullptr, ListNextNode(one, &absent));
    EXPECT_EQ(nullptr, ListPrevNode(NULL, &a));
    ListFree(one, NULL);
}

int g_freed = 0;
// Counts each call, so the test can check that every value went through the function exactly once.
void CountingFree(void* value)
{
    g_freed++;
    free(value);
}

TEST(ListTest, FreeCallsTheValueFunctionOnEveryValue)
{
    ListNode* list = NULL;
    for (int i = 0; i < 5; i++) {
        // Each append returns its new node; only the first is kept as the list handle.
        ListNode* node = ListAppend(list, malloc(8));
        if (!list)
            list = node;
    }
    g_freed = 0;
    // The third node is passed to show that freeing needs no head.
    ListFree(list->next->next, CountingFree); // any node frees the whole list
    EXPECT_EQ(5, g_freed);
    ListFree(NULL, CountingFree);
}

} // namespace
