// The chat window in real windows under Wine: its layout, sending with the
// echo, receipts and the message log, what arrives (messages, smileys,
// actions, notices), the window shake, rooms and the side area. Stanzas are
// read from a real 127.0.0.1 line; smileys are objects of the real
// Blinkface.dll.
#include "conversation/tests/chat/chat_test_support.h"

#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "conversation/chat_rtf.h"
#include "conversation/delivery_notice.h"
#include "conversation/face_aliases.h"
#include "conversation/rtf_picture.h"
#include "shell/chat_bring_up.h"
#include "shell/rtc_invitation.h"
#include "engine/account.h"
#include "engine/chat_delivery.h"
#include "engine/message_db.h"
#include "foundation/strings.h"
#include <sqlite3.h>
#include "engine/room_table.h"
#include "engine/roster_store.h"
#include "foundation/list.h"
#include "engine/stanza_records.h"
#include "foundation/client_config.h"
#include "tests/support/wait.h"
#include "uikit/skin_control_base.h"

namespace {

// --- line texts (no window) -----------------------------------------------

time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST(ChatLines, HeaderTexts)
{
    time_t now = time(NULL);
    struct tm today;
    localtime_s(&today, &now);
    time_t earlyToday = LocalTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0, 0, 5);
    time_t yesterday = earlyToday - 24 * 3600;
    struct {
        time_t t;
        bool history;
        std::string expected;
    } cases[] = {
        {earlyToday, false, "Bob  00:00:05"},
        {yesterday, true, "Bob  00:00:05"},
        {LocalTime(2025, 3, 9, 7, 8, 9), false, "Bob  2025-03-09 07:08:09"},
        {LocalTime(2025, 3, 9, 17, 48, 59), true, "Bob  17:48:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Take(ChatHeaderText("Bob", c.t, c.history))) << c.expected;
}

TEST(ChatLines, NoticeAndDateTexts)
{
    EXPECT_EQ("7:8:9  hi", Take(ChatNoticeText(LocalTime(2025, 3, 9, 7, 8, 9), "hi")));
    EXPECT_EQ("-1:-1:-1  hi", Take(ChatNoticeText((time_t)-1, "hi")));
    EXPECT_EQ(nullptr, ChatNoticeText(time(NULL), NULL));
    EXPECT_EQ(Gbk(L"日期:2025-03-09"), Take(ChatDateText(LocalTime(2025, 3, 9, 7, 8, 9))));
}

TEST(ChatLines, TemplatesEscapeEveryByte)
{
    std::string line = Take(ChatFillRtfTemplate(PeerRtfTemplate, "a{\\}", 4));
    EXPECT_NE(std::string::npos, line.find("\\red0\\green0\\blue255;"));
    EXPECT_NE(std::string::npos, line.find("\\fs18\\'61\\'7b\\'5c\\'7d\\cf0\\par}"));
    // The lines as stored and sent name the chat's font in their table.
    const char stored[] = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2"
                          "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl";
    EXPECT_EQ(0u, line.find(stored));
    EXPECT_NE(std::string::npos, std::string(stored).find(ChatRtfFontTable));
    std::string body = Take(ChatFillRtfTemplate(BodyRtfTemplate, NULL, 0));
    EXPECT_NE(std::string::npos, body.find("\\fs18\\par}"));
    EXPECT_NE(std::string::npos, std::string(DateRtfTemplate).find("\\red53\\green105\\blue187;}"));
    EXPECT_NE(std::string::npos, std::string(DateRtfTemplate).find("\\b\\fs18"));
}

// The log's text of RTF bodies as the rich edit writes them and as peers
// send them: the closing paragraph mark leaves no line break.
TEST(ChatLines, LogTextIsThePlainTextWithoutOuterWhiteSpace)
{
    struct {
        const char* rtf;
        std::string text;
    } cases[] = {
        {"{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3 ;wx\\cf0\\fs18 \\par\r\n}", Gbk(L"你好 ;wx")},
        {"{\\rtf1 Hello\\par World\\par}", "Hello\nWorld"},
        {"{\\rtf1 tail\\par\\par\\par}", "tail"},
        {"{\\rtf1   lead  \\par}", "lead"},
        {"{\\rtf1 \\par \\par}", ""},
        {"{\\rtf1}", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Take(ChatLogText(c.rtf))) << c.rtf;
    EXPECT_EQ(nullptr, ChatLogText(NULL));
}

// The notice of a message that did not arrive names its start, from plain
// text or RTF, and says whether it goes out again, or that it arrived after
// all.
TEST(ChatLines, DeliveryNoticeNamesTheMessageStart)
{
    struct {
        const char* body;
        ChatDeliveryNoticeKind kind;
        std::wstring notice;
    } cases[] = {
        {"hello", CHAT_NOTICE_KEPT, L"消息“hello”未能送达，稍后将重新发送。"},
        {"hello", CHAT_NOTICE_GIVEN_UP, L"消息“hello”未能送达对方。"},
        {"hello", CHAT_NOTICE_ARRIVED, L"消息“hello”已送达对方。"},
        {"  line one\r\n\r\n  line   two  ", CHAT_NOTICE_GIVEN_UP, L"消息“line one lin…”未能送达对方。"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3 ;wx\\par}", CHAT_NOTICE_GIVEN_UP, L"消息“你好 ;wx”未能送达对方。"},
        {NULL, CHAT_NOTICE_KEPT, L"一条消息未能送达，稍后将重新发送。"},
        {NULL, CHAT_NOTICE_ARRIVED, L"一条消息已送达对方。"},
        {"", CHAT_NOTICE_GIVEN_UP, L"一条消息未能送达对方。"},
        {"{\\rtf1 \\par}", CHAT_NOTICE_GIVEN_UP, L"一条消息未能送达对方。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gbk(c.notice.c_str()), Take(ChatDeliveryNoticeText(c.body, c.kind))) << (c.body ? c.body : "(null)");
    std::string longGbk = Gbk(L"这是一条很长很长很长很长的中文消息");
    EXPECT_EQ(Gbk(L"这是一条很长很长很长很长\u2026"), Take(ChatMessageStart(longGbk.c_str())));
}

// The font sizes (\fs values) an RTF text sets, in order.
std::vector<int> FontSizes(const std::string& rtf)
{
    std::vector<int> sizes;
    for (size_t at = rtf.find("\\fs"); at != std::string::npos; at = rtf.find("\\fs", at + 3)) {
        char next = at + 3 < rtf.size() ? rtf[at + 3] : 0;
        if (next == '-' || (next >= '0' && next <= '9'))
            sizes.push_back(atoi(rtf.c_str() + at + 3));
    }
    return sizes;
}

// --- one-to-one window ----------------------------------------------------

class ChatWindowTest : public ChatWithBobTest {};

TEST_F(ChatWindowTest, LayoutOfElementsAndEdits)
{
    EXPECT_EQ(L"Bob(bob@example.com)", chat_->GetWindowText());
    CRect client;
    chat_->GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    struct {
        int id;
        RECT given;
    } elements[] = {
        {CHAT_ID_MAIL, {12, 43, 97, 73}},         {CHAT_ID_SEND_FILE, {102, 43, 187, 73}},
        {CHAT_ID_GROUP, {192, 43, 289, 73}},      {CHAT_ID_FACE, {15, -148, 41, -126}},
        {CHAT_ID_SHAKE, {51, -148, 77, -126}},    {CHAT_ID_FONT, {87, -148, 113, -126}},
        {CHAT_ID_CAPTURE, {267, -148, 293, -126}}, {CHAT_ID_HISTORY, {303, -148, 382, -126}},
        {CHAT_ID_SEND, {-225, -28, -164, -5}},    {CHAT_ID_CLOSE, {-295, -28, -234, -5}},
    };
    for (const auto& e : elements) {
        CControlBase* element = chat_->Skin().FindButton(e.id);
        ASSERT_NE(nullptr, element) << e.id;
        EXPECT_TRUE(EqualRect(&element->m_given, &e.given)) << e.id;
    }
    // The edits sit at their anchors (the scroll frames carry the ids).
    CRect viewRect = ChildRect(chat_, IDC_CHAT_VIEW), inputRect = ChildRect(chat_, IDC_CHAT_INPUT);
    EXPECT_EQ(CRect(8, 78, w - 157, h - 154), viewRect);
    EXPECT_EQ(CRect(1, h - 123, w - 157, h - 31), inputRect);
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(chat_->m_hWnd, IDC_CHAT_SCRATCH)));
    EXPECT_TRUE(chat_->View().GetStyle() & ES_READONLY);
    EXPECT_FALSE(chat_->Input().GetStyle() & ES_READONLY);
    // Made hidden, it takes the focus only once the user brings it up.
    EXPECT_NE(chat_->Input().m_hWnd, ::GetFocus());
    chat_->BringUp(CHAT_UP_BY_USER);
    EXPECT_EQ(chat_->Input().m_hWnd, ::GetFocus());
    EXPECT_EQ(545, chat_->Skin().m_minTrackWidth);
    EXPECT_EQ(460, chat_->Skin().m_minTrackHeight);
    // Default format: not bold (Wine's default would be).
    for (CRichEditCtrl* edit : {(CRichEditCtrl*)&chat_->View(), (CRichEditCtrl*)&chat_->Input()}) {
        CHARFORMAT2W format = {};
        format.cbSize = sizeof(format);
        edit->SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&format);
        EXPECT_FALSE(format.dwEffects & CFE_BOLD);
    }
    EXPECT_EQ(L"向好友发送窗口抖动", chat_->TipText(CHAT_ID_SHAKE));
}

TEST_F(ChatWindowTest, SendEchoesMarksAndLogs)
{
    WireCapture& wire = *wire_;
    g_clientContext->online = true;
    std::string sent = wire.Sent([&] {
        TypeInto(chat_->Input(), L"你好 <b>&amp; ;wx");
        EXPECT_EQ(1, ObjectCount(chat_->Input())); // the code became a smiley
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    // RTF with the smiley back as its code, Chinese as GBK escapes, markup escaped for XML.
    EXPECT_NE(std::string::npos, sent.find("<message type=\"chat\"")) << sent;
    EXPECT_NE(std::string::npos, sent.find("to=\"bob@example.com\"")) << sent;
    EXPECT_NE(std::string::npos, sent.find("{\\rtf1")) << sent;
    EXPECT_NE(std::string::npos, sent.find("\\'c4\\'e3\\'ba\\'c3")) << sent;
    EXPECT_NE(std::string::npos, sent.find(";wx")) << sent;
    EXPECT_NE(std::string::npos, sent.find("&lt;b&gt;&amp;amp;")) << sent;
    EXPECT_EQ(std::string::npos, sent.find("compress=")) << sent;
    // Every run in the default 9 points, the closing paragraph mark too.
    std::vector<int> sizes = FontSizes(sent);
    EXPECT_FALSE(sizes.empty()) << sent;
    for (int size : sizes)
        EXPECT_EQ(18, size) << sent;
    // The echo: own header, then the text with the smiley as an object again.
    std::wstring view = Text(chat_->View());
    EXPECT_NE(std::wstring::npos, view.find(L"alice@example.com  ")) << view;
    EXPECT_NE(std::wstring::npos, view.find(L"你好 <b>&amp; ")) << view;
    EXPECT_EQ(1, ObjectCount(chat_->View()));
    EXPECT_EQ(L"", Text(chat_->Input()));
    EXPECT_EQ(1, chat_->Session().AwaitingReceipts());
    // The receipt puts the mark at the end of the header line.
    std::string id = Attribute(sent, "id");
    ASSERT_FALSE(id.empty());
    int position = chat_->Session().ReceiptPosition(id.c_str());
    ASSERT_GT(position, 2);
    chat_->PostMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(id.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return ObjectCount(chat_->View()) == 2; }, 5000));
    EXPECT_EQ(position - 1, ObjectPositionAt(chat_->View(), 0));
    EXPECT_EQ(0, chat_->Session().AwaitingReceipts());
    // A second receipt of the same id finds nobody waiting: nothing changes.
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(id.c_str()));
    EXPECT_EQ(2, ObjectCount(chat_->View()));
    // The log row: written by timer 3, plain text from the converter.
    ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 5000));
    EXPECT_EQ(1, MessageLogCount("bob@example.com", "alice@example.com", &g_clientContext->account->messageDb));
    std::string row = LastLogText();
    EXPECT_EQ(Gbk(L"你好 <b>&amp; ;wx"), row);
}

// Message boxes of this thread, closed with OK as they come (their texts
// kept), while the object lives.
class MessageBoxCloser {
public:
    MessageBoxCloser() { s_self = this, m_timer = SetTimer(NULL, 0, 50, Tick); }
    ~MessageBoxCloser() { KillTimer(NULL, m_timer), s_self = NULL; }
    std::vector<std::wstring> texts;

private:
    static BOOL CALLBACK Close(HWND window, LPARAM)
    {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        HWND text = GetDlgItem(window, 0xFFFF);
        if (wcscmp(name, L"#32770") == 0 && IsWindowVisible(window) && text != NULL) {
            wchar_t buffer[256] = {};
            GetWindowTextW(text, buffer, 256);
            s_self->texts.push_back(buffer);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        }
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), Close, 0); }
    static MessageBoxCloser* s_self;
    UINT_PTR m_timer;
};
MessageBoxCloser* MessageBoxCloser::s_self = NULL;

// A picture of width x height as a 32-bit BMP file (rows bottom-up), every
// pixel its own colour; its pixels are left in *pixels.
std::wstring WritePictureBmp(const wchar_t* name, int width, int height, std::vector<BYTE>* pixels)
{
    pixels->assign((size_t)width * height * 4, 0);
    for (size_t i = 0; i < pixels->size(); i += 4) {
        (*pixels)[i] = (BYTE)(i * 7);
        (*pixels)[i + 1] = (BYTE)(i / 3);
        (*pixels)[i + 2] = (BYTE)(255 - i);
    }
    return WriteBmp32(name, width, height, *pixels);
}

// The group of a picture object of the rich edit ("" when there is none).
std::string PictureGroupAt(CRichEditCtrl& edit, int index)
{
    IRichEditOle* ole = edit.GetIRichEditOle();
    REOBJECT reo = {sizeof(reo)};
    std::string group;
    if (ole != NULL && SUCCEEDED(ole->GetObject(index, &reo, REO_GETOBJ_POLEOBJ))) {
        group = Take(RtfPictureOfObject(reo.poleobj));
        reo.poleobj->Release();
    }
    if (ole != NULL)
        ole->Release();
    return group;
}

// A picture in the input (a screen capture is put there as a static picture)
// goes out as a picture group of its pixels with the text around it, shows
// in the echo and is logged with it; the peer's view shows the same pixels.
TEST_F(ChatWindowTest, APictureGoesOutWithTheTextAroundIt)
{
    WireCapture& wire = *wire_;
    g_clientContext->online = true;
    std::vector<BYTE> pixels;
    std::wstring bmp = WritePictureBmp(L"chat_picture_test.bmp", 30, 20, &pixels);
    std::string group = Take(RtfPictureGroup(pixels.data(), 30, 20));
    MessageBoxCloser boxes;
    std::string sent = wire.Sent([&] {
        TypeInto(chat_->Input(), L"看图 ");
        chat_->Input().SetSel(-1, -1);
        ASSERT_EQ(S_OK, chat_->Input().InsertPicture(bmp.c_str()));
        TypeInto(chat_->Input(), L" 完");
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_TRUE(boxes.texts.empty()) << Gbk(boxes.texts[0].c_str());
    size_t body = sent.find("<body>"), bodyEnd = sent.find("</body>");
    ASSERT_NE(std::string::npos, body) << sent.substr(0, 300);
    std::string rtf = Take(XmlUnescape(sent.substr(body + 6, bodyEnd - body - 6).c_str()));
    EXPECT_NE(std::string::npos, rtf.find(group)) << rtf.substr(0, 400);
    EXPECT_NE(std::string::npos, rtf.find("\\'bf\\'b4\\'cd\\'bc")) << "the text before it";
    EXPECT_NE(std::string::npos, rtf.find("\\'cd\\'ea")) << "the text after it";
    EXPECT_EQ(std::string::npos, rtf.find("VtPictureMark")) << rtf.substr(0, 400);
    // The echo holds the picture between the texts.
    ASSERT_EQ(1, ObjectCount(chat_->View()));
    EXPECT_EQ(group, PictureGroupAt(chat_->View(), 0));
    std::wstring view = Text(chat_->View());
    EXPECT_NE(std::wstring::npos, view.find(L"看图 ")) << Gbk(view.c_str());
    EXPECT_NE(std::wstring::npos, view.find(L" 完")) << Gbk(view.c_str());
    // The log keeps the text and, in its RTF, the picture.
    ASSERT_TRUE(PumpUntil([&] { return chat_->Session().LastEcho() == NULL; }, 5000));
    EXPECT_EQ(Gbk(L"看图  完"), LastLogText());
    std::string logged;
    sqlite3_exec(g_clientContext->account->messageDb.db, "SELECT tbody FROM messagelog ORDER BY rowid DESC LIMIT 1",
                 [](void* out, int, char** values, char**) {
                     *(std::string*)out = values[0] != NULL ? values[0] : "";
                     return 0;
                 },
                 &logged, NULL);
    EXPECT_NE(std::string::npos, logged.find(group));
    // What the peer's window makes of the sent RTF: the same pixels.
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)"p1";
    record.body = (char*)rtf.c_str();
    record.arrivalTime = time(NULL);
    chat_->View().SetWindowText(L"");
    wire.Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    ASSERT_EQ(1, ObjectCount(chat_->View()));
    EXPECT_EQ(group, PictureGroupAt(chat_->View(), 0));
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L" 完"));
}

// A picture that, written and packed, would pass what the server takes (it
// would end the connection) stays in the input with a message; nothing goes
// out.
TEST_F(ChatWindowTest, APictureTooLargeForTheServerStaysInTheInput)
{
    g_clientContext->online = true;
    // Noise, which packing cannot shrink.
    std::vector<BYTE> pixels((size_t)300 * 300 * 4);
    unsigned int seed = 12345;
    for (BYTE& b : pixels)
        b = (BYTE)((seed = seed * 1103515245u + 12345u) >> 24);
    std::wstring bmp = WriteBmp32(L"chat_large_picture_test.bmp", 300, 300, pixels);
    MessageBoxCloser boxes;
    std::string sent = wire_->Sent([&] {
        TypeInto(chat_->Input(), L"大图");
        chat_->Input().SetSel(-1, -1);
        ASSERT_EQ(S_OK, chat_->Input().InsertPicture(bmp.c_str()));
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(L"图片过大，无法发送", boxes.texts[0]);
    EXPECT_EQ(std::string::npos, sent.find("<message")) << sent.substr(0, 200);
    EXPECT_EQ(1, ObjectCount(chat_->Input()));
    EXPECT_NE(std::wstring::npos, Text(chat_->Input()).find(L"大图"));
    EXPECT_EQ(L"", Text(chat_->View()));
}

// A peer of another client gets the text alone.
TEST_F(ChatWindowTest, APlainPeerGetsTheTextWithoutThePicture)
{
    free(bob_->resource);
    bob_->resource = _strdup("Spark");
    g_clientContext->online = true;
    std::vector<BYTE> pixels;
    std::wstring bmp = WritePictureBmp(L"chat_plain_picture_test.bmp", 8, 8, &pixels);
    MessageBoxCloser boxes;
    std::string sent = wire_->Sent([&] {
        TypeInto(chat_->Input(), L"早");
        chat_->Input().SetSel(-1, -1);
        ASSERT_EQ(S_OK, chat_->Input().InsertPicture(bmp.c_str()));
        TypeInto(chat_->Input(), L"安 ;wx");
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_NE(std::string::npos, sent.find("<body>\xe6\x97\xa9\xe5\xae\x89 ;wx</body>")) << sent;
}

TEST_F(ChatWindowTest, LongRtfTravelsPacked)
{
    WireCapture& wire = *wire_;
    g_clientContext->online = true;
    std::wstring text(1400, L'好'); // 8 RTF bytes each
    std::string sent = wire.Sent([&] {
        chat_->Input().SetWindowText(text.c_str());
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_NE(std::string::npos, sent.find("compress=\"zip\" orglen=\"")) << sent.substr(0, 300);
    int orglen = atoi(Attribute(sent, "orglen").c_str());
    EXPECT_GE(orglen, 10241);
}

TEST_F(ChatWindowTest, PlainPeerGetsUtf8WithCodes)
{
    free(bob_->resource);
    bob_->resource = _strdup("Spark");
    WireCapture& wire = *wire_;
    g_clientContext->online = true;
    std::string sent = wire.Sent([&] {
        TypeInto(chat_->Input(), L"早 ;wx");
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_NE(std::string::npos, sent.find("<body>\xe6\x97\xa9 ;wx</body>")) << sent;
}

TEST_F(ChatWindowTest, BlankOrOfflineIsNotEchoed)
{
    WireCapture& wire = *wire_;
    g_clientContext->online = true;
    std::string sent = wire.Sent([&] {
        chat_->Input().SetWindowText(L"   ");
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    EXPECT_NE(std::string::npos, sent.find("<message")) << "a blank message still goes out";
    EXPECT_EQ(L"", Text(chat_->View()));
    EXPECT_EQ(L"   ", Text(chat_->Input()));
    EXPECT_EQ(0, chat_->Session().AwaitingReceipts());
}

TEST_F(ChatWindowTest, IncomingMessagesShowAndAreReceipted)
{
    WireCapture& wire = *wire_;
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)"m1";
    std::string body = Gbk(L"看 ;wx 和 ;微笑 <x>&");
    record.body = (char*)body.c_str();
    record.arrivalTime = time(NULL);
    std::string sent = wire.Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    EXPECT_NE(std::string::npos, sent.find("vt:iq:message_status")) << sent;
    EXPECT_NE(std::string::npos, sent.find("sendid=\"m1\"")) << sent;
    std::wstring view = Text(chat_->View());
    EXPECT_EQ(0u, view.find(L"Bob  ")) << view;
    EXPECT_NE(std::wstring::npos, view.find(L"看 ")) << view;
    EXPECT_NE(std::wstring::npos, view.find(L" <x>&")) << view;
    EXPECT_EQ(2, ObjectCount(chat_->View())); // two animated smileys
    EXPECT_TRUE(chat_->IsWindowVisible());  // a hidden window shows itself (minimised)
    // A body starting with the signature in capitals is text, not RTF.
    record.body = (char*)"{\\RTF1 not rtf}";
    record.id = (char*)"m2";
    wire.Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"{\\RTF1 not rtf}"));
    // An empty body shows nothing and sends no receipt.
    record.body = (char*)"";
    std::string none = wire.Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    EXPECT_EQ(std::string::npos, none.find("message_status")) << none;
}

// The view's content as RTF.
std::string ViewRtf(COleRichEditCtrl& view)
{
    char* bytes = NULL;
    int length = 0;
    view.GetRtf(&bytes, &length);
    std::string rtf = bytes != NULL ? std::string(bytes, length) : std::string();
    free(bytes);
    return rtf;
}

// Where the view's embedded objects stand.
std::vector<LONG> ObjectPositions(COleRichEditCtrl& view)
{
    std::vector<LONG> positions;
    for (int i = 0; i < ObjectCount(view); i++)
        positions.push_back(ObjectPositionAt(view, i));
    return positions;
}

// A plain incoming message goes in as one stream-in: the view shows the
// same text, formats and smileys as when its header and body went in apart.
TEST_F(ChatWindowTest, AMessageInOneAppendLooksAsHeaderAndBodyApart)
{
    const wchar_t* bodies[] = {L"第一条 ;wx 消息", L"plain <b>&{}\\ text", L";ka", L"末行"};
    time_t when = time(NULL);
    chat_->View().SetWindowText(L"");
    for (const wchar_t* wide : bodies) {
        std::string body = Gbk(wide);
        MessageRecord record = {};
        record.from = (char*)"bob@example.com/VantriClient";
        record.id = (char*)"one";
        record.body = (char*)body.c_str();
        record.arrivalTime = when;
        wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    }
    std::string joined = ViewRtf(chat_->View());
    std::wstring joinedText = Text(chat_->View());
    std::vector<LONG> joinedObjects = ObjectPositions(chat_->View());
    EXPECT_EQ(2u, joinedObjects.size());
    chat_->View().SetWindowText(L"");
    for (const wchar_t* wide : bodies) {
        std::string body = Gbk(wide);
        char* rtf = ChatFillRtfTemplate(BodyRtfTemplate, body.c_str(), (int)body.size());
        chat_->View().FreezeRedraw();
        chat_->AppendPeerHeader(&chat_->View(), chat_->Session().PeerName(), when, FALSE);
        chat_->View().AppendRtf(rtf, (int)strlen(rtf), FALSE);
        chat_->View().ThawRedraw();
        free(rtf);
    }
    EXPECT_EQ(joinedText, Text(chat_->View()));
    EXPECT_EQ(joined, ViewRtf(chat_->View()));
    EXPECT_EQ(joinedObjects, ObjectPositions(chat_->View()));
}

// The face of the character at position at of the view.
std::wstring FaceAt(COleRichEditCtrl& view, long at)
{
    view.SetSel(at, at + 1);
    CHARFORMAT2W format = {};
    format.cbSize = sizeof(format);
    view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
    return format.szFaceName;
}

// A message takes the chat's font (its documents' default, named by no
// switch) after text in another font, header and body alike.
TEST_F(ChatWindowTest, AMessageAfterTextInAnotherFontTakesTheChatFont)
{
    std::string body = Gbk(L"正文 body");
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)"font";
    record.body = (char*)body.c_str();
    record.arrivalTime = time(NULL);
    COleRichEditCtrl& view = chat_->View();
    view.SetWindowText(L"");
    wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    std::wstring chatFace = FaceAt(view, 0);
    ASSERT_FALSE(chatFace.empty());
    ASSERT_NE(L"Arial", chatFace);

    view.SetWindowText(L"");
    CHARFORMAT2W arial = {};
    arial.cbSize = sizeof(arial);
    arial.dwMask = CFM_FACE;
    wcscpy(arial.szFaceName, L"Arial");
    view.SetWindowText(L"before");
    view.SetSel(0, -1);
    view.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&arial);
    ASSERT_EQ(L"Arial", FaceAt(view, 0));
    wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    long length = view.GetTextLengthEx(GTL_NUMCHARS);
    std::wstring text((size_t)length + 1, L'\0');
    TEXTRANGEW range = {{0, length}, &text[0]};
    view.SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
    EXPECT_EQ(chatFace, FaceAt(view, 6)) << "the header, right after the text";
    size_t inBody = text.find(L"body");
    ASSERT_NE(std::wstring::npos, inBody);
    EXPECT_EQ(chatFace, FaceAt(view, (long)inBody)) << "the body";
}

// Messages of the same look share their formats: each header has the
// format of the first header, byte for byte, and each body the first
// body's (a body in RTF, as a peer's rich edit writes it in a font of its
// own: the second's, the first having brought its font table in). A line streamed in with its
// font table got formats of its own (under Wine the face name's unused end
// was left from the stack), so the rich edit kept more formats with every
// message and each append searched them all.
TEST_F(ChatWindowTest, MessagesOfOneLookShareTheirFormats)
{
    const struct {
        const char* name;
        std::string before, after; // the body: before, the message's number, after
        size_t firstShared;        // the first body the later ones share their format with
    } cases[] = {
        {"text", Gbk(L"正文 body"), "", 0},
        {"a peer's RTF",
         "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fswiss"
         "\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
         "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs20\\'d5\\'fd\\'ce\\'c4 body ",
         "\\par\r\n}", 1},
    };
    COleRichEditCtrl& view = chat_->View();
    for (const auto& c : cases) {
        view.SetWindowText(L"");
        std::vector<long> heads;
        for (int i = 0; i < 4; i++) {
            // Each RTF body its own text, as a conversation's are.
            std::string body = c.after.empty() ? c.before : c.before + std::to_string(i * 37) + c.after;
            MessageRecord record = {};
            record.from = (char*)"bob@example.com/VantriClient";
            record.id = (char*)"share";
            record.body = (char*)body.c_str();
            record.arrivalTime = time(NULL);
            view.SetSel(-1, -1);
            long from = 0, to = 0;
            view.GetSel(from, to);
            heads.push_back(from);
            wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
        }
        long length = view.GetTextLengthEx(GTL_NUMCHARS);
        std::wstring text((size_t)length + 1, L'\0');
        TEXTRANGEW range = {{0, length}, &text[0]};
        view.SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
        ASSERT_EQ(4u, heads.size());
        CHARFORMAT2W firstHead = FormatAt(view, heads[0]);
        CHARFORMAT2W firstBody = FormatAt(view, (long)text.find(L"body", (size_t)heads[c.firstShared]));
        EXPECT_NE(0, memcmp(&firstHead, &firstBody, sizeof(firstHead))) << c.name << ": a header looks unlike a body";
        for (size_t i = 1; i < heads.size(); i++) {
            CHARFORMAT2W head = FormatAt(view, heads[i]);
            CHARFORMAT2W inBody = FormatAt(view, (long)text.find(L"body", (size_t)heads[i]));
            EXPECT_EQ(0, memcmp(&firstHead, &head, sizeof(head))) << c.name << ": header " << i;
            if (i > c.firstShared) {
                EXPECT_EQ(0, memcmp(&firstBody, &inBody, sizeof(inBody))) << c.name << ": body " << i;
            }
        }
    }
}

// What a sent line left: its echo row, its header's time and where the
// header ends.
struct SentLine {
    std::string echo;
    time_t when;
    int headerPosition;
};

// Sends what fill puts into the input; false when the clock's second
// turned meanwhile (the header's time is then not known).
bool SendFilled(CChat* chat, WireCapture* wire, const std::function<void(COleRichEditCtrl&)>& fill, SentLine* line)
{
    fill(chat->Input());
    time_t before = time(NULL);
    std::string sent = wire->Sent([&] { chat->SendMessage(CHAT_ID_SEND, 1, 1); });
    const char* echo = chat->Session().LastEcho();
    *line = {echo != NULL ? echo : "", before, chat->Session().ReceiptPosition(Attribute(sent, "id").c_str())};
    return time(NULL) == before;
}

// A sent line goes in with its own header in one append: the view shows the
// same text, formats and smileys as when the header and the echo went in
// apart, and its receipt's place is the end of the header all the same.
TEST_F(ChatWindowTest, ASentLineInOneAppendLooksAsHeaderAndEchoApart)
{
    g_clientContext->online = true;
    CHARFORMAT2W boldRed = {};
    boldRed.cbSize = sizeof(boldRed);
    boldRed.dwMask = CFM_BOLD | CFM_COLOR;
    boldRed.dwEffects = CFE_BOLD;
    boldRed.crTextColor = RGB(255, 0, 0);
    const std::function<void(COleRichEditCtrl&)> inputs[] = {
        [](COleRichEditCtrl& input) { TypeInto(input, L"第一行 ;wx 表情"); },
        [&](COleRichEditCtrl& input) {
            input.SetSel(-1, -1);
            input.SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&boldRed);
            TypeInto(input, L"粗体红字 bold");
        },
        [](COleRichEditCtrl& input) { input.SetWindowText(L"上一行\r\r空行之后 ;ka"); },
        [](COleRichEditCtrl& input) { TypeInto(input, L";cy"); },
    };
    std::vector<SentLine> lines;
    std::string joined;
    std::wstring joinedText;
    std::vector<LONG> joinedObjects;
    for (int attempt = 0; attempt < 5 && lines.size() < 4; attempt++) {
        chat_->View().SetWindowText(L"");
        lines.clear();
        for (const auto& fill : inputs) {
            SentLine line;
            if (!SendFilled(chat_, wire_, fill, &line))
                break;
            lines.push_back(line);
        }
        chat_->Input().SetWindowText(L"");
        joined = ViewRtf(chat_->View());
        joinedText = Text(chat_->View());
        joinedObjects = ObjectPositions(chat_->View());
    }
    ASSERT_EQ(4u, lines.size()) << "the clock's second turned in every attempt";
    EXPECT_EQ(3u, joinedObjects.size()) << "the three smileys";
    char* ownName = AccountDisplayName(EngineCurrentAccount());
    chat_->View().SetWindowText(L"");
    for (const SentLine& line : lines) {
        ASSERT_FALSE(line.echo.empty());
        chat_->View().FreezeRedraw();
        int header = chat_->AppendOwnHeader(&chat_->View(), ownName, line.when, FALSE);
        chat_->View().AppendRtf(line.echo.c_str(), (int)line.echo.size(), FALSE);
        chat_->View().ThawRedraw();
        EXPECT_EQ(header, line.headerPosition);
    }
    free(ownName);
    EXPECT_EQ(joinedText, Text(chat_->View()));
    EXPECT_EQ(joined, ViewRtf(chat_->View()));
    EXPECT_EQ(joinedObjects, ObjectPositions(chat_->View()));
}

// A long conversation taken to its end shows its last line, however many
// scrolls to the bottom were waiting behind the appends: the view scrolls
// out of sight and is painted once, and what was waiting to be painted is
// not lost on the way.
TEST_F(ChatWindowTest, ALongConversationShowsItsLastLineAtTheBottom)
{
    chat_->ShowWindow(SW_SHOWNORMAL);
    PumpPending();
    std::string body = Gbk(L"一条把对话填满的消息");
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)"fill";
    record.body = (char*)body.c_str();
    record.arrivalTime = time(NULL);
    wire_->Sent([&] {
        for (int i = 0; i < 60; i++)
            chat_->ShowIncomingMessage(&record, TRUE);
    });
    chat_->View().PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
    chat_->View().PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
    PumpPending();
    SCROLLINFO bar = {sizeof(bar), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(chat_->View().m_hWnd, SB_VERT, &bar));
    EXPECT_GT(bar.nPos, 0);
    EXPECT_GE(bar.nPos + (int)bar.nPage, bar.nMax);
    // The last body's last character: before the closing paragraph marks.
    long length = chat_->View().GetTextLengthEx(GTL_NUMCHARS);
    POINTL last = {0, 0};
    chat_->View().SendMessage(EM_POSFROMCHAR, (WPARAM)&last, length - 2);
    CRect client;
    chat_->View().GetClientRect(&client);
    ASSERT_GT(last.y, 0);
    ASSERT_LT(last.y + 12, client.bottom);
    // Rows last.y to last.y + 12 (the measure leaves 4 rows out at each edge).
    EXPECT_GT(InkPixels(&chat_->View(), CRect(0, last.y - 4, client.right, last.y + 16)), 20);
}

// A receipt's mark goes into a line above the end of the text (its header):
// that line is drawn again with the mark, not only what follows the end.
TEST_F(ChatWindowTest, AReceiptMarkIsDrawnOnItsHeaderLine)
{
    chat_->ShowWindow(SW_SHOWNORMAL);
    chat_->UpdateWindow();
    g_clientContext->online = true;
    std::string sent = wire_->Sent([&] {
        TypeInto(chat_->Input(), L"带回执的一行");
        chat_->SendMessage(CHAT_ID_SEND, 1, 1);
    });
    PumpPending();
    std::string id = Attribute(sent, "id");
    ASSERT_FALSE(id.empty());
    int position = chat_->Session().ReceiptPosition(id.c_str());
    ASSERT_GT(position, 2);
    POINTL place = {0, 0};
    chat_->View().SendMessage(EM_POSFROMCHAR, (WPARAM)&place, position - 1);
    CRect client;
    chat_->View().GetClientRect(&client);
    ASSERT_GE(place.y, 0);
    ASSERT_LT(place.y + 24, client.bottom);
    CRect markArea(place.x - 8, place.y, place.x + 32, place.y + 24);
    int before = InkPixels(&chat_->View(), markArea);
    chat_->SendMessage(WM_IM_MSGREACHED, 0, (LPARAM)_strdup(id.c_str()));
    ASSERT_EQ(1, ObjectCount(chat_->View())) << "the mark is the view's one object";
    PumpPending();
    EXPECT_GT(InkPixels(&chat_->View(), markArea), before + 10);
}

// Messages that arrive together (as the ones that waited while the line was
// down do) are all drawn, in a view that has nothing to scroll: no painting
// happens between them, and each one's append must not drop what the ones
// before it left to be painted.
TEST_F(ChatWindowTest, ABurstOfMessagesIsDrawnWhole)
{
    chat_->ShowWindow(SW_SHOWNORMAL);
    chat_->UpdateWindow();
    PumpPending();
    const wchar_t* bodies[5] = {L"第一条消息", L"第二条消息", L"第三条消息", L"第四条消息", L"第五条消息"};
    std::string gbk[5];
    MessageRecord record = {};
    record.from = (char*)"bob@example.com/VantriClient";
    record.id = (char*)"burst";
    record.arrivalTime = time(NULL);
    wire_->Sent([&] {
        for (int i = 0; i < 5; i++) {
            gbk[i] = Gbk(bodies[i]);
            record.body = (char*)gbk[i].c_str();
            chat_->ShowIncomingMessage(&record, TRUE);
        }
    });
    PumpPending();
    CRect client;
    chat_->View().GetClientRect(&client);
    for (int i = 0; i < 5; i++) {
        FINDTEXTW find = {{0, -1}, bodies[i]};
        LRESULT at = chat_->View().SendMessage(EM_FINDTEXTW, FR_DOWN, (LPARAM)&find);
        ASSERT_GE(at, 0) << i;
        POINTL place = {0, 0};
        chat_->View().SendMessage(EM_POSFROMCHAR, (WPARAM)&place, at);
        ASSERT_GT(place.y, 0) << i;
        ASSERT_LT(place.y + 12, client.bottom) << i << ": the burst fits the view";
        EXPECT_GT(InkPixels(&chat_->View(), CRect(0, place.y - 4, client.right, place.y + 16)), 20)
            << "message " << i + 1 << " is drawn";
    }
}

// While the line is down the caption says so, not the peer's last state,
// and a peer who was online keeps the window's transfers going; when the
// line is back it shows the peer's state again.
TEST_F(ChatWindowTest, TheCaptionShowsTheLineDown)
{
    g_clientContext->online = true;
    chat_->UpdateCaption();
    EXPECT_EQ(CString(L"Bob(bob@example.com) [在线]"), chat_->Skin().m_title);
    g_clientContext->online = false;
    chat_->UpdateCaption();
    EXPECT_EQ(CString(L"Bob(bob@example.com) [离线]"), chat_->Skin().m_title);
    EXPECT_EQ(0, chat_->Session().peerOffline) << "the peer's transfers go on";
    EXPECT_EQ(ACCOUNT_STATUS_ONLINE, bob_->state);
    // A state the dropped line leaves behind changes nothing either.
    bob_->state = ACCOUNT_STATUS_OFFLINE;
    chat_->UpdateCaption();
    EXPECT_EQ(0, chat_->Session().peerOffline);
    g_clientContext->online = true;
    chat_->UpdateCaption();
    EXPECT_EQ(CString(L"Bob(bob@example.com) [隐身或离线]"), chat_->Skin().m_title);
    EXPECT_EQ(1, chat_->Session().peerOffline);
}

// A message that waited on the server shows when it was sent.
TEST_F(ChatWindowTest, AStoredMessageShowsItsSendingTime)
{
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.id = (char*)"s1";
    record.body = (char*)"stored";
    record.arrivalTime = time(NULL);
    record.sentTime = LocalTime(2025, 3, 9, 7, 8, 9);
    wire_->Sent([&] { chat_->ShowIncomingMessage(&record, TRUE); });
    std::wstring view = Text(chat_->View());
    EXPECT_EQ(0u, view.find(L"Bob  2025-03-09 07:08:09")) << view;
}

// The engine reports a message of this window that did not arrive: a notice
// line names it, and a hidden window comes forward.
TEST_F(ChatWindowTest, AnUndeliveredMessageIsANoticeLine)
{
    ASSERT_FALSE(chat_->IsWindowVisible());
    ChatDeliveryNotice* notice = (ChatDeliveryNotice*)calloc(1, sizeof(ChatDeliveryNotice));
    notice->peer = _strdup("bob@example.com");
    notice->id = _strdup("m7");
    notice->body = _strdup("{\\rtf1\\ansi see you at \\b ten\\b0\\par}");
    notice->kept = 1;
    chat_->SendMessage(WM_IM_MSGFAILED, 0, (LPARAM)notice);   // the window frees it
    std::wstring view = Text(chat_->View());
    EXPECT_NE(std::wstring::npos, view.find(L"消息“see you at t…”未能送达，稍后将重新发送。")) << view;
    EXPECT_TRUE(chat_->IsWindowVisible());
    notice = (ChatDeliveryNotice*)calloc(1, sizeof(ChatDeliveryNotice));
    notice->peer = _strdup("bob@example.com");
    chat_->SendMessage(WM_IM_MSGFAILED, 0, (LPARAM)notice);
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"一条消息未能送达对方。")) << Text(chat_->View());
    chat_->SendMessage(WM_IM_MSGFAILED, 0, 0);   // nothing to free, nothing written
}

TEST_F(ChatWindowTest, BrokenRtfShowsWhatCanBeRead)
{
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.body = (char*)"{\\rtf1\\ansi{\\fonttbl{\\f0 x;}}\\f0 part one {\\b bold";
    record.arrivalTime = time(NULL);
    chat_->ShowIncomingMessage(&record, FALSE);
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"part one")) << Text(chat_->View());
    EXPECT_TRUE(chat_->IsWindowVisible());
}

TEST_F(ChatWindowTest, ShakeArrivesAndSends)
{
    WireCapture& wire = *wire_;
    chat_->ShowWindow(SW_SHOW);
    CRect start;
    chat_->GetWindowRect(&start);
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.actionType = (char*)"SHAKE";
    chat_->ShowIncomingMessage(&record, TRUE);
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"Bob给您发送一个窗口振动"));
    // The window moves, then comes back after six cycles.
    bool moved = false;
    ASSERT_TRUE(PumpUntil(
        [&] {
            CRect now;
            chat_->GetWindowRect(&now);
            moved = moved || now != start;
            return moved && now == start && !chat_->Session().Shaking();
        },
        5000));
    // Sending: once, then "too often" within four seconds.
    std::string sent = wire.Sent([&] {
        chat_->SendMessage(CHAT_ID_SHAKE, 1, 1);
        chat_->SendMessage(CHAT_ID_SHAKE, 1, 1);
    });
    EXPECT_EQ(1, Count(sent, "vtraction")) << sent;
    std::wstring view = Text(chat_->View());
    EXPECT_NE(std::wstring::npos, view.find(L"您发送了一个窗口抖动。"));
    EXPECT_NE(std::wstring::npos, view.find(L"您发动窗口抖动过于频繁，请稍后再发。"));
    // An offline peer cannot be shaken.
    bob_->state = ACCOUNT_STATUS_OFFLINE;
    std::string none = wire.Sent([&] { chat_->SendMessage(CHAT_ID_SHAKE, 1, 1); });
    EXPECT_EQ(0, Count(none, "vtraction"));
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"您的好友不在线或隐身，因此您不能发送窗口抖动。"));
}

TEST_F(ChatWindowTest, SessionEndsAreNotices)
{
    struct {
        const char* action;
        const wchar_t* notice;
    } cases[] = {
        {"closewhiteboard", L"Bob中止了白板链接"},
        {"closevideo", L"Bob中止了视频通话"},
        {"Refusevideo", L"Bob拒绝了您的视频邀请"},
        {"refusewhiteboard", L"Bob拒绝了您的白板邀请"},
    };
    for (const auto& c : cases) {
        RtcInvitationFields().peerEnded = 0;
        MessageRecord record = {};
        record.from = (char*)"bob@example.com";
        record.actionType = (char*)c.action;
        chat_->ShowIncomingMessage(&record, TRUE);
        EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(c.notice)) << c.action;
        EXPECT_EQ(1, RtcInvitationFields().peerEnded) << c.action;
    }
    // An unknown sender reads "对方".
    MessageRecord record = {};
    record.from = (char*)"nobody@example.com";
    record.actionType = (char*)"closevideo";
    chat_->ShowIncomingMessage(&record, TRUE);
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"对方中止了视频通话"));
}

TEST_F(ChatWindowTest, SplitterAndSideArea)
{
    chat_->ShowWindow(SW_SHOW);
    CRect client;
    chat_->GetClientRect(&client);
    int h = client.Height(), w = client.Width();
    chat_->SendMessage(WM_YSPLITTER_MOVED, h - 200, h - 195);
    chat_->UpdateWindow();
    EXPECT_EQ(h - 200, ChildRect(chat_, IDC_CHAT_VIEW).bottom);
    EXPECT_EQ(h - 169, ChildRect(chat_, IDC_CHAT_INPUT).top);
    EXPECT_EQ(-194, chat_->Skin().FindButton(CHAT_ID_FACE)->m_given.top);
    // Wide: 210 pixels more, the tab strip and the main column ending at 367.
    CRect before;
    chat_->GetWindowRect(&before);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    chat_->UpdateWindow();
    CRect wide;
    chat_->GetWindowRect(&wide);
    EXPECT_EQ(before.Width() + 210, wide.Width());
    EXPECT_TRUE(chat_->SideTabs().IsWindowVisible());
    // It opens on the history, with the pager; the card is hidden.
    EXPECT_EQ(2, chat_->SideTabs().m_selected);
    EXPECT_TRUE(chat_->HistoryView().m_hWnd != NULL && chat_->HistoryView().IsWindowVisible());
    EXPECT_FALSE(chat_->CardField(0).IsWindowVisible());
    // The strip's pictures are loaded when it first shows.
    ASSERT_EQ(3, chat_->SideTabs().m_itemCount);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(chat_->SideTabs().m_icons[i] != NULL) << "tab " << i;
        EXPECT_TRUE(chat_->SideTabs().m_normalBitmaps[i] != NULL) << "tab " << i;
        EXPECT_TRUE(chat_->SideTabs().m_hoverBitmaps[i] != NULL) << "tab " << i;
        EXPECT_TRUE(chat_->SideTabs().m_selectedBitmaps[i] != NULL) << "tab " << i;
    }
    // Each icon stands whole in its own tab, side by side.
    for (int i = 0; i < 3; i++) {
        CRect icon = chat_->SideTabs().IconRect(i), both;
        EXPECT_TRUE(both.IntersectRect(icon, chat_->SideTabs().m_itemRects[i]) && both == icon) << "tab " << i;
    }
    chat_->GetClientRect(&client);
    EXPECT_EQ(client.Width() - 367, ChildRect(chat_, IDC_CHAT_VIEW).right);
    EXPECT_EQ(755, chat_->Skin().m_minTrackWidth);
    // The card's tab is chosen, narrow, and wide again: the history again.
    chat_->SendMessage(IDC_CHAT_SIDE_TABS, 1, 0);
    EXPECT_EQ(0, chat_->SideTabs().m_selected);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    EXPECT_EQ(2, chat_->SideTabs().m_selected);
    // Narrow again, then collapsed.
    chat_->SendMessage(CHAT_ID_HISTORY, 1, 1);
    chat_->GetWindowRect(&wide);
    EXPECT_EQ(before.Width(), wide.Width());
    EXPECT_FALSE(chat_->SideTabs().IsWindowVisible());
    chat_->SendMessage(CHAT_ID_HIDE_SIDE, 1, 1);
    chat_->UpdateWindow();
    chat_->GetClientRect(&client);
    EXPECT_EQ(client.Width() - 9, ChildRect(chat_, IDC_CHAT_VIEW).right);
    EXPECT_EQ(396, chat_->Skin().m_minTrackWidth);
    (void)w;
}

TEST_F(ChatWindowTest, ClosingHidesAndKeepsTheConversation)
{
    chat_->ShowWindow(SW_SHOW);
    MessageRecord record = {};
    record.from = (char*)"bob@example.com";
    record.body = (char*)"kept";
    chat_->ShowIncomingMessage(&record, TRUE);
    chat_->SendMessage(CHAT_ID_CLOSE, 1, 1);
    EXPECT_FALSE(chat_->IsWindowVisible());
    EXPECT_TRUE(::IsWindow(chat_->m_hWnd));
    EXPECT_NE(std::wstring::npos, Text(chat_->View()).find(L"kept"));
    g_clientConfig.cleanSession = true;
    chat_->ShowWindow(SW_SHOW);
    chat_->SendMessage(SKIN_ID_CLOSE, 0, 0);
    g_clientConfig.cleanSession = false;
    EXPECT_FALSE(chat_->IsWindowVisible());
    EXPECT_EQ(L"", Text(chat_->View()));
}

// --- unknown peer and rooms ------------------------------------------------

TEST_F(ChatTest, UnknownPeerShowsItsJid)
{
    CChat* chat = OpenTestChat("stranger@example.com", "stranger@example.com", FALSE);
    ASSERT_NE(nullptr, chat);
    EXPECT_EQ(L"stranger@example.com", chat->GetWindowText());
    EXPECT_EQ(L"", chat->CardField(0).GetWindowText());
    delete chat;
}

TEST_F(ChatTest, RoomWindow)
{
    AddTestContact("carol@example.com", "Carol", ACCOUNT_STATUS_BUSY, "VantriClient");
    WireCapture& wire = *wire_;
    CChat* chat = new CChat();
    ChatPeerSpec peer = {"room1@conference.example.com", "room1@conference.example.com", NULL, true, NULL};
    ASSERT_TRUE(chat->CreateChat(peer));
    // No shake, mail or file buttons; the caption waits for the name.
    EXPECT_EQ(nullptr, chat->Skin().FindButton(CHAT_ID_SHAKE));
    EXPECT_EQ(nullptr, chat->Skin().FindButton(CHAT_ID_MAIL));
    EXPECT_EQ(51, chat->Skin().FindButton(CHAT_ID_FONT)->m_given.left);
    ASSERT_TRUE(PumpUntil([&] { return chat->GetWindowText() == L"讨论组()"; }, 3000));
    chat->Session().SetRoomName(Gbk(L"项目组").c_str());
    ASSERT_TRUE(PumpUntil([&] { return chat->GetWindowText() == L"讨论组(项目组)"; }, 3000));
    // Members: known ones only.
    ListNode* members = ListAppend(NULL, RoomNewMemberItem("carol@example.com", "member", "participant"));
    ListAppend(members, RoomNewMemberItem("ghost@example.com", "member", "participant"));
    chat->FillMemberTree(members);
    EXPECT_EQ(1u, chat->MemberTree().GetCount());
    TreeBtItem* carol = chat->MemberTree().FindItemByJid("carol@example.com");
    ASSERT_NE(nullptr, carol);
    EXPECT_EQ(165u, carol->iconId);
    ListFree(members, RoomFreeMemberItem);
    // The list fills the side area under its label, and a member's icon
    // (drawn 35 pixels left of the item's text) and text lie inside it.
    CRect client;
    chat->GetClientRect(&client);
    CRect frame = ChildRect(chat, IDC_CHAT_MEMBERS);
    EXPECT_EQ(client.Width() - 149, frame.left);
    EXPECT_EQ(100, frame.top);
    EXPECT_EQ(client.Width() - 1, frame.right);
    EXPECT_EQ(client.Height() - 31, frame.bottom);
    CRect text;
    ASSERT_TRUE(chat->MemberTree().GetItemRect(carol->item, &text, TRUE));
    CRect list;
    chat->MemberTree().GetClientRect(&list);
    EXPECT_EQ(CHAT_MEMBER_ICON_LEFT, text.left - CHAT_MEMBER_ICON_SHIFT);
    EXPECT_LT(text.left + 40, list.right);
    // A member's message: the member's name, no receipt.
    MessageRecord record = {};
    record.from = (char*)"room1@conference.example.com";
    record.orgfrom = (char*)"carol@example.com";
    record.id = (char*)"r1";
    record.body = (char*)"hello room";
    std::string sent = wire.Sent([&] { chat->ShowIncomingMessage(&record, TRUE); });
    EXPECT_EQ(std::string::npos, sent.find("message_status")) << sent;
    EXPECT_EQ(0u, Text(chat->View()).find(L"Carol  "));
    delete chat;
}

}  // namespace
