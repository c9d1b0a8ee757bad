// Which chat window a delivery receipt reaches: the window of the jid it
// came from, else, for a one-to-one chat, the window of that jid without its
// resource (a standard server sends the receipt from the peer's full jid);
// never a discussion group's window by such a fallback.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "engine/client_context.h"
#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/room_table.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "foundation/hash_table.h"
#include "foundation/threads.h"
#include "engine/xml_dom.h"

namespace {

struct Delivered {
    ChatWindowRef* chat;
    std::string id;
};
std::vector<Delivered> g_delivered;

BOOL CaptureReceipt(ChatWindowRef* chat, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_IM_MSGREACHED)
        return FALSE;
    g_delivered.push_back({chat, (const char*)lParam});
    free((char*)lParam);
    return TRUE;
}

// Windows stand in as the addresses of these (the engine only passes them on).
int g_bobWindow, g_roomWindow, g_webWindow;

void OpenWindow(const char* jid, int* window)
{
    ASSERT_EQ(0, SysLockMutex(-1, ChatWindowTableMutex));
    HashPut(ChatWindowTable, jid, window, ChatWindowTable->flags);
    if (ChatWindowTableMutex != NULL)
        ReleaseMutex(ChatWindowTableMutex);
}

// Runs an iq stanza through the dispatcher as the receive thread does.
void Dispatch(const std::string& stanza, const char* iqId)
{
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(Utf8ToWide(stanza).c_str(), -1, &loaded);
    ASSERT_TRUE(loaded) << stanza;
    XMPPOnIq(document, iqId);
    document->Release();
}

// Runs a receipt push from from for the message id (the push's own iq id is
// iqId).
void Receipt(const char* from, const char* id, const char* iqId = "r1")
{
    Dispatch(std::string("<iq type=\"set\" id=\"") + iqId + "\" from=\"" + from +
                 "\" to=\"alice@example.com/VantriClient\"><query xmlns=\"vt:iq:message_status\" "
                 "result=\"reach\" sendid=\"" + id + "\"/></iq>",
             iqId);
}

int g_answered;

int CountAnswer(void*, void*)
{
    g_answered++;
    return 0;
}

class ReceiptWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        StanzaTestContext();
        InitClientTables();
        ASSERT_NE(nullptr, ChatWindowTable);
        OpenWindow("bob@example.com", &g_bobWindow);
        OpenWindow("web@example.com/WebChat", &g_webWindow);
        RoomAdd("room1@example.com", "team", "alice@example.com", NULL, 0);
        ASSERT_NE(nullptr, RoomFind("room1@example.com"));
        OpenWindow("room1@example.com", &g_roomWindow);
        g_postToChatWindow = CaptureReceipt;
        g_delivered.clear();
    }
    void TearDown() override { g_postToChatWindow = NULL; }
};

struct ReceiptCase {
    const char* name;
    const char* from;
    ChatWindowRef* window; // NULL: none
};

TEST_F(ReceiptWindow, FullJidFallsBackToTheBareOneForOneToOneChats)
{
    const ReceiptCase cases[] = {
        {"from the bare jid", "bob@example.com", (ChatWindowRef*)&g_bobWindow},
        {"from the peer's full jid", "bob@example.com/VantriClient", (ChatWindowRef*)&g_bobWindow},
        {"from another resource of the peer", "bob@example.com/Laptop", (ChatWindowRef*)&g_bobWindow},
        {"a window kept under the full jid", "web@example.com/WebChat", (ChatWindowRef*)&g_webWindow},
        {"nobody's window", "carol@example.com/VantriClient", NULL},
        {"a member's full jid in a room", "room1@example.com/bob", NULL},
    };
    for (const ReceiptCase& c : cases) {
        g_delivered.clear();
        Receipt(c.from, "M1");
        if (c.window == NULL) {
            EXPECT_TRUE(g_delivered.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, g_delivered.size()) << c.name;
        EXPECT_EQ(c.window, g_delivered[0].chat) << c.name;
        EXPECT_EQ("M1", g_delivered[0].id) << c.name;
    }
}

// bob's client counts the same ids as ours when both started in the same
// second: his receipt may carry the id of a request of ours that is still
// waiting (a receipt we sent, which peers never answer). It is his push, and
// shown; the request keeps waiting for its own answer, which a result or an
// error with that id is.
TEST_F(ReceiptWindow, APushWithTheIdOfOurWaitingRequestIsStillAPush)
{
    g_answered = 0;
    IqRequest* waiting = XMPPNewRequest(IQ_VCARD_SET, CountAnswer, NULL);
    ASSERT_NE(nullptr, waiting);
    const std::string id = waiting->idText;
    const int pending = IqRequestPendingCount();

    Receipt("bob@example.com/VantriClient", "M2", id.c_str());
    ASSERT_EQ(1u, g_delivered.size()) << "the receipt was taken for an answer";
    EXPECT_EQ((ChatWindowRef*)&g_bobWindow, g_delivered[0].chat);
    EXPECT_EQ("M2", g_delivered[0].id);
    EXPECT_EQ(pending, IqRequestPendingCount());
    EXPECT_EQ(0, g_answered);

    // A get with that id is bob's own request too.
    Dispatch("<iq type=\"get\" id=\"" + id + "\" from=\"bob@example.com/VantriClient\"><query xmlns=\"http://jabber.org/protocol/disco#info\"/></iq>",
             id.c_str());
    EXPECT_EQ(pending, IqRequestPendingCount());

    Dispatch("<iq type=\"result\" id=\"" + id + "\" from=\"example.com\"/>", id.c_str());
    EXPECT_EQ(pending - 1, IqRequestPendingCount());
    EXPECT_EQ(1, g_answered);
}

} // namespace
