// Discussion-group creation against the scripted server: alice's contact
// store as the login filled it (王博 and 张丽 in 研发部, 李娜 in 市场部, 赵伟
// outside the departments), the dialog driven with its element messages and
// tree selections, and the main window's department command; the room
// checked in the room table and on the server.
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "engine/user_settings.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "shell/contact_dialogs.h"
#include "shell/discussion_group.h"
#include "shell/gd_groups_dlg.h"
#include "engine/tests/login/headless_client.h"
#include "engine/tests/login/peer_process.h"
#include "shell/tests/contacts/contacts_test_support.h"
#include "uikit/skin_control_base.h"
#include "uikit/tests/controls/controls_test_util.h"

// The account's per-user settings (the logon dialog makes them in the
// client; this process has none until a test asks).
static UserSettings* OwnSettings()
{
    // The settings are made on the first call with group creation allowed, and the same object is
    // returned afterwards, so a test that clears mayCreateGroups must set it back for later tests.
    Account* account = g_clientContext->account;
    if (account->settings == NULL) {
        account->settings = new UserSettings();
        account->settings->mayCreateGroups = true;
    }
    return account->settings;
}

// Fixture for the discussion-group dialog; dialog_ and window_ keep the open dialog so TearDown
// can close it if a test leaves it open.
class GroupCreation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        // A static suite hook cannot assert; when the login failed, SetUp reports it. The empty
        // department is added once so the tree shows its placeholder child.
        if (ContactsSessionReady(&why))
            RosterAddGroupPath(Gbk(L"/研发部/空组").c_str(), &MainRosterStore);
    }
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(ContactsSessionReady(&why)) << why;
        mark_ = ContactsServer().Mark();
    }
    void TearDown() override
    {
        // Creating a group closes the dialog itself, so the saved handle is checked with IsWindow
        // before DestroyWindow; tests that saw it close set dialog_ to NULL.
        if (dialog_ != NULL && ::IsWindow(window_))
            dialog_->DestroyWindow();
        PumpPostedMessages();
    }
    CGDGroups* Open(const char* chatJid, BOOL roomMode)
    {
        // chatJid is the peer of a chat, or the room's jid when roomMode is TRUE.
        dialog_ = ShowGroupCreation(NULL, chatJid, roomMode);
        window_ = dialog_ != NULL ? dialog_->m_hWnd : NULL;
        // window_ is NULL when no dialog opened, and then this check fails too.
        EXPECT_TRUE(StandsInTheMiddle(window_));
        return dialog_;
    }
    // Same depth-first, pre-order search as in the friends tests, over this dialog's tree.
    HTREEITEM ItemNamed(HTREEITEM from, const wchar_t* text)
    {
        CTreeCtrlBT& tree = dialog_->m_tree;
        for (HTREEITEM item = from; item != NULL; item = tree.GetNextSiblingItem(item)) {
            if (tree.GetItemText(item) == text)
                return item;
            HTREEITEM below = ItemNamed(tree.GetChildItem(item), text);
            if (below != NULL)
                return below;
        }
        return NULL;
    }
    void Select(const wchar_t* text)
    {
        HTREEITEM item = ItemNamed(dialog_->m_tree.GetRootItem(), text);
        ASSERT_NE(nullptr, item) << Gbk(text);
        dialog_->m_tree.SelectItem(item);
    }
    // A missing button counts as disabled, so an absent element never passes for an enabled one.
    BOOL Disabled(int id)
    {
        CControlBase* button = dialog_->m_skin.FindButton(id);
        return button == NULL || button->m_disabled;
    }
    std::vector<std::wstring> Rows()
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < dialog_->m_selected.GetItemCount(); row++)
            rows.push_back((LPCWSTR)dialog_->m_selected.GetItemText(row, 0));
        return rows;
    }
    void ClickRow(int row)
    {
        // Item -1 applies the state change to every row, so exactly one row is selected
        // afterwards.
        dialog_->m_selected.SetItemState(-1, 0, LVIS_SELECTED);
        dialog_->m_selected.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        // The dialog receives the NM_CLICK notification the list would send, with the clicked row
        // in iItem.
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = dialog_->m_selected.m_hWnd;
        click.hdr.idFrom = IDC_GD_SELECTED;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        dialog_->SendMessage(WM_NOTIFY, IDC_GD_SELECTED, (LPARAM)&click);
    }
    // Member jids of a room of the server.
    static std::vector<std::string> ServerRoomMembers(const std::string& name)
    {
        // Lists every room of the server; each member entry is an array whose first element is the
        // jid. Members of all rooms with this name are joined together.
        Json::Value command;
        command["op"] = "rooms";
        Json::Value reply = ContactsServer().Command(command);
        std::vector<std::string> members;
        for (const Json::Value& room : reply["rooms"])
            if (room["name"].asString() == name)
                for (const Json::Value& member : room["members"])
                    members.push_back(member[0].asString());
        return members;
    }

    CGDGroups* dialog_ = NULL;
    HWND window_ = NULL;
    int mark_ = 0;
};

TEST_F(GroupCreation, OpensWithTheOrganisationAndThePeerAndTheUser)
{
    ASSERT_NE(nullptr, Open("bob@vantri.test", FALSE));
    EXPECT_EQ(L"创建讨论组", dialog_->GetWindowText());
    CRect window;
    dialog_->GetWindowRect(&window);
    EXPECT_EQ(CSize(515, 446), window.Size());
    CTreeCtrlBT& tree = dialog_->m_tree;
    HTREEITEM first = tree.GetRootItem();
    EXPECT_EQ(L"其他部门", tree.GetItemText(first));
    // The first top-level item holds the users that belong to no department.
    EXPECT_EQ(L"赵伟", tree.GetItemText(tree.GetChildItem(first))) << "users outside the departments";
    EXPECT_EQ(L"研发部", tree.GetItemText(tree.GetNextSiblingItem(first)));
    // The own user appears under the display name 张丽 with alice's jid and the offline icon.
    HTREEITEM alice = ItemNamed(first, L"张丽");
    ASSERT_NE(nullptr, alice);
    TreeBtItem* record = tree.FindItem(alice);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(std::string("alice@vantri.test"), record->jid);
    EXPECT_EQ((UINT)IDB_PERSON_OFFLINE, record->iconId) << "the own user's icon";
    TreeBtItem* carol = tree.FindItem(ItemNamed(first, L"李娜"));
    ASSERT_NE(nullptr, carol);
    EXPECT_EQ((UINT)IDB_GD_OFFLINE, carol->iconId) << "carol is offline";
    HTREEITEM empty = ItemNamed(first, L"空组");
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(L"（空）", tree.GetItemText(tree.GetChildItem(empty)));

    // The chat's peer and the own user are chosen from the start; with two rows create stays
    // disabled.
    EXPECT_EQ((std::vector<std::wstring>{L"王博", L"张丽"}), Rows());
    EXPECT_TRUE(Disabled(GD_ID_ADD));
    EXPECT_TRUE(Disabled(GD_ID_REMOVE));
    EXPECT_TRUE(Disabled(GD_ID_CREATE));
}

TEST_F(GroupCreation, AddingAndRemovingFollowTheButtonRules)
{
    ASSERT_NE(nullptr, Open("bob@vantri.test", FALSE));
    Select(L"研发部");
    EXPECT_TRUE(Disabled(GD_ID_ADD)) << "a department cannot be added";
    Select(L"（空）");
    EXPECT_TRUE(Disabled(GD_ID_ADD)) << "nor the empty placeholder";
    Select(L"王博");
    EXPECT_TRUE(Disabled(GD_ID_ADD)) << "already chosen";
    Select(L"李娜");
    EXPECT_FALSE(Disabled(GD_ID_ADD));
    dialog_->SendMessage(GD_ID_ADD, 1, 1);
    // Three rows now, which is enough to enable create.
    EXPECT_EQ((std::vector<std::wstring>{L"王博", L"张丽", L"李娜"}), Rows());
    EXPECT_TRUE(Disabled(GD_ID_ADD));
    EXPECT_FALSE(Disabled(GD_ID_CREATE));

    ClickRow(0);
    // The first two rows (the chat's peer and the own user) can never be removed; only the added
    // third row enables remove.
    EXPECT_TRUE(Disabled(GD_ID_REMOVE)) << "the chat's peer stays";
    ClickRow(1);
    EXPECT_TRUE(Disabled(GD_ID_REMOVE)) << "the user stays";
    ClickRow(2);
    EXPECT_FALSE(Disabled(GD_ID_REMOVE));
    dialog_->SendMessage(GD_ID_REMOVE, 1, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"王博", L"张丽"}), Rows());
    EXPECT_TRUE(Disabled(GD_ID_REMOVE));
    EXPECT_TRUE(Disabled(GD_ID_CREATE)) << "two rows or fewer";
}

TEST_F(GroupCreation, MissingParticipantsOrNameKeepTheDialogOpen)
{
    ASSERT_NE(nullptr, Open("bob@vantri.test", FALSE));
    Select(L"李娜");
    dialog_->SendMessage(GD_ID_ADD, 1, 1);
    {
        // Rows are present but the name is empty, so the name box appears and the dialog stays
        // open.
        WindowAnswer box(L"请输入组名");
        dialog_->SendMessage(GD_ID_CREATE, 1, 1);
        EXPECT_TRUE(box.Done());
    }
    EXPECT_TRUE(::IsWindow(window_));
    dialog_->m_selected.DeleteAllItems();
    {
        // With no rows and the name still empty, the participants box appears instead of the name
        // box, so the participants check comes first.
        WindowAnswer box(L"请选择参与讨论的人");
        dialog_->SendMessage(GD_ID_CREATE, 1, 1);
        EXPECT_TRUE(box.Done());
    }
    EXPECT_TRUE(::IsWindow(window_));
}

TEST_F(GroupCreation, CreatingInvitesEveryMemberOnce)
{
    // A second client logged in as bob, so the server has a member's client to pass the room on
    // to.
    PeerProcess bob;   // a member's client, logged in elsewhere
    ASSERT_TRUE(bob.Start(ContactsServer(), "bob@vantri.test", "bob-pw"));
    // Marked again after the peer's login so only traffic from here on counts.
    mark_ = ContactsServer().Mark();
    ASSERT_NE(nullptr, Open("bob@vantri.test", FALSE));
    Select(L"李娜");
    dialog_->SendMessage(GD_ID_ADD, 1, 1);
    // A duplicate row and a name with no contact; the expected members below list each person once
    // and leave the unknown name out.
    dialog_->m_selected.AddItem(L"李娜");   // a second row of the same person
    dialog_->m_selected.AddItem(L"无此人");  // a name that no longer resolves
    // The markup characters must reach the invitation XML-escaped, as the text check below
    // expects.
    const std::wstring name = L"项目组 <R&D>";
    dialog_->m_name.SetWindowText(name.c_str());
    dialog_->SendMessage(GD_ID_CREATE, 1, 1);
    EXPECT_FALSE(::IsWindow(window_)) << "the dialog closes";
    dialog_ = NULL;

    Json::Value invite =
        ContactsServer().Wait(OrgServerLink::Match("in", "roomname", CONTACTS_OWN_JID), mark_, 20);
    ASSERT_FALSE(invite.isNull()) << "the invitation presence";
    std::string text = invite["text"].asString();
    EXPECT_NE(std::string::npos, text.find("&lt;R&amp;D&gt;")) << text;
    std::vector<std::string> members;
    // The server names the room by the UTF-8 form of the GBK name; the assignment inside the
    // lambda keeps the last non-empty list for the comparison that follows.
    ASSERT_TRUE(WaitFor([&] { return !(members = ServerRoomMembers(HeadlessClient::Utf8(Gbk(name.c_str()).c_str()))).empty(); }));
    EXPECT_EQ((std::vector<std::string>{"alice@vantri.test", "bob@vantri.test", "carol@vantri.test"}), members);
    // The server passes the room on to the members' clients.
    EXPECT_FALSE(ContactsServer().Wait(OrgServerLink::Match("out", "roomname", "bob@vantri.test"), mark_, 20).isNull());
    bob.Stop();
}

TEST_F(GroupCreation, AUserBarredFromNewGroupsGetsNoDialog)
{
    UserSettings* settings = OwnSettings();
    // Saved and restored after the block, so the setting carries over to later tests unchanged
    // even when an EXPECT inside fails.
    bool before = settings->mayCreateGroups;
    settings->mayCreateGroups = false;
    {
        WindowAnswer box(L"您被禁止建立新的讨论组");
        EXPECT_EQ(nullptr, ShowGroupCreation(NULL, "bob@vantri.test", FALSE));
        EXPECT_TRUE(box.Done());
    }
    settings->mayCreateGroups = before;
}

TEST_F(GroupCreation, ARoomChatAddsNewPeopleToItsMembersOnly)
{
    const char* roomJid = "ROOMTEST1@vantri.test";
    // A room is built only in the local room table: alice as owner, bob as member.
    // ListAppend(NULL, ...) starts the list, and the second call appends to that head.
    ListNode* members = ListAppend(NULL, RoomNewMemberItem("alice@vantri.test", "owner", "moderator"));
    ListAppend(members, RoomNewMemberItem("bob@vantri.test", "member", "participant"));
    RoomAdd(roomJid, "room", "alice@vantri.test", members, 0);
    RoomRecord* room = RoomFind(roomJid);
    ASSERT_NE(nullptr, room);

    // Even a user barred from new groups may add people to a room.
    OwnSettings()->mayCreateGroups = false;
    ASSERT_NE(nullptr, Open(roomJid, TRUE));
    OwnSettings()->mayCreateGroups = true;
    // The rows are the room's current members, in the room's order.
    EXPECT_EQ((std::vector<std::wstring>{L"张丽", L"王博"}), Rows());
    ClickRow(1);
    EXPECT_TRUE(Disabled(GD_ID_REMOVE)) << "current members cannot be removed";
    Select(L"李娜");
    dialog_->SendMessage(GD_ID_ADD, 1, 1);
    // The selection was already added, so the second add finds nothing new and adds no row.
    dialog_->SendMessage(GD_ID_ADD, 1, 1);   // nothing selected anew: no second row
    ClickRow(2);
    EXPECT_FALSE(Disabled(GD_ID_REMOVE)) << "a new participant can be removed again";
    // In room mode create appends the new participant to the room record's members; the transcript
    // check below shows no message with the room jid went out.
    dialog_->SendMessage(GD_ID_CREATE, 1, 1);
    EXPECT_FALSE(::IsWindow(window_));
    dialog_ = NULL;

    std::vector<std::string> jids;
    for (ListNode* node = room->members; node != NULL; node = node->next)
        jids.push_back(((RoomMemberItem*)node->value)->jid);
    EXPECT_EQ((std::vector<std::string>{"alice@vantri.test", "bob@vantri.test", "carol@vantri.test"}), jids);
    // A marker after it: nothing about the room went out before it.
    int before = ContactsServer().Mark();
    XMPPRequestUserConfig();
    ASSERT_FALSE(ContactsServer().Wait(OrgServerLink::Match("in", "vt:iq:userconfig", CONTACTS_OWN_JID), before, 20).isNull());
    EXPECT_EQ(0u, ContactsServer().Transcript(OrgServerLink::Match("in", "ROOMTEST1", CONTACTS_OWN_JID), mark_).size());
}

// The main window's "添加讨论组" on a department: the department's own people
// (not those of its sub-departments) make the group, the user as its owner;
// with fewer than two of them, or only the user besides one, nothing is made.
TEST_F(GroupCreation, ADepartmentsOwnPeopleMakeItsGroup)
{
    // 测试组 below 研发部 with two people of its own (known to this client only).
    const std::string testGroup = Gbk(L"/研发部/测试组");
    // erin and frank exist only in this process's store, in a sub-department of 研发部; a jid that is
    // already there is skipped, so a repeated run adds nothing twice.
    for (const char* jid : {"erin@vantri.test", "frank@vantri.test"}) {
        if (RosterFindByJid(jid) != NULL)
            continue; // a repeated run
        RosterContact* contact = RosterNewContact();
        contact->jid = StrDup(jid);
        contact->name = StrDup(jid);
        contact->groupPath = StrDup(testGroup.c_str());
        // Filed under its group path and added to the all-users list, as the login does for the
        // server's users.
        RosterAddContactToGroup(contact);
        RosterAddUser(contact);
    }
    struct Case {
        const wchar_t* path;
        std::vector<std::string> members; // empty: no group made
    } cases[] = {
        {L"/研发部/测试组", {"alice@vantri.test", "erin@vantri.test", "frank@vantri.test"}},
        {L"/研发部/客户端组", {}}, // the user alone
        {L"/研发部/服务器组", {}}, // one person
        {L"/研发部", {}},          // sub-departments only
        {L"/无此部门", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Gbk(c.path));
        // Each case gets its own mark, so the invitation wait sees only what this case sent.
        int since = ContactsServer().Mark();
        std::string path = Gbk(c.path);
        // Returns the new room's jid, which the caller frees, or NULL when no group is made;
        // free(NULL) does nothing, so the empty branch frees it too.
        char* roomJid = DepartmentGroupCreate(path.c_str());
        if (c.members.empty()) {
            EXPECT_EQ(nullptr, roomJid);
            free(roomJid);
            continue;
        }
        ASSERT_NE(nullptr, roomJid);
        RoomRecord* room = RoomFind(roomJid);
        ASSERT_NE(nullptr, room);
        // The room name is the department's GBK path exactly as passed.
        EXPECT_EQ(path, room->roomName) << "named by the department's path";
        std::vector<std::string> jids;
        for (ListNode* node = room->members; node != NULL; node = node->next)
            jids.push_back(((RoomMemberItem*)node->value)->jid);
        EXPECT_EQ(c.members, jids);
        // The invitation reaches the server with the same members.
        EXPECT_FALSE(ContactsServer().Wait(OrgServerLink::Match("in", roomJid, CONTACTS_OWN_JID), since, 20).isNull());
        std::vector<std::string> served;
        EXPECT_TRUE(WaitFor([&] {
            // The server keeps the room under the UTF-8 form of the path; the lambda keeps the
            // last list, whose size is printed on failure.
            return (served = ServerRoomMembers(HeadlessClient::Utf8(path.c_str()))) == c.members;
        })) << served.size();
        free(roomJid);
    }
    // Nothing went out for the departments that made no group.
    int before = ContactsServer().Mark();
    XMPPRequestUserConfig();
    ASSERT_FALSE(
        ContactsServer().Wait(OrgServerLink::Match("in", "vt:iq:userconfig", CONTACTS_OWN_JID), before, 20).isNull());
    // Counted from mark_: only the 测试组 case may have sent an invitation, so exactly one roomname
    // entry.
    EXPECT_EQ(1u, ContactsServer().Transcript(OrgServerLink::Match("in", "roomname", CONTACTS_OWN_JID), mark_).size());
}
