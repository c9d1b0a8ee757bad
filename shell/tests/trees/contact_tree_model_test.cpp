/*
 * The contact tree's model without a window: group counts with waiting
 * users and nested groups, presence on every row of a jid, the draw order
 * of sibling rows, waiting users becoming rows, and records replaced under
 * the same item.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/contact_tree_model.h"
#include "shell/tree_defs.h"

namespace {

HTREEITEM Item(intptr_t n)
{
    return (HTREEITEM)n;
}

// Sales (item 1): ann, bob as rows; cat waiting. Sales/East (item 2):
// dan. Friends (item 3): bob again.
class ContactTreeModelTest : public ::testing::Test {
protected:
    ContactTreeModel model;
    HTREEITEM friends = Item(3);

    ContactTreeItem* Group(intptr_t item, const char* path, HTREEITEM parent, LPCWSTR text)
    {
        std::unique_ptr<ContactTreeItem> record(new ContactTreeItem);
        record->item = Item(item);
        record->path = path;
        record->displayText = record->shownText = text;
        return model.AddRow(std::move(record), parent);
    }
    ContactTreeItem* User(intptr_t item, const char* jid, HTREEITEM parent)
    {
        std::unique_ptr<ContactTreeItem> record(new ContactTreeItem);
        record->item = Item(item);
        record->jid = jid;
        record->isUser = TRUE;
        ContactTreeItem* parentRecord = model.Find(parent);
        record->path = parentRecord != NULL ? parentRecord->path : "";
        return model.AddRow(std::move(record), parent);
    }
    void SetUp() override
    {
        Group(1, "/Sales", NULL, L"Sales");
        User(10, "ann@x", Item(1));
        User(11, "bob@x", Item(1));
        ASSERT_NE(nullptr, model.AddWaiting(Item(1), L"Cat", "cat@x", L"Cat", NULL));
        Group(2, "/Sales/East", Item(1), L"East");
        User(20, "dan@x", Item(2));
        Group(3, "myfriend", NULL, L"Friends");
        User(30, "BOB@x", Item(3));
        model.RecountAll(friends);
    }
    std::wstring Shown(intptr_t item) { return (LPCWSTR)model.Find(Item(item))->shownText; }
};

TEST_F(ContactTreeModelTest, CountsAddUpWaitingUsersAndNestedGroups)
{
    EXPECT_EQ(L"Sales[0/4]", Shown(1)); // ann, bob, cat waiting, dan below
    EXPECT_EQ(L"East[0/1]", Shown(2));
    EXPECT_EQ(L"Friends[0/1]", Shown(3));

    struct Case {
        const char* jid;
        int state;
        int presence;
        const wchar_t* sales;
        const wchar_t* east;
        const wchar_t* friendsText;
    } cases[] = {
        {"dan@x", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, L"Sales[1/4]", L"East[1/1]", L"Friends[0/1]"},
        {"cat@x", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE, L"Sales[2/4]", L"East[1/1]", L"Friends[0/1]"},
        {"Bob@X", TREE_STATE_AWAY, TREE_PRESENCE_ONLINE, L"Sales[3/4]", L"East[1/1]", L"Friends[1/1]"},
        {"dan@x", TREE_STATE_OFFLINE, TREE_PRESENCE_OFFLINE, L"Sales[2/4]", L"East[0/1]", L"Friends[1/1]"},
    };
    for (const Case& c : cases) {
        model.SetPresence(c.jid, c.state, c.presence, friends);
        EXPECT_EQ(c.sales, Shown(1)) << c.jid;
        EXPECT_EQ(c.east, Shown(2)) << c.jid;
        EXPECT_EQ(c.friendsText, Shown(3)) << c.jid;
    }
    model.SetAllOffline(friends);
    EXPECT_EQ(L"Sales[0/4]", Shown(1));
    EXPECT_EQ(L"Friends[0/1]", Shown(3));
    EXPECT_TRUE(model.OnlineJids().empty());
}

TEST_F(ContactTreeModelTest, PresenceReachesEveryRecordOfAJid)
{
    // A waiting user changes counts only; a row asks for a new layout.
    EXPECT_FALSE(model.SetPresence("cat@x", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, friends));
    EXPECT_TRUE(model.SetPresence("bob@x", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE, friends));
    ASSERT_EQ(2u, model.RecordsOf("bob@X").size());
    for (ContactTreeItem* record : model.RecordsOf("bob@x")) {
        EXPECT_TRUE(record->online);
        EXPECT_EQ(TREE_STATE_BUSY, record->state);
        EXPECT_NE(0u, record->stateMark);
    }
    EXPECT_EQ(Item(11), model.FindByJid("BOB@X")->item); // the first added
    EXPECT_EQ((std::vector<std::string>{"bob@x", "cat@x", "BOB@x"}), model.OnlineJids());
    EXPECT_FALSE(model.SetPresence("nobody@x", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, friends));
    EXPECT_FALSE(model.SetStatusText("nobody@x", L"gone"));
    EXPECT_TRUE(model.SetStatusText("bob@x", L"lunch"));
    EXPECT_EQ(L"lunch", std::wstring((LPCWSTR)model.Find(Item(30))->statusText));
}

TEST_F(ContactTreeModelTest, DrawOrderPutsOnlineThenBusyThenAwayInsideEachRun)
{
    User(12, "eve@x", Item(1));
    User(13, "fay@x", Item(1));
    model.SetPresence("fay@x", TREE_STATE_BUSY, TREE_PRESENCE_ONLINE, friends);
    model.SetPresence("eve@x", TREE_STATE_AWAY, TREE_PRESENCE_ONLINE, friends);
    model.SetPresence("bob@x", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, friends);
    auto items = [this](BOOL openSales) {
        std::vector<intptr_t> out;
        auto expanded = [openSales](const ContactTreeItem* record) { return openSales && record->path == "/Sales"; };
        for (ContactTreeItem* record : model.DrawOrder(expanded))
            out.push_back((intptr_t)record->item);
        return out;
    };
    EXPECT_EQ((std::vector<intptr_t>{1, 3}), items(FALSE));
    // Sales open, East closed. Its rows in the order added: ann, bob, East,
    // eve, fay. Each run of users is ordered on its own (bob online before
    // ann offline; fay busy before eve away); East keeps its place.
    EXPECT_EQ((std::vector<intptr_t>{1, 11, 10, 2, 13, 12, 3}), items(TRUE));
}

TEST_F(ContactTreeModelTest, WaitingUsersBecomeRowsAheadOfChildGroups)
{
    ContactTreeItem* sales = model.Find(Item(1));
    ASSERT_NE(nullptr, model.AddWaiting(Item(1), L"Gus", "gus@x", L"Gus", NULL));
    int before = model.RecordCount();
    // The view took one of the two: the other keeps waiting.
    std::vector<ContactTreeItem*> rows = model.PromoteWaiting(sales, {Item(14)});
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("cat@x", rows[0]->jid);
    EXPECT_EQ(rows[0], model.Find(Item(14)));
    ASSERT_EQ(1u, sales->waiting.size());
    EXPECT_EQ("gus@x", sales->waiting[0]->jid);
    EXPECT_EQ(rows[0], sales->children.front());
    EXPECT_EQ(before, model.RecordCount());
    model.RecountAll(friends);
    EXPECT_EQ(L"Sales[0/5]", Shown(1));
    BOOL first = TRUE;
    EXPECT_EQ(nullptr, model.AddWaiting(Item(99), L"X", "x@x", L"X", &first));
    EXPECT_EQ(nullptr, model.AddWaiting(Item(1), L"X", NULL, L"X", &first));
}

TEST_F(ContactTreeModelTest, ARecordUnderTheSameItemReplacesTheOld)
{
    int before = model.RecordCount();
    User(11, "hal@x", Item(2)); // item 11 was bob under Sales
    EXPECT_EQ(before, model.RecordCount());
    EXPECT_EQ(1u, model.RecordsOf("bob@x").size()); // only the friend row is left
    model.RecountAll(friends);
    model.SetPresence("hal@x", TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE, friends);
    EXPECT_EQ(L"East[1/2]", Shown(2));
    EXPECT_EQ(L"Sales[1/4]", Shown(1)); // ann, cat, East's two
    model.Clear();
    EXPECT_EQ(0, model.RecordCount());
    EXPECT_EQ(nullptr, model.Find(Item(1)));
}

} // namespace
