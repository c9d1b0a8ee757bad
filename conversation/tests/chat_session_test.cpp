// The chat session without a window: sending, what arrives, receipts, the
// keys that send or close, the side area's steps, the shake's clock, the
// receipts and their marks, the row that waits for the log timer and the day
// of headers, driven through a fake view that records what the window would
// show, a fake engine that records what would go out and a fake maker of the
// outgoing text.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <map>
#include <set>

#include "conversation/chat_session.h"
#include "conversation/incoming_message.h"
#include "engine/account.h"
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/list.h"
#include "res/resource.h"
#include "shell/rtc_invitation.h"

namespace {

// Records what the session shows; the view's text grows by the length of
// each header and body, and a mark takes one place, as in the rich edit.
class FakeView : public ChatSessionView {
public:
    int AppendOwnMessage(const char* name, time_t, const char* body) override
    {
        headers.push_back(std::string("own:") + name);
        length += 10;
        int header = length;
        if (body != NULL) {
            bodies.push_back(body);
            length += (int)strlen(body);
        }
        return header;
    }
    bool MarkReceipt(int at) override
    {
        if (refuseMarks)
            return false;
        marks.push_back(at);
        length++;
        return true;
    }
    void ShowNotice(const wchar_t* text) override { notices.push_back(text); }
    void Present(bool live) override { presented.push_back(live); }
    void ShowRefusal(OutgoingRefusal refusal) override { refusals.push_back(refusal); }
    void FocusInput() override { steps += "focus "; }
    void NoticeEchoFaces() override { steps += "faces "; }
    void ResetInput() override { steps += "reset "; }
    void StartLogTimer() override { steps += "timer "; }
    void StopLogTimer() override { steps += "stop "; }
    void AppendIncoming(const IncomingShow& show) override
    {
        headers.push_back(std::string("peer:") + show.headerName);
        bodies.push_back(show.body);
        length += 10 + (int)strlen(show.body);
    }
    void StartShake() override { steps += "shake "; }

    int length = 0;
    bool refuseMarks = false;
    std::vector<std::string> headers, bodies;
    std::vector<int> marks;
    std::vector<std::wstring> notices;
    std::vector<bool> presented;
    std::vector<OutgoingRefusal> refusals;
    std::string steps; // the window's steps in order
};

// Records what would go out and answers from its own contact store.
class FakeEngine : public ChatEngine {
public:
    const RosterContact* FindContact(const char* jid) override
    {
        auto found = jid != NULL ? contacts.find(jid) : contacts.end();
        return found != contacts.end() ? &found->second : NULL;
    }
    bool IsRoom(const char* jid) override { return jid != NULL && rooms.count(jid) != 0; }
    bool LineUp() override { return lineUp; }
    OutgoingRefusal SenderRefusal() override { return refusal; }
    char* OwnName() override { return _strdup("alice"); }
    const char* OwnBareJid() override { return "alice@example.com"; }
    void SendChat(const OutgoingMessage* message, const char* peerJid, char* idOut) override
    {
        idOut[0] = 0;
        if (message->body == NULL)
            return;
        std::string id = "m" + std::to_string(chats.size() + 1);
        strcpy(idOut, id.c_str());
        chats.push_back(std::string(peerJid) + " " + (message->zip ? "zip " : "") + message->body);
    }
    void SendReceipt(const MessageRecord* record) override { receipts.push_back(record->id); }
    void SendShake(const char* peerJid) override { shakes.push_back(peerJid); }
    bool LogSent(const char* peerJid, const char* echo) override
    {
        if (echo == NULL)
            return false;
        logged.push_back(std::string(peerJid) + " " + echo);
        return true;
    }
    bool EnterSends() override { return enterSends; }
    bool CleanSession() override { return cleanSession; }
    bool HasAccount() override { return true; }
    bool MayCreateGroups() override { return true; }
    bool TakeCapture() override { return false; }
    void SaveFont(const ChatFont&, HANDLE) override {}
    CString AvatarFile(const char* jid) override { return CString::FromGbk(jid) + L".png"; }
    bool HistoryCount(const char*, int* rows, int* fullPages) override
    {
        loggedWhenCounted = (int)logged.size();
        *rows = (int)history.size();
        *fullPages = *rows / 50;
        return true;
    }
    void HistoryPage(int page, const char* peerJid, int (*row)(void*, int, char**, char**), void* data) override
    {
        pagesRead.push_back(std::string(peerJid) + " " + std::to_string(page));
        for (std::vector<std::string>& r : history) {
            char* values[10];
            for (int i = 0; i < 10; i++)
                values[i] = r[i].empty() ? NULL : (char*)r[i].c_str();
            row(data, 10, values, NULL);
        }
    }

    // A contact of jid in state with its last presence's resource (NULL: none yet).
    void AddContact(const char* jid, int state, const char* resource)
    {
        RosterContact& contact = contacts[jid];
        contact = RosterContact();
        contact.jid = (char*)contacts.find(jid)->first.c_str();
        contact.state = state;
        contact.resource = (char*)resource;
    }

    std::map<std::string, RosterContact> contacts;
    std::set<std::string> rooms;
    bool lineUp = true, enterSends = true, cleanSession = false;
    OutgoingRefusal refusal = OUTGOING_OK;
    std::vector<std::string> chats, receipts, shakes, logged, pagesRead;
    int loggedWhenCounted = -1; // rows logged when the history was last counted
    std::vector<std::vector<std::string>> history; // the message log's ten columns of each row
};

// The input box and the scratch edit as the session sees them.
class FakeText : public ChatTextMaker {
public:
    char* InputRtf(int* length) override
    {
        *length = input != NULL ? (int)strlen(input) : 0;
        return input != NULL ? _strdup(input) : NULL;
    }
    OutgoingRefusal CheckObjects(bool rtfForm) override
    {
        checkedRtf = rtfForm;
        return objects;
    }
    void MakeText(const char* inputRtf, int, char** send, int* sendLength, char** echo, int* echoLength,
                  CString* out) override
    {
        std::string sent = std::string(inputRtf) + "+codes";
        *send = _strdup(sent.c_str());
        *sendLength = (int)sent.size();
        std::string echoed = std::string(inputRtf) + "+indent";
        *echo = _strdup(echoed.c_str());
        *echoLength = (int)echoed.size();
        *out = text;
    }
    void InputNow(int* rtfLength, int* count) override
    {
        *rtfLength = nowLength;
        *count = nowObjects;
    }

    const char* input = NULL;
    OutgoingRefusal objects = OUTGOING_OK;
    const wchar_t* text = L"hello";
    int nowLength = 100, nowObjects = 0;
    bool checkedRtf = false;
};

// A session bound to the fakes, with bob as its peer.
struct Bench {
    FakeEngine engine;
    FakeView view;
    FakeText text;
    ChatSession session;
    explicit Bench(const char* peer = "bob@example.com", bool isRoom = false)
    {
        ChatPeerSpec spec = {peer, "Bob", NULL, isRoom, NULL};
        session.SetPeer(spec);
        session.Bind(&engine, &view, &text);
        session.OpenLocks();
    }
};

struct KeyCase {
    const char* name;
    UINT message;
    WPARAM key;
    bool control, enterSends;
    ChatKeyAction action;
    bool endsStatusEdit;
};

TEST(ChatSession, KeysThatSendOrClose)
{
    const KeyCase cases[] = {
        {"Enter with the setting", WM_KEYDOWN, VK_RETURN, false, true, CHAT_KEY_SEND, true},
        {"Enter alone without it", WM_KEYDOWN, VK_RETURN, false, false, CHAT_KEY_NONE, true},
        {"Ctrl+Enter", WM_KEYDOWN, VK_RETURN, true, false, CHAT_KEY_SEND, true},
        {"Alt+S", WM_SYSKEYDOWN, 'S', false, false, CHAT_KEY_SEND, false},
        {"Alt+s", WM_SYSKEYDOWN, 's', false, false, CHAT_KEY_SEND, false},
        {"Alt+C", WM_SYSKEYDOWN, 'C', false, true, CHAT_KEY_CLOSE, false},
        {"plain S", WM_KEYDOWN, 'S', false, true, CHAT_KEY_NONE, false},
        {"Enter let go", WM_KEYUP, VK_RETURN, true, true, CHAT_KEY_NONE, false},
        {"a click on the frame", WM_NCLBUTTONDOWN, 0, false, false, CHAT_KEY_NONE, true},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(c.action, ChatSessionKey(c.message, c.key, c.control, c.enterSends)) << c.name;
        EXPECT_EQ(c.endsStatusEdit, ChatSessionKeyEndsStatusEdit(c.message, c.key)) << c.name;
    }
}

// One press of a side button on a session whose state came from the presses before.
struct SideCase {
    const char* name;
    const char* presses; // 'w' the history button, 'h' the side switch; the last is checked
    bool zoomed;
    bool layout;
    int growBy;
    bool switchChanged, switchOn;
    int inputRight;
    bool wide, hidden;
    int minWidth;
};

TEST(ChatSession, SideAreaSteps)
{
    const SideCase cases[] = {
        {"narrow to wide", "w", false, true, 210, false, false, CHAT_SIDE_WIDE, true, false, 755},
        {"wide to narrow", "ww", false, true, -210, false, false, CHAT_SIDE_NARROW, false, false, 545},
        {"maximised: no growing", "w", true, true, 0, false, false, CHAT_SIDE_WIDE, true, false, 755},
        {"collapse the narrow side", "h", false, true, -148, true, true, CHAT_SIDE_COLLAPSED, false, true, 396},
        {"bring it back", "hh", false, true, 148, true, false, CHAT_SIDE_NARROW, false, false, 545},
        {"collapse the wide side", "wh", false, true, -358, true, true, CHAT_SIDE_COLLAPSED, true, true, 396},
        {"collapsed to wide", "hw", false, true, 358, true, false, CHAT_SIDE_WIDE, true, false, 755},
        {"collapsed wide to narrow: the flag only", "whw", false, false, 0, false, false, 0, false, true, 396},
        {"collapsed wide to narrow, maximised", "whw", true, true, 0, true, false, CHAT_SIDE_NARROW, false, false,
         545},
    };
    for (const SideCase& c : cases) {
        ChatSession session;
        ChatSideStep step = {};
        for (const char* p = c.presses; *p != 0; p++) {
            bool last = p[1] == 0;
            bool zoomed = last ? c.zoomed : false;
            step = *p == 'w' ? session.ToggleWide(zoomed) : session.ToggleHidden(zoomed);
        }
        EXPECT_EQ(c.layout, step.layout) << c.name;
        EXPECT_EQ(c.growBy, step.growBy) << c.name;
        EXPECT_EQ(c.switchChanged, step.switchChanged) << c.name;
        if (c.switchChanged) {
            EXPECT_EQ(c.switchOn, step.switchOn) << c.name;
        }
        if (c.layout) {
            EXPECT_EQ(c.inputRight, step.inputRight) << c.name;
        }
        EXPECT_EQ(c.wide, session.SideWide()) << c.name;
        EXPECT_EQ(c.hidden, session.SideHidden()) << c.name;
        EXPECT_EQ(c.minWidth, session.MinTrackWidth()) << c.name;
    }
}

struct CaptionCase {
    const char* name;
    bool lineUp;
    int state;
    const wchar_t* suffix;
    bool cancel; // the window's transfers end
    BYTE peerOffline;
};

TEST(ChatSession, CaptionStateAndPeerOffline)
{
    const CaptionCase cases[] = {
        {"online", true, ACCOUNT_STATUS_ONLINE, L" [在线]", false, 0},
        {"busy", true, ACCOUNT_STATUS_BUSY, L" [忙碌]", false, 0},
        {"away", true, ACCOUNT_STATUS_AWAY, L" [离开]", false, 0},
        {"invisible", true, ACCOUNT_STATUS_INVISIBLE, L" [隐身或离线]", false, 0},
        {"offline", true, ACCOUNT_STATUS_OFFLINE, L" [隐身或离线]", true, 1},
        {"the line down, peer online", false, ACCOUNT_STATUS_ONLINE, L" [离线]", false, 0},
        {"the line down, peer offline", false, ACCOUNT_STATUS_OFFLINE, L" [离线]", false, 0},
    };
    for (const CaptionCase& c : cases) {
        EXPECT_STREQ(c.suffix, ChatCaptionState(c.lineUp, c.state)) << c.name;
        ChatSession session;
        EXPECT_EQ(c.cancel, session.NotePeerState(c.lineUp, c.state)) << c.name;
        EXPECT_EQ(c.peerOffline, session.peerOffline) << c.name;
    }
    // A peer marked offline stays so while the line is down, and comes back with it.
    ChatSession session;
    session.NotePeerState(true, ACCOUNT_STATUS_OFFLINE);
    EXPECT_FALSE(session.NotePeerState(false, ACCOUNT_STATUS_ONLINE));
    EXPECT_EQ(1, session.peerOffline);
    EXPECT_FALSE(session.NotePeerState(true, ACCOUNT_STATUS_ONLINE));
    EXPECT_EQ(0, session.peerOffline);
}

TEST(ChatSession, ShakeGoesRoundAndComesBack)
{
    ChatSession session;
    RECT start = {100, 200, 500, 600};
    session.StartShake(start);
    EXPECT_TRUE(session.Shaking());
    // Four places a cycle, diagonal by 3 pixels, six cycles, then home.
    const POINT firstCycle[4] = {{103, 197}, {97, 197}, {97, 203}, {103, 203}};
    RECT place;
    int ticks = 0;
    while (session.ShakeTick(&place)) {
        if (ticks < 4) {
            EXPECT_EQ(firstCycle[ticks].x, place.left) << ticks;
            EXPECT_EQ(firstCycle[ticks].y, place.top) << ticks;
        }
        EXPECT_EQ(400, place.right - place.left);
        ASSERT_LT(++ticks, 100);
    }
    EXPECT_EQ(24, ticks);
    EXPECT_TRUE(EqualRect(&start, &place));
    EXPECT_FALSE(session.Shaking());
}

TEST(ChatSession, ShakeClockRestartsOnlyWhenOneGoesOut)
{
    ChatSession session;
    ChatPeerSpec peer = {"bob@example.com", "Bob", NULL, false, NULL};
    session.SetPeer(peer);
    RosterContact contact = {};
    contact.state = ACCOUNT_STATUS_ONLINE;
    EXPECT_EQ(OUTGOING_SHAKE_SEND, session.ShakeVerdict(&contact, 10000));
    EXPECT_EQ(OUTGOING_SHAKE_TOO_OFTEN, session.ShakeVerdict(&contact, 11000));
    // Refused shakes do not move the clock: four seconds after the one sent.
    EXPECT_EQ(OUTGOING_SHAKE_TOO_OFTEN, session.ShakeVerdict(&contact, 13000));
    EXPECT_EQ(OUTGOING_SHAKE_SEND, session.ShakeVerdict(&contact, 20000));
    contact.state = ACCOUNT_STATUS_OFFLINE;
    EXPECT_EQ(OUTGOING_SHAKE_PEER_AWAY, session.ShakeVerdict(&contact, 40000));
}

TEST(ChatSession, PeerIsCopied)
{
    std::string jid = "bob@example.com";
    ChatSession session;
    ChatPeerSpec peer = {jid.c_str(), NULL, "/dev", false, NULL};
    session.SetPeer(peer);
    jid[0] = 'x';
    EXPECT_STREQ("bob@example.com", session.PeerJid());
    EXPECT_STREQ("bob@example.com", session.PeerName()) << "the jid names a peer without a name";
    EXPECT_STREQ("", session.RoomName());
    session.SetRoomName("dev");
    EXPECT_STREQ("dev", session.RoomName());
}

// Sends a message (header and body) through the session and expects its receipt.
static int Send(ChatSession* session, FakeView* view, const char* id, const char* text)
{
    session->ReplaceRow(_strdup(text));
    int header = session->Echo(view, "alice", time(NULL));
    session->ExpectReceipt(id, header);
    return header;
}

TEST(ChatSession, ReceiptMarksGoToTheirHeaderEnds)
{
    ChatSession session;
    FakeView view;
    int first = Send(&session, &view, "m1", "one");
    int second = Send(&session, &view, "m2", "two");
    EXPECT_EQ(2, session.AwaitingReceipts());
    EXPECT_EQ(first, session.ReceiptPosition("m1"));
    EXPECT_EQ(-1, session.ReceiptPosition("nobody"));
    // The later message's mark first: the earlier header does not move.
    session.Reached("m2", &view);
    session.Reached("m1", &view);
    ASSERT_EQ(2u, view.marks.size());
    EXPECT_EQ(second - 1, view.marks[0]);
    EXPECT_EQ(first - 1, view.marks[1]);
    // A third message after the marks: its place counts without them.
    int third = Send(&session, &view, "m3", "three");
    session.Reached("m3", &view);
    ASSERT_EQ(3u, view.marks.size());
    EXPECT_EQ(third - 1, view.marks[2]);
    EXPECT_EQ(0, session.AwaitingReceipts());
    EXPECT_EQ((std::vector<std::string>{"own:alice", "own:alice", "own:alice"}), view.headers);
}

// A receipt that comes again (a line reset between) marks nothing more, nor
// does one for a message that never waited.
TEST(ChatSession, AReceiptMarksOnce)
{
    ChatSession session;
    FakeView view;
    int first = Send(&session, &view, "m1", "one");
    int second = Send(&session, &view, "m2", "two");
    session.Reached("m1", &view);
    session.Reached("m1", &view);
    session.Reached("stranger", &view);
    session.Reached(NULL, &view);
    ASSERT_EQ(1u, view.marks.size());
    EXPECT_EQ(first - 1, view.marks[0]);
    EXPECT_EQ(1, session.AwaitingReceipts()) << "m2 still waits";
    // The other message's receipt still finds its header, after the mark.
    session.Reached("m2", &view);
    ASSERT_EQ(2u, view.marks.size());
    EXPECT_EQ(second, view.marks[1]);
    session.Reached("m2", &view);
    EXPECT_EQ(2u, view.marks.size());
    EXPECT_EQ(0, session.AwaitingReceipts());
}

// A window lives for the whole run: what the receipts keep does not grow
// with the conversation, and the marks still go to their headers.
TEST(ChatSession, ReceiptBookkeepingIsBounded)
{
    ChatSession session;
    FakeView view;
    std::vector<int> headers;
    const int sent = CHAT_RECEIPTS_WAITING_MAX + 100;
    for (int i = 0; i < sent; i++)
        headers.push_back(Send(&session, &view, ("m" + std::to_string(i)).c_str(), "text"));
    EXPECT_EQ(CHAT_RECEIPTS_WAITING_MAX, session.AwaitingReceipts());
    // The oldest gave up waiting: their receipts mark nothing.
    session.Reached("m0", &view);
    EXPECT_TRUE(view.marks.empty());
    // Every later one marks its header end, with the marks before it counted.
    for (int i = 100; i < sent; i++) {
        session.Reached(("m" + std::to_string(i)).c_str(), &view);
        ASSERT_EQ((size_t)(i - 99), view.marks.size()) << i;
        EXPECT_EQ(headers[i] - 1 + (i - 100), view.marks.back()) << i;
        EXPECT_LE(session.ReceiptEntries(), (size_t)CHAT_RECEIPTS_WAITING_MAX + 1) << i;
    }
    // Out of order too: a later message first, then an earlier one.
    int a = Send(&session, &view, "a", "one");
    int b = Send(&session, &view, "b", "two");
    size_t before = view.marks.size();
    session.Reached("b", &view);
    session.Reached("a", &view);
    ASSERT_EQ(before + 2, view.marks.size());
    EXPECT_EQ(b - 1, view.marks[before]);
    EXPECT_EQ(a - 1, view.marks[before + 1]);
    EXPECT_EQ(0u, session.ReceiptEntries());
}

TEST(ChatSession, ClearedViewForgetsReceipts)
{
    ChatSession session;
    FakeView view;
    Send(&session, &view, "m1", "one");
    session.ClearReceipts();
    EXPECT_EQ(0, session.AwaitingReceipts());
    EXPECT_EQ(-1, session.ReceiptPosition("m1"));
    session.Reached("m1", &view);
    EXPECT_TRUE(view.marks.empty());
}

TEST(ChatSession, RowWaitsForTheSecondTick)
{
    ChatSession session;
    session.ReplaceRow(_strdup("{\\rtf1 one}"));
    session.WaitForLog();
    EXPECT_TRUE(session.LogPending());
    unsigned long order = session.LogOrder();
    EXPECT_FALSE(session.LogTick());
    EXPECT_TRUE(session.LogPending());
    // Due on the second tick (from the first row of a window on).
    EXPECT_TRUE(session.LogTick());
    EXPECT_FALSE(session.LogPending());
    ChatSession other;
    other.ReplaceRow(_strdup("{\\rtf1 two}"));
    other.WaitForLog();
    EXPECT_GT(other.LogOrder(), order) << "rows wait in the order they were sent";
    other.WritePendingLog();
    EXPECT_FALSE(other.LogPending());
}

TEST(ChatSession, HistoryRowsOfANewDayGetTheDateRow)
{
    ChatSession session;
    time_t now = time(NULL);
    bool separate = true;
    // The first header starts the day; a live one has no date row.
    EXPECT_TRUE(session.NewDay(now, false, &separate));
    EXPECT_FALSE(separate);
    session.DateWritten();
    EXPECT_FALSE(session.NewDay(now, false, &separate));
    // A history page starts with a date row.
    session.AskForDate();
    EXPECT_TRUE(session.NewDay(now, true, &separate));
    EXPECT_TRUE(separate);
    session.DateWritten();
    EXPECT_TRUE(session.NewDay(now - 3 * 86400, true, &separate)) << "another day";
}

// One press of the send button, from the account's check to the log timer.
struct SendCase {
    const char* name;
    OutgoingRefusal account;     // what the engine says of the account
    const char* input;           // the input's RTF (NULL: the input is empty)
    int peerKind;                // 0 unknown, 1 contact of this client, 2 contact of another client, 3 room
    OutgoingRefusal objects;     // what the text maker says of the input's objects
    const wchar_t* text;         // the message's text
    const char* sent;            // what goes out to the peer (NULL: nothing)
    OutgoingRefusal box;         // the refusal shown (OUTGOING_OK: none)
    bool echoed;                 // the own header and the echo went into the view
    const char* steps;           // the window's steps in order
};

TEST(ChatSession, SendingGoesThroughItsSteps)
{
    const SendCase cases[] = {
        {"a contact of this client gets the RTF", OUTGOING_OK, "{\\rtf1 hi}", 1, OUTGOING_OK, L"hi",
         "bob@example.com {\\rtf1 hi}+codes", OUTGOING_OK, true, "focus faces reset timer "},
        {"a room gets the RTF", OUTGOING_OK, "{\\rtf1 hi}", 3, OUTGOING_OK, L"hi",
         "bob@example.com {\\rtf1 hi}+codes", OUTGOING_OK, true, "focus faces reset timer "},
        {"another client gets the text in UTF-8", OUTGOING_OK, "{\\rtf1 hi}", 2, OUTGOING_OK, L"hi",
         "bob@example.com hi", OUTGOING_OK, true, "focus faces reset timer "},
        {"a stranger gets the text", OUTGOING_OK, "{\\rtf1 hi}", 0, OUTGOING_OK, L"hi", "bob@example.com hi",
         OUTGOING_OK, true, "focus faces reset timer "},
        {"a barred account sends nothing", OUTGOING_BARRED, "{\\rtf1 hi}", 1, OUTGOING_OK, L"hi", NULL,
         OUTGOING_BARRED, false, ""},
        {"offline sends nothing", OUTGOING_OFFLINE, "{\\rtf1 hi}", 1, OUTGOING_OK, L"hi", NULL, OUTGOING_OFFLINE,
         false, ""},
        {"an empty input sends nothing and says nothing", OUTGOING_OK, NULL, 1, OUTGOING_OK, L"", NULL, OUTGOING_OK,
         false, ""},
        {"an unreadable picture stays in the input", OUTGOING_OK, "{\\rtf1 hi}", 1, OUTGOING_PICTURE_UNREADABLE,
         L"hi", NULL, OUTGOING_PICTURE_UNREADABLE, false, ""},
        {"a blank text goes out but is not echoed", OUTGOING_OK, "{\\rtf1  }", 1, OUTGOING_OK, L"   ",
         "bob@example.com {\\rtf1  }+codes", OUTGOING_OK, false, "focus "},
        // Plain text goes from the input's UTF-16 to UTF-8: what code page
        // 936 lacks (or a converter of it lacks: "\u20ac") arrives as shown.
        {"the euro sign reaches another client", OUTGOING_OK, "{\\rtf1 x}", 2, OUTGOING_OK, L"\u20ac 5",
         "bob@example.com \xe2\x82\xac 5", OUTGOING_OK, true, "focus faces reset timer "},
        {"a half and a character beyond the plane arrive as shown", OUTGOING_OK, "{\\rtf1 x}", 2, OUTGOING_OK,
         L"\u00bd \xd840\xdc00", "bob@example.com \xc2\xbd \xf0\xa0\x80\x80", OUTGOING_OK, true,
         "focus faces reset timer "},
        // What the line cannot carry: the window says so, nothing is shown as sent.
        {"a control character is not carried", OUTGOING_OK, "{\\rtf1 x}", 2, OUTGOING_OK, L"a\x0001" L"b", NULL,
         OUTGOING_NOT_CARRIED, false, ""},
        {"half a surrogate pair is not carried", OUTGOING_OK, "{\\rtf1 x}", 0, OUTGOING_OK, L"a\xd800" L"b", NULL,
         OUTGOING_NOT_CARRIED, false, ""},
    };
    for (const SendCase& c : cases) {
        Bench bench;
        bench.engine.refusal = c.account;
        if (c.peerKind == 1 || c.peerKind == 2)
            bench.engine.AddContact("bob@example.com", ACCOUNT_STATUS_ONLINE, c.peerKind == 1 ? "VantriClient" : "Spark");
        if (c.peerKind == 3)
            bench.engine.rooms.insert("bob@example.com");
        bench.text.input = c.input;
        bench.text.objects = c.objects;
        bench.text.text = c.text;
        bench.text.nowObjects = 0;
        bench.text.nowLength = 50; // a blank input's RTF is short
        bench.session.Send();
        EXPECT_EQ(c.sent != NULL ? 1u : 0u, bench.engine.chats.size()) << c.name;
        if (c.sent != NULL && !bench.engine.chats.empty()) {
            EXPECT_EQ(c.sent, bench.engine.chats[0]) << c.name;
        }
        if (c.box != OUTGOING_OK) {
            ASSERT_EQ(1u, bench.view.refusals.size()) << c.name;
            EXPECT_EQ(c.box, bench.view.refusals[0]) << c.name;
        } else {
            EXPECT_TRUE(bench.view.refusals.empty()) << c.name;
        }
        EXPECT_EQ(c.echoed ? 1u : 0u, bench.view.headers.size()) << c.name;
        if (c.echoed && !bench.view.bodies.empty()) {
            EXPECT_EQ(std::string(c.input) + "+indent", bench.view.bodies[0]) << c.name;
        }
        EXPECT_EQ(c.steps, bench.view.steps) << c.name;
        // An echoed message waits for its receipt and for the log timer.
        EXPECT_EQ(c.echoed ? 1 : 0, bench.session.AwaitingReceipts()) << c.name;
        EXPECT_EQ(c.echoed, bench.session.LogPending()) << c.name;
    }
}

// The receipt that comes back for a sent message marks the end of its header,
// and the row goes to the log on the second tick of the timer.
TEST(ChatSession, SentMessageWaitsForItsReceiptAndTheLog)
{
    Bench bench;
    bench.engine.AddContact("bob@example.com", ACCOUNT_STATUS_ONLINE, "VantriClient");
    bench.text.input = "{\\rtf1 one}";
    bench.session.Send();
    ASSERT_EQ(1u, bench.engine.chats.size());
    EXPECT_EQ(bench.view.length - (int)strlen("{\\rtf1 one}+indent"), bench.session.ReceiptPosition("m1"));
    bench.session.Reached("m1", &bench.view);
    ASSERT_EQ(1u, bench.view.marks.size());
    EXPECT_EQ(9, bench.view.marks[0]) << "the end of the first header line";
    EXPECT_FALSE(bench.session.LogTick());
    EXPECT_TRUE(bench.session.LogTick());
    ASSERT_EQ(1u, bench.engine.logged.size());
    EXPECT_EQ("bob@example.com {\\rtf1 one}+indent", bench.engine.logged[0]);
    // A second message while the first still waits for the log writes the
    // first at once, and the timer starts again for the second.
    bench.text.input = "{\\rtf1 two}";
    bench.session.Send();
    bench.text.input = "{\\rtf1 three}";
    bench.view.steps.clear();
    bench.session.Send();
    EXPECT_EQ("stop focus faces reset timer ", bench.view.steps);
    ASSERT_EQ(2u, bench.engine.logged.size());
    EXPECT_EQ("bob@example.com {\\rtf1 two}+indent", bench.engine.logged[1]);
}

// The history opened right after a send (before the log timer wrote the
// row) counts and shows the sent message: the row is written first.
TEST(ChatSession, HistoryOpenedBeforeTheLogTimerHoldsTheSentRow)
{
    Bench bench;
    bench.engine.AddContact("bob@example.com", ACCOUNT_STATUS_ONLINE, "VantriClient");
    bench.text.input = "{\\rtf1 one}";
    bench.session.Send();
    ASSERT_TRUE(bench.session.LogPending());
    bench.view.steps.clear();
    int rows = 0, pages = 0;
    ASSERT_TRUE(bench.session.HistoryCount(&rows, &pages));
    EXPECT_EQ(1, bench.engine.loggedWhenCounted);
    EXPECT_FALSE(bench.session.LogPending());
    EXPECT_EQ("stop ", bench.view.steps) << "the log timer stops";
    EXPECT_EQ(1u, bench.engine.logged.size());
}

// A record as the main window hands it on.
struct IncomingCase {
    const char* name;
    const char* action;   // the vtraction type (NULL: none)
    const char* body;
    const char* orgfrom;  // a room member (NULL: a direct message)
    bool receipt;         // a receipt goes back
    bool shown;           // the message goes into the view
    const wchar_t* notice; // the notice line (NULL: none)
    const char* steps;
    bool presented;
};

TEST(ChatSession, WhatArrivesAndTheReceiptThatGoesBack)
{
    const IncomingCase cases[] = {
        {"a direct message", NULL, "hello", NULL, true, true, NULL, "", true},
        {"an RTF message", NULL, "{\\rtf1 hi}", NULL, true, true, NULL, "", true},
        {"a room member's message gets none", NULL, "hello", "carol@example.com", false, true, NULL, "", true},
        {"an empty body shows nothing and is not answered", NULL, "", NULL, false, false, NULL, "", false},
        {"a shake", "shake", "x", NULL, false, false, L"对方给您发送一个窗口振动", "shake ", true},
        {"a shake in any case", "SHAKE", "x", NULL, false, false, L"对方给您发送一个窗口振动", "shake ", true},
        {"an ended video", "closevideo", "x", NULL, false, false, L"对方中止了视频通话", "", true},
        {"an invitation is the main window's", "video", "x", NULL, false, false, NULL, "", false},
        {"an unknown action shows like a message", "dance", "hop", NULL, true, true, NULL, "", true},
    };
    for (const IncomingCase& c : cases) {
        Bench bench;
        MessageRecord record = {};
        record.from = (char*)"bob@example.com";
        record.id = (char*)"in1";
        record.body = (char*)c.body;
        record.orgfrom = (char*)c.orgfrom;
        record.actionType = (char*)c.action;
        RtcInvitationFields().peerEnded = 0;
        bench.session.Receive(&record, true);
        EXPECT_EQ(c.receipt ? 1u : 0u, bench.engine.receipts.size()) << c.name;
        EXPECT_EQ(c.shown ? 1u : 0u, bench.view.bodies.size()) << c.name;
        if (c.shown && !bench.view.headers.empty()) {
            EXPECT_EQ("peer:Bob", bench.view.headers[0]) << c.name;
        }
        ASSERT_EQ(c.notice != NULL ? 1u : 0u, bench.view.notices.size()) << c.name;
        if (c.notice != NULL) {
            EXPECT_EQ(c.notice, bench.view.notices[0]) << c.name;
        }
        EXPECT_EQ(c.steps, bench.view.steps) << c.name;
        EXPECT_EQ(c.presented ? 1u : 0u, bench.view.presented.size()) << c.name;
        EXPECT_EQ(c.action != NULL && strcmp(c.action, "closevideo") == 0 ? 1 : 0, RtcInvitationFields().peerEnded)
            << c.name;
    }
    RtcInvitationFields().peerEnded = 0;
}

// The shake button: the engine is asked only when the shake goes out.
TEST(ChatSession, ShakeButtonAsksTheEngineOnlyWhenOneGoesOut)
{
    Bench bench;
    bench.session.Shake(10000);
    EXPECT_TRUE(bench.engine.shakes.empty()) << "a peer the store does not know";
    bench.engine.AddContact("bob@example.com", ACCOUNT_STATUS_OFFLINE, NULL);
    bench.session.Shake(10000);
    EXPECT_TRUE(bench.engine.shakes.empty());
    ASSERT_EQ(1u, bench.view.notices.size());
    EXPECT_EQ(std::wstring(L"您的好友不在线或隐身，因此您不能发送窗口抖动。"), bench.view.notices[0]);
    bench.engine.contacts["bob@example.com"].state = ACCOUNT_STATUS_ONLINE;
    bench.session.Shake(20000);
    ASSERT_EQ(1u, bench.engine.shakes.size());
    EXPECT_EQ("shake timer focus ", bench.view.steps);
    EXPECT_TRUE(bench.session.LogPending()) << "the shake is logged like a sent message";
    bench.session.Shake(21000);
    EXPECT_EQ(1u, bench.engine.shakes.size());
    EXPECT_EQ(std::wstring(L"您发动窗口抖动过于频繁，请稍后再发。"), bench.view.notices.back());
}

struct KeyConfigCase {
    const char* name;
    bool enterSends;
    bool control;
    ChatKeyAction action;
};

// Enter sends as the configuration says; closing empties the view only with
// the clean session, and the receipts go with it.
TEST(ChatSession, ConfigurationDecidesEnterAndTheCleanClose)
{
    const KeyConfigCase cases[] = {
        {"Enter sends", true, false, CHAT_KEY_SEND},
        {"Enter is a new line", false, false, CHAT_KEY_NONE},
        {"Ctrl+Enter sends either way", false, true, CHAT_KEY_SEND},
    };
    for (const KeyConfigCase& c : cases) {
        Bench bench;
        bench.engine.enterSends = c.enterSends;
        EXPECT_EQ(c.action, bench.session.KeyAction(WM_KEYDOWN, VK_RETURN, c.control)) << c.name;
    }
    Bench bench;
    bench.text.input = "{\\rtf1 one}";
    bench.session.Send();
    EXPECT_FALSE(bench.session.CloseEmptiesView());
    EXPECT_EQ(1, bench.session.AwaitingReceipts());
    bench.engine.cleanSession = true;
    EXPECT_TRUE(bench.session.CloseEmptiesView());
    EXPECT_EQ(0, bench.session.AwaitingReceipts());
}

struct SideTabCase {
    const char* name;
    bool isRoom;
    int tab;
    int selected;
    bool card, transfers, history;
};

TEST(ChatSession, SideTabShowsItsPanel)
{
    const SideTabCase cases[] = {
        {"one-to-one: the card", false, 1, 0, true, false, false},
        {"one-to-one: the transfers", false, 2, 1, false, true, false},
        {"one-to-one: the history", false, 3, 2, false, false, true},
        {"a room: its members", true, 1, 0, true, false, false},
        {"a room: the history", true, 2, 1, false, false, true},
        {"a room has no transfer tab", true, 3, 2, false, false, false},
        {"below the first tab counts as the first", false, 0, 0, true, false, false},
        {"a negative tab too", true, -4, 0, true, false, false},
    };
    for (const SideTabCase& c : cases) {
        ChatSideChoice choice = ChatSideTabChoice(c.isRoom, c.tab);
        EXPECT_EQ(c.selected, choice.selected) << c.name;
        EXPECT_EQ(c.card, choice.card) << c.name;
        EXPECT_EQ(c.transfers, choice.transfers) << c.name;
        EXPECT_EQ(c.history, choice.history) << c.name;
        Bench bench("bob@example.com", c.isRoom);
        EXPECT_EQ(c.history, bench.session.SideTab(c.tab).history) << c.name;
        EXPECT_TRUE(bench.session.SideTab(bench.session.HistoryTab()).history) << c.name;
    }
}

struct TitleCase {
    const char* name;
    int state;          // the peer's state (0: the store does not know the peer)
    const char* peerName; // the contact's name (NULL: none)
    bool lineUp;
    const wchar_t* title;
    bool peerLeft;      // the window's transfers end
    int icon;
};

TEST(ChatSession, CaptionIconAndWhatAPeerGoingOfflineEnds)
{
    const TitleCase cases[] = {
        {"online", ACCOUNT_STATUS_ONLINE, "Bob", true, L"Bob(bob@example.com) [在线]", false, IDI_VANTRI},
        {"busy", ACCOUNT_STATUS_BUSY, "Bob", true, L"Bob(bob@example.com) [忙碌]", false, IDI_TRAY_BUSY},
        {"away", ACCOUNT_STATUS_AWAY, "Bob", true, L"Bob(bob@example.com) [离开]", false, IDI_TRAY_AWAY},
        {"invisible", ACCOUNT_STATUS_INVISIBLE, "Bob", true, L"Bob(bob@example.com) [隐身或离线]", false,
         IDI_STATE_OFFLINE},
        {"offline ends the transfers", ACCOUNT_STATUS_OFFLINE, "Bob", true, L"Bob(bob@example.com) [隐身或离线]",
         true, IDI_STATE_OFFLINE},
        {"the own line down ends nothing", ACCOUNT_STATUS_OFFLINE, "Bob", false, L"Bob(bob@example.com) [离线]",
         false, IDI_STATE_OFFLINE},
        {"a contact without a name", ACCOUNT_STATUS_ONLINE, NULL, true, L"bob@example.com [在线]", false, IDI_VANTRI},
        {"a stranger: the jid alone", 0, NULL, true, L"bob@example.com", false, IDI_VANTRI},
    };
    for (const TitleCase& c : cases) {
        Bench bench;
        if (c.state != 0) {
            bench.engine.AddContact("bob@example.com", c.state, "VantriClient");
            bench.engine.contacts["bob@example.com"].name = (char*)c.peerName;
        }
        bench.engine.lineUp = c.lineUp;
        bool peerLeft = !c.peerLeft;
        EXPECT_EQ(std::wstring(c.title), std::wstring((LPCWSTR)bench.session.Title(&peerLeft))) << c.name;
        EXPECT_EQ(c.peerLeft, peerLeft) << c.name;
        EXPECT_EQ(c.peerLeft ? 1 : 0, bench.session.peerOffline) << c.name;
        EXPECT_EQ(c.icon, bench.session.StateIcon()) << c.name;
    }
}

// A discussion group's window keeps the group's name when the line goes
// down and comes back (the store knows no contact of the room's jid).
TEST(ChatSession, ARoomsTitleKeepsTheGroupsName)
{
    Bench bench("3591BB8939@vantri.test", true);
    bench.session.SetRoomName("\xcf\xee\xc4\xbf\xcc\xd6\xc2\xdb\xd7\xe9"); // "项目讨论组"
    const struct {
        bool lineUp;
        const wchar_t* title;
    } cases[] = {{true, L"讨论组(项目讨论组)"}, {false, L"讨论组(项目讨论组) [离线]"}, {true, L"讨论组(项目讨论组)"}};
    for (const auto& c : cases) {
        bench.engine.lineUp = c.lineUp;
        bool peerLeft = true;
        EXPECT_EQ(std::wstring(c.title), std::wstring((LPCWSTR)bench.session.Title(&peerLeft))) << c.lineUp;
        EXPECT_FALSE(peerLeft) << "a room has no transfers";
    }
}

TEST(ChatSession, CardAndMembersComeFromTheStore)
{
    Bench bench;
    CString fields[4], status;
    EXPECT_FALSE(bench.session.CardTexts(fields, &status)) << "a stranger has no card";
    bench.engine.AddContact("bob@example.com", ACCOUNT_STATUS_ONLINE, NULL);
    RosterContact& bob = bench.engine.contacts["bob@example.com"];
    bob.name = (char*)"Bob";
    bob.groupPath = (char*)"/dev";
    bob.mobile = (char*)"139";
    bob.statusText = (char*)"lunch";
    ASSERT_TRUE(bench.session.CardTexts(fields, &status));
    EXPECT_EQ(std::wstring(L"bob@example.com"), std::wstring((LPCWSTR)fields[0]));
    EXPECT_EQ(std::wstring(L"/dev"), std::wstring((LPCWSTR)fields[1]));
    EXPECT_EQ(std::wstring(L""), std::wstring((LPCWSTR)fields[2]));
    EXPECT_EQ(std::wstring(L"139"), std::wstring((LPCWSTR)fields[3]));
    EXPECT_EQ(std::wstring(L"-- lunch"), std::wstring((LPCWSTR)status));
    EXPECT_EQ(std::wstring(L"bob@example.com.png"), std::wstring((LPCWSTR)bench.session.AvatarFile()));

    // A room's list: members the store knows, the user's own row online.
    Bench room("dev@conference.example.com", true);
    EXPECT_FALSE(room.session.CardTexts(fields, &status)) << "a room has no card";
    room.engine.AddContact("alice@example.com", ACCOUNT_STATUS_OFFLINE, NULL);
    room.engine.AddContact("bob@example.com", ACCOUNT_STATUS_BUSY, NULL);
    room.engine.contacts["bob@example.com"].name = (char*)"Bob";
    RoomMemberItem items[3] = {{(char*)"alice@example.com", NULL, NULL}, {(char*)"carol@example.com", NULL, NULL},
                               {(char*)"bob@example.com", NULL, NULL}};
    ListNode nodes[3] = {};
    for (int i = 0; i < 3; i++) {
        nodes[i].value = &items[i];
        nodes[i].next = i < 2 ? &nodes[i + 1] : NULL;
    }
    std::vector<ChatMemberRow> rows = room.session.MemberRows(nodes);
    ASSERT_EQ(2u, rows.size());
    EXPECT_STREQ("alice@example.com", rows[0].jid);
    EXPECT_EQ(150u, rows[0].icon) << "the own row";
    EXPECT_EQ(std::wstring(L"Bob"), std::wstring((LPCWSTR)rows[1].name));
    EXPECT_EQ(165u, rows[1].icon);
    PresenceRecord presence = {};
    presence.from = (char*)"bob@example.com/VantriClient";
    std::string jid;
    UINT icon = 0;
    ASSERT_TRUE(room.session.MemberState(&presence, &jid, &icon));
    EXPECT_EQ("bob@example.com", jid);
    EXPECT_EQ(165u, icon);
    presence.from = NULL;
    EXPECT_FALSE(room.session.MemberState(&presence, &jid, &icon));
}

// The history page reads the peer's rows through the engine, on the calling
// (UI) thread; each row with a body comes with its header's name.
TEST(ChatSession, HistoryPageRowsNameTheirWriter)
{
    Bench bench;
    //                       tfrom, res, tto, res, session, ttime, txml, tbody, tbodytype, ttype
    bench.engine.history = {{"ALICE@example.com", "", "bob@example.com", "", "", "100", "", "{\\rtf1 a}", "1", ""},
                            {"bob@example.com", "", "alice@example.com", "", "", "200", "", "hi", "0", ""},
                            {"bob@example.com", "", "alice@example.com", "", "", "300", "", "", "0", ""}};
    int rows = 0, pages = -1;
    ASSERT_TRUE(bench.session.HistoryCount(&rows, &pages));
    EXPECT_EQ(3, rows);
    std::vector<std::string> seen;
    bench.session.HistoryPage(
        2,
        [](const ChatHistoryRow& row, void* data) {
            ((std::vector<std::string>*)data)
                ->push_back(std::string(row.own ? "own " : "peer ") + row.name + " " + std::to_string((long long)row.when) +
                            " " + row.body + " " + std::to_string(row.bodyType));
        },
        &seen);
    EXPECT_EQ((std::vector<std::string>{"bob@example.com 2"}), bench.engine.pagesRead);
    EXPECT_EQ((std::vector<std::string>{"own alice 100 {\\rtf1 a} 1", "peer Bob 200 hi 0"}), seen);
}

} // namespace
