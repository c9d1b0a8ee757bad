// The chat window at its edges: the bottom buttons painted with their
// captions, receipt marks that keep to their headers while other text comes
// in, a flood of face codes, bodies that are not what they claim, senders
// the stores do not know, and a message of a megabyte typed by the user.
#include "conversation/tests/chat/chat_test_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <wctype.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "conversation/chat_rtf.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "foundation/hash_table.h"
#include "uikit/skin_control_base.h"

namespace {

class ChatLimitsTest : public ChatWithBobTest {};

// Characters [start, end) of a rich edit by character position (objects
// and paragraph marks count one each).
std::wstring Range(CRichEditCtrl& edit, long start, long end)
{
    std::wstring text((size_t)(end - start) + 1, L'\0');
    TEXTRANGEW range = {{start, end}, &text[0]};
    long got = (long)edit.SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    text.resize(got > 0 ? (size_t)got : 0);
    return text;
}

TEST_F(ChatLimitsTest, SendAndCloseButtonsShowTheirCaptions)
{
    chat_->ShowWindow(SW_SHOW);
    chat_->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpFor(100);
    for (int id : {CHAT_ID_SEND, CHAT_ID_CLOSE}) {
        CControlBase* button = chat_->Skin().FindButton(id);
        ASSERT_NE(nullptr, button) << id;
        EXPECT_GT(InkPixels(chat_, button->m_rect), 20) << id;
    }
    // The send caption stands out in the button's light upper half too
    // (white strokes there were all but lost).
    CRect send = chat_->Skin().FindButton(CHAT_ID_SEND)->m_rect;
    EXPECT_GT(InkPixels(chat_, CRect(send.left, send.top, send.right, send.top + send.Height() / 2 + 4)), 10);
    // The measure finds nothing in the bare band beside them.
    CRect close = chat_->Skin().FindButton(CHAT_ID_CLOSE)->m_rect;
    EXPECT_LT(InkPixels(chat_, CRect(close.left - 70, close.top, close.left - 9, close.bottom)), 5);
}

// Sends text typed into the input box; the message id.
std::string SendTyped(CChat* chat, WireCapture& wire, const wchar_t* text)
{
    std::string sent = wire.Sent([&] {
        TypeInto(chat->Input(), text);
        chat->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    return Attribute(sent, "id");
}

// Every mark sits at the end of a header line: a digit of the time before
// it, the paragraph mark after it.
void ExpectMarksOnHeaderEnds(CChat* chat, int marks)
{
    ASSERT_EQ(marks, ObjectCount(chat->View()));
    for (int i = 0; i < marks; i++) {
        LONG at = ObjectPositionAt(chat->View(), i);
        std::wstring around = Range(chat->View(), at - 1, at + 2);
        ASSERT_EQ(3u, around.size()) << i;
        EXPECT_TRUE(iswdigit(around[0])) << i << ": " << (int)around[0];
        EXPECT_TRUE(around[2] == L'\r' || around[2] == L'\n') << i << ": " << (int)around[2];
    }
}

TEST_F(ChatLimitsTest, TextAfterASmileyGoesOutToo)
{
    g_clientContext->online = true;
    std::string sent = wire_->Sent([&] {
        TypeInto(chat_->Input(), L"前 ;wx 后 ;ka 尾");
        EXPECT_EQ(2, ObjectCount(chat_->Input()));
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    std::string rtf = sent.substr(sent.find("<body>"));
    EXPECT_NE(std::string::npos, rtf.find(";wx")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find(";ka")) << rtf;
    EXPECT_NE(std::string::npos, rtf.find("\\'ce\\'b2")) << rtf; // 尾
    ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 5000));
    EXPECT_EQ(Gbk(L"前 ;wx 后 ;ka 尾"), LastLogText());
}

static int AddRow(void* rows, int columns, char** values, char**)
{
    if (columns > 0 && values[0] != NULL)
        ((std::vector<std::string>*)rows)->push_back(values[0]);
    return 0;
}

// Messages that still wait for their windows' log timers when the client
// exits go into the log in the order they were sent, not in the order of
// the window table.
TEST_F(ChatLimitsTest, RowsWaitingAtTheExitKeepTheirSendingOrder)
{
    const char* const jids[] = {"ann@example.com", "ben@example.com", "cai@example.com", "dan@example.com",
                                "eve@example.com"};
    ASSERT_EQ(0, InitClientTables());
    std::vector<CChat*> chats;
    for (const char* jid : jids) {
        AddTestContact(jid, jid, ACCOUNT_STATUS_ONLINE, "VantriClient");
        CChat* chat = OpenTestChat(jid, jid, FALSE);
        ASSERT_NE(nullptr, chat);
        HashPut(ChatWindowTable, jid, chat, ChatWindowTable->flags);
        chats.push_back(chat);
    }
    // Echoes from the last window to the first, as a send or a shake leaves
    // them; none of their log timers has run.
    for (int i = 4; i >= 0; i--) {
        chats[i]->Session().ReplaceRow(_strdup("{\\rtf1\\ansi sent before the exit\\par}"));
        chats[i]->WaitForLogTimer();
    }
    ChatWindowsWritePendingLogs();
    std::vector<std::string> rows;
    sqlite3_exec(g_clientContext->account->messageDb.db, "SELECT tto FROM messagelog ORDER BY rowid", AddRow, &rows,
                 NULL);
    ASSERT_GE(rows.size(), 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(jids[4 - i], rows[rows.size() - 5 + i]) << "row " << i;
    for (size_t i = 0; i < chats.size(); i++) {
        HashRemove(ChatWindowTable, jids[i], ChatWindowTable->flags);
        delete chats[i];
    }
}

TEST_F(ChatLimitsTest, ReceiptMarksStayAtTheirHeadersWhateverComesBetween)
{
    g_clientContext->online = true;
    std::string first = SendTyped(chat_, *wire_, L"one");
    std::string second = SendTyped(chat_, *wire_, L"two");
    std::string third = SendTyped(chat_, *wire_, L"three");
    ASSERT_FALSE(first.empty() || second.empty() || third.empty());
    // The first receipt, then a message from the peer, then the others: the
    // mark of the first pushed the later headers on by one.
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(first.c_str()));
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.id = (char*)"p1";
    record.body = (char*)"between";
    record.arrivalTime = time(NULL);
    wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(third.c_str()));
    // Text appended in another chat window in between changes nothing here.
    CChat* other = OpenTestChat("carol@example.com", "Carol", FALSE);
    ASSERT_NE(nullptr, other);
    record.from = (char*)"carol@example.com";
    wire_->Sent([&] { other->ShowIncomingMessage(&record, TRUE); });
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(second.c_str()));
    delete other;
    ExpectMarksOnHeaderEnds(chat_, 3);
    // A message sent after the marks gets its own at its own header.
    std::string fourth = SendTyped(chat_, *wire_, L"four");
    ASSERT_FALSE(fourth.empty());
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(fourth.c_str()));
    ExpectMarksOnHeaderEnds(chat_, 4);
    EXPECT_EQ(0, chat_->Session().AwaitingReceipts());
}

// Face codes, one after the other with a space, as GBK.
std::string Codes(int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += ";wx ";
    return text;
}

TEST(ChatLines, FaceObjectsAllowedFewerForLongTexts)
{
    EXPECT_EQ(FACE_OBJECTS_PER_CHANGE, FaceObjectsAllowed(0));
    EXPECT_EQ(FACE_OBJECTS_PER_CHANGE, FaceObjectsAllowed(10000));
    EXPECT_EQ(50, FaceObjectsAllowed(20000));
    EXPECT_EQ(2, FaceObjectsAllowed(400000));
    EXPECT_EQ(1, FaceObjectsAllowed(5000000));
}

TEST_F(ChatLimitsTest, AFloodOfFaceCodesKeepsTheRestAsText)
{
    const int codes = 100000;
    std::string body = Codes(codes);
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.id = (char*)"flood";
    record.body = (char*)body.c_str();
    record.arrivalTime = time(NULL);
    std::string sent = wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    EXPECT_NE(std::string::npos, sent.find("sendid=\"flood\"")) << "the flood is receipted";
    int objects = ObjectCount(chat_->View());
    EXPECT_GE(objects, 1);
    EXPECT_LE(objects, FaceObjectsAllowed((long)body.size()));
    std::wstring view = Text(chat_->View());
    EXPECT_EQ(codes - objects, Count(Gbk(view.c_str()), ";wx"));
    EXPECT_NE(std::wstring::npos, view.find(L"这条消息的表情太多，超出的表情以文字显示。"));
    // The next message gets its smileys; the flood is not taken up again.
    record.id = (char*)"after";
    record.body = (char*)"after ;wx ;ka";
    wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    EXPECT_EQ(objects + 2, ObjectCount(chat_->View()));

    // Sent by the user (pasted as rich text): the peer gets every code, the
    // log keeps them all.
    g_clientContext->online = true;
    const int typedCodes = 2000;
    std::string pasted = Take(ChatFillRtfTemplate(BodyRtfTemplate, Codes(typedCodes).c_str(), typedCodes * 4));
    std::string out = wire_->Sent([&] {
        chat_->Input().AppendRtf(pasted.c_str(), (int)pasted.size(), FALSE);
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_EQ(typedCodes, Count(out, ";wx"));
    ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 20000));
    EXPECT_EQ(typedCodes, Count(LastLogText(), ";wx"));
}

// A long message pasted into the input as plain text (many lines, about
// 56 KB) goes out whole and packed, is echoed and logged whole, and the
// input is emptied.
TEST_F(ChatLimitsTest, ALongPastedMessageGoesOutWhole)
{
    g_clientContext->online = true;
    std::string text;
    for (int line = 0; line < 2000; line++) {
        char number[16];
        snprintf(number, sizeof(number), "%04d", line);
        text += Gbk(L"第") + number + Gbk(L"行：一段很长的消息。") + "\r\n";
    }
    text += "END";
    std::string sent = wire_->Sent([&] {
        chat_->Input().AppendRtf(text.c_str(), (int)text.size(), TRUE);
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_NE(std::string::npos, sent.find("compress=\"zip\" orglen=\"")) << sent.substr(0, 300);
    ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 20000));
    std::string logged = LastLogText();
    EXPECT_NE(std::string::npos, logged.find(Gbk(L"第0000行")));
    EXPECT_NE(std::string::npos, logged.find(Gbk(L"第1999行：一段很长的消息。")));
    EXPECT_NE(std::string::npos, logged.find("END"));
    std::wstring view = Text(chat_->View());
    EXPECT_NE(std::wstring::npos, view.find(L"第0000行"));
    EXPECT_NE(std::wstring::npos, view.find(L"第1999行：一段很长的消息。"));
    EXPECT_EQ(std::wstring(), Text(chat_->Input()));
}

TEST_F(ChatLimitsTest, BodiesAndSendersOutOfTheOrdinary)
{
    AddTestContact("carol@example.com", "Carol", ACCOUNT_STATUS_ONLINE, "VantriClient");
    CChat* stranger = OpenTestChat("stranger@elsewhere.org", "stranger@elsewhere.org", FALSE);
    CChat* room = OpenTestChat("room9@conference.example.com", "room9@conference.example.com", TRUE);
    ASSERT_NE(nullptr, stranger);
    ASSERT_NE(nullptr, room);
    struct {
        const char* name;
        CChat* window;
        const char* from;
        const char* orgfrom;
        std::string body;
        const wchar_t* header; // the header the text stands under
        const wchar_t* shown;  // a piece of the text that must show
        bool receipt;
    } cases[] = {
        {"rtf cut short", chat_, "bob@example.com", NULL, "{\\rtf1\\ansi{\\fonttbl{\\f0 x;}}\\f0 cut {\\b sh",
         L"Bob  ", L"cut", true},
        {"rtf unbalanced", chat_, "bob@example.com", NULL, "{\\rtf1 a}}}} b {{{ c", L"Bob  ", L"a", true},
        {"rtf with a bad hex escape", chat_, "bob@example.com", NULL, "{\\rtf1 x\\'zz y\\'4}", L"Bob  ", L"x",
         true},
        {"rtf with a huge number", chat_, "bob@example.com", NULL, "{\\rtf1\\fs99999999999999 big\\par}",
         L"Bob  ", L"big", true},
        {"binary", chat_, "bob@example.com", NULL, std::string("\x01\x02\xff\xfe ok", 7), L"Bob  ", L"ok", true},
        {"sender in no tree", stranger, "stranger@elsewhere.org/Psi", NULL, Gbk(L"你好，陌生人"),
         L"stranger@elsewhere.org  ", L"你好，陌生人", true},
        {"room member", room, "room9@conference.example.com", "carol@example.com", "from carol", L"Carol  ",
         L"from carol", false},
        {"room non-member", room, "room9@conference.example.com", "mallory@evil.example", "not a member",
         L"room9@conference.example.com  ", L"not a member", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.window->View().SetWindowText(L"");
        MessageRecord record = {};
        record.from = (char*)c.from;
        record.orgfrom = (char*)c.orgfrom;
        record.id = (char*)"odd";
        record.body = (char*)c.body.c_str();
        record.arrivalTime = time(NULL);
        std::string sent = wire_->Sent([&] { c.window->ShowIncomingMessage(&record, TRUE); });
        std::wstring view = Text(c.window->View());
        EXPECT_EQ(0u, view.find(c.header)) << view.substr(0, 80);
        EXPECT_NE(std::wstring::npos, view.find(c.shown)) << view.substr(0, 80);
        EXPECT_EQ(c.receipt, sent.find("message_status") != std::string::npos) << sent;
        EXPECT_TRUE(c.window->IsWindowVisible());
    }
    delete room;
    delete stranger;
}

}  // namespace

