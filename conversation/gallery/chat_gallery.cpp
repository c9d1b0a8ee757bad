/*
 * chat_gallery - pictures two chat windows (not shipped): a conversation
 * with Chinese text, received and sent smileys, a notice line and a receipt
 * mark; and a discussion group with its member list. Run with a folder: it
 * saves "chat.bmp" and "chat_room.bmp" there from the screen and exits.
 * Blinkface.dll must be registered in the prefix (see shoot_conversation.sh).
 */
#include <cstring>
#include <string>

#include "classlib/classlib.h"
#include "conversation/chat_dlg.h"
#include "engine/account.h"
#include "engine/jid.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/list.h"
#include "uikit/gallery_shot/gallery_shot.h"

namespace {

// The roster, account and messages take GBK bytes (code page 936). size counts the terminating
// zero, so the string holds size - 1 bytes; a failed conversion (0) or an empty text (1) gives an
// empty string.
std::string Gbk(const wchar_t* text)
{
    int size = ::WideCharToMultiByte(936, 0, text, -1, NULL, 0, NULL, NULL);
    std::string bytes(size > 1 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(936, 0, text, -1, &bytes[0], size, NULL, NULL);
    return bytes;
}

// Adds a roster contact with fixed phone numbers, status text and resource. Every field is a heap
// copy made with _strdup, and the name, group and status go in as GBK.
RosterContact* AddContact(const char* jid, const wchar_t* name, int state, const wchar_t* group)
{
    RosterContact* contact = RosterNewContact();
    contact->jid = _strdup(jid);
    contact->name = _strdup(Gbk(name).c_str());
    contact->groupPath = _strdup(Gbk(group).c_str());
    contact->telephone = _strdup("010-62345678");
    contact->mobile = _strdup("13800138000");
    contact->statusText = _strdup(Gbk(L"开会中").c_str());
    contact->resource = _strdup("VantriClient");
    contact->state = state;
    RosterAddUser(contact);
    return contact;
}

// Shows the window and lets 1500 ms of messages run so it paints, then copies its screen
// rectangle. Anything covering the window would appear in the picture.
void Shoot(CWnd* window, const std::wstring& path)
{
    window->ShowWindow(SW_SHOWNORMAL);
    window->UpdateWindow();
    GalleryPump(1500);
    RECT r;
    window->GetWindowRect(&r);
    GallerySaveScreen(r, path);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Exits with 2 when no output folder is given, and with 1 when a chat window cannot be
    // created.
    if (argc < 2)
        return 2;
    std::wstring folder = argv[1];
    OleInitialize(NULL);
    g_clientContext = new ClientContext();
    InitClientTables();
    InitGlobals();
    Account* account = g_clientContext->account;
    account->jid = _strdup("alice@vantri.test");
    // The account's own full address, including the resource, as parsed parts; the bare jid is set
    // separately above.
    account->jidParts = JidParse("alice@vantri.test/VantriClient");
    account->name = _strdup(Gbk(L"李丽").c_str());
    AddContact("bob@vantri.test", L"张三", ACCOUNT_STATUS_ONLINE, L"/研发部/客户端组");
    AddContact("carol@vantri.test", L"王芳", ACCOUNT_STATUS_BUSY, L"/研发部");
    AddContact("dave@vantri.test", L"赵强", ACCOUNT_STATUS_OFFLINE, L"/市场部");

    CChat chat;
    std::string bobName = Gbk(L"张三");
    ChatPeerSpec bob = {"bob@vantri.test", bobName.c_str(), NULL, false, NULL};
    if (!chat.CreateChat(bob))
        return 1;
    chat.SetWindowPos((HWND)NULL, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MessageRecord record = {};
    // The literals are cast to char* because the record's fields are not const. The same record is
    // shown again further down, marked as a shake.
    record.from = (char*)"bob@vantri.test/VantriClient";
    record.id = (char*)"g1";
    std::string first = Gbk(L"你好！今天下午三点开会 ;wx 别忘了带资料 ;ka");
    record.body = (char*)first.c_str();
    record.arrivalTime = time(NULL);
    chat.ShowIncomingMessage(&record, FALSE);
    // An own line as the echo shows it, with its receipt mark.
    g_clientContext->online = true;
    // The text is typed into the input box, and its face codes are replaced before the send, as
    // they would be for a user.
    chat.Input().SetWindowText(L"好的，收到 ;kz 我准时到 <会议室 & 302>");
    chat.Input().SetSel(-1, -1);
    chat.Input().ReplaceFaceCodes();
    chat.SendMessage(CHAT_ID_SEND, 1, 1);
    record.actionType = (char*)"shake";
    chat.ShowIncomingMessage(&record, TRUE);
    Shoot(&chat, folder + L"\\chat.bmp");

    CChat room;
    std::string roomName = Gbk(L"客户端讨论组");
    ChatPeerSpec dev = {"dev@conference.vantri.test", "dev@conference.vantri.test", NULL, true, roomName.c_str()};
    if (!room.CreateChat(dev))
        return 1;
    room.SetWindowPos((HWND)NULL, 640, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // ListAppend on NULL starts the list, and its result is the head the later calls append to.
    // The list and its items are freed right after the tree is filled and are not used again here.
    ListNode* members = ListAppend(NULL, RoomNewMemberItem("alice@vantri.test", "owner", "moderator"));
    ListAppend(members, RoomNewMemberItem("bob@vantri.test", "member", "participant"));
    ListAppend(members, RoomNewMemberItem("carol@vantri.test", "member", "participant"));
    ListAppend(members, RoomNewMemberItem("dave@vantri.test", "member", "participant"));
    room.FillMemberTree(members);
    ListFree(members, RoomFreeMemberItem);
    MessageRecord roomRecord = {};
    // A room line: from is the room's address, while orgfrom names the member who wrote it.
    roomRecord.from = (char*)"dev@conference.vantri.test";
    roomRecord.orgfrom = (char*)"carol@vantri.test";
    std::string roomText = Gbk(L"大家看一下新的安装包 ;dy");
    roomRecord.body = (char*)roomText.c_str();
    roomRecord.arrivalTime = time(NULL);
    room.ShowIncomingMessage(&roomRecord, FALSE);
    Shoot(&room, folder + L"\\chat_room.bmp");
    // Returns without destroying either chat window.
    return 0;
}
