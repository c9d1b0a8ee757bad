// The chat session without a window: the keys that send or close, the side
// area's steps, the shake's clock, the receipts and their marks, the row that
// waits for the log timer and the day of headers, driven through a fake view
// that records what the window would show.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "conversation/chat_session.h"
#include "engine/account.h"
#include "engine/roster_store.h"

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

    int length = 0;
    bool refuseMarks = false;
    std::vector<std::string> headers, bodies;
    std::vector<int> marks;
    std::vector<std::wstring> notices;
    std::vector<bool> presented;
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

} // namespace
