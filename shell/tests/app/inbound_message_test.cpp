// A received chat message read for the main window: the sender, the action,
// the RTF the chat windows show, the log's plain text, and the row the
// message log keeps in a real messagelog.db.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/stanza_records.h"
#include "engine/xml_dom.h"
#include "foundation/foundation.h"
#include "shell/inbound_message.h"
#include "shell/tests/app/inbound_test_support.h"

namespace {

const char kRtfHead[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2"
    "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}";
const char kGreen[] = "{\\colortbl ;\\red0\\green128\\blue0;}";
const char kGray[] = "{\\colortbl ;\\red128\\green128\\blue128;}";
const char kBody[] = "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18";
const char kTail[] = "\\cf0\\f1\\par}";

// The wrapper as the chat windows expect it, around text's bytes.
std::string Wrapped(const std::string& text, const char* colours)
{
    std::string escaped;
    char hex[8];
    for (unsigned char c : text) {
        sprintf(hex, "\\'%02x", c);
        escaped += hex;
    }
    return std::string(kRtfHead) + colours + kBody + escaped + kTail;
}

const char kRtfHello[] = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil \\'cb\\'ce\\'cc\\'e5;}}"
                         "\\pard\\f0\\fs18 hello rtf\\par\n}";

class InboundMessages : public ::testing::Test {
protected:
    void SetUp() override { InboundTestLogin(); }
    void TearDown() override
    {
        InboundMessageClear(&message_);
        MessageRecordFree(record_);
        InboundTestLogout();
    }
    InboundMessage message_ = {};
    MessageRecord* record_ = nullptr;
};

TEST_F(InboundMessages, EachBodyIsShownAndLoggedInItsForm)
{
    const std::string shake = InboundTestGbk(L"给您发送一个窗口振动");
    const struct {
        const char* body;
        const char* action;
        int expectedAction;
        std::string shown; // record->body afterwards
        const char* plain;
        int bodyType;
    } cases[] = {
        {kRtfHello, nullptr, INBOUND_ACTION_NONE, kRtfHello, "hello rtf", 1},
        {"hello", nullptr, INBOUND_ACTION_NONE, Wrapped("hello", kGreen), "hello", 0},
        {"", "", INBOUND_ACTION_NONE, Wrapped("", kGreen), "", 0},
        {nullptr, nullptr, INBOUND_ACTION_NONE, Wrapped("", kGreen), "", 0},
        {"shake it", "shake", INBOUND_ACTION_SHAKE, Wrapped(shake, kGray), "shake it", 0},
        {kRtfHello, "shake", INBOUND_ACTION_SHAKE, Wrapped(shake, kGray), "hello rtf", 1},
        {"v", "video", INBOUND_ACTION_VIDEO, Wrapped("v", kGreen), "v", 0},
        {"w", "whiteboard", INBOUND_ACTION_WHITEBOARD, Wrapped("w", kGreen), "w", 0},
        {"c", "closevideo", INBOUND_ACTION_OTHER, Wrapped("c", kGreen), "c", 0},
        {"r", "Refusewhiteboard", INBOUND_ACTION_OTHER, Wrapped("r", kGreen), "r", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body != nullptr ? c.body : "<null>") + " / " + (c.action ? c.action : "<none>"));
        MessageRecord* record = InboundTestMessage("bob@vantri.test/laptop", c.body, c.action);
        InboundMessage message;
        ASSERT_EQ(0, InboundMessageRead(record, &message));
        EXPECT_STREQ("bob@vantri.test", message.sender);
        EXPECT_EQ(c.expectedAction, message.action);
        EXPECT_STREQ(c.plain, message.plainText);
        EXPECT_EQ(c.bodyType, message.bodyType);
        EXPECT_EQ(c.shown, record->body);
        InboundMessageClear(&message);
        MessageRecordFree(record);
    }
}

TEST_F(InboundMessages, TheLogRowNamesSenderReceiverSessionAndBody)
{
    record_ = InboundTestMessage("bob@vantri.test/laptop", kRtfHello);
    ASSERT_EQ(0, InboundMessageRead(record_, &message_));
    // What the chat windows show (the indented body) is what the log keeps.
    InboundMessageTakeBody(record_, StrDup("{\\rtf1 indented}"));
    InboundMessageTakeBody(record_, nullptr);
    ASSERT_EQ(0, InboundMessageLog(&message_, record_, g_clientContext->account));
    auto rows = InboundTestRows("select tfrom, tfrom_resource, tto, tto_resource, tsessionid, txml, tbody, tbodytype "
                                "from messagelog");
    ASSERT_EQ(1u, rows.size());
    const std::vector<std::string> expected = {"bob@vantri.test", "<null>",    INBOUND_OWN_BARE,    "office",
                                               INBOUND_SESSION,   "hello rtf", "{\\rtf1 indented}", "1"};
    EXPECT_EQ(expected, rows[0]);
}

TEST_F(InboundMessages, APlainBodyIsLoggedWithTypeZeroAndItsChineseTextAsUtf8)
{
    record_ = InboundTestMessage("bob@vantri.test", InboundTestGbk(L"你好").c_str());
    ASSERT_EQ(0, InboundMessageRead(record_, &message_));
    ASSERT_EQ(0, InboundMessageLog(&message_, record_, g_clientContext->account));
    auto rows = InboundTestRows("select tfrom, txml, tbodytype, tbody from messagelog");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("bob@vantri.test", rows[0][0]);
    EXPECT_EQ(InboundTestUtf8(L"你好"), rows[0][1]);
    EXPECT_EQ("0", rows[0][2]);
    EXPECT_EQ(Wrapped(InboundTestGbk(L"你好"), kGreen), rows[0][3]);
}

// A received stanza's record, as the dispatcher reads it.
MessageRecord* FromStanza(const std::wstring& body)
{
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    std::wstring stanza = L"<message xmlns='jabber:client' from='carol@vantri.test/Standard' type='chat'><body>" +
                          body + L"</body></message>";
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(stanza.c_str(), -1, &loaded);
    EXPECT_TRUE(loaded);
    MessageRecord* record = document != nullptr ? ParseMessageStanza(document) : nullptr;
    if (document != nullptr)
        document->Release();
    return record;
}

// A standard client's plain text: what GBK holds is shown and logged as
// always; the characters it cannot hold reach the view (as \uN) and the
// log's text (as UTF-8) too.
TEST_F(InboundMessages, APlainTextBeyondGbkIsShownAndLoggedWhole)
{
    const struct {
        const wchar_t* body; // in the stanza (XML)
        const wchar_t* text; // the text itself
        std::string escaped; // the text inside the green wrapper
        const char* plain;   // message.plainText (GBK)
    } cases[] = {
        // "€ ½ 𠀀"
        {L"\u20ac \u00bd \U00020000", L"\u20ac \u00bd \U00020000", "\\'80\\'20\\u189?\\'20\\u-10176?\\u-9216?",
         "\x80 ? ??"},
        {L"plain ascii", L"plain ascii", "", "plain ascii"},
        // "你好世界"
        {L"\u4f60\u597d\u4e16\u754c", L"\u4f60\u597d\u4e16\u754c", "", "\xc4\xe3\xba\xc3\xca\xc0\xbd\xe7"},
        {L"{}\\ &lt;\u00bd&gt; \u4f60", L"{}\\ <\u00bd> \u4f60",
         "\\'7b\\'7d\\'5c\\'20\\'3c\\u189?\\'3e\\'20\\'c4\\'e3", "{}\\ <?> \xc4\xe3"},
        {L"{}\\ &amp; \u4f60", L"{}\\ & \u4f60", "", "{}\\ & \xc4\xe3"},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(InboundTestUtf8(c.text));
        MessageRecord* record = FromStanza(c.body);
        ASSERT_NE(nullptr, record);
        // A text GBK holds whole is wrapped byte by byte, as always.
        std::string shown = c.escaped.empty() ? Wrapped(InboundTestGbk(c.text), kGreen)
                                              : std::string(kRtfHead) + kGreen + kBody + c.escaped + kTail;
        InboundMessage message;
        ASSERT_EQ(0, InboundMessageTake(record, &message, g_clientContext->account, nullptr, nullptr));
        EXPECT_EQ(shown, record->body);
        EXPECT_STREQ(c.plain, message.plainText);
        EXPECT_EQ(0, message.bodyType);
        auto rows = InboundTestRows("select txml, tbody, tbodytype from messagelog order by rowid");
        ASSERT_EQ((size_t)++row, rows.size());
        const std::vector<std::string> expected = {InboundTestUtf8(c.text), shown, "0"};
        EXPECT_EQ(expected, rows.back());
        InboundMessageClear(&message);
        MessageRecordFree(record);
    }
}

// A stand-in for the main window's indentation: marks the body and counts the calls.
char* MarkIndented(void* calls, const char* rtf)
{
    ++*static_cast<int*>(calls);
    return StrPrintf("{\\rtf1 indented %s}", rtf);
}

// Returns no text: the body stays as it came.
char* IndentNothing(void* calls, const char*)
{
    ++*static_cast<int*>(calls);
    return nullptr;
}

TEST_F(InboundMessages, TakingAMessageInLogsTheBodyTheWindowsShowBeforeAnyShowsIt)
{
    const std::string shake = InboundTestGbk(L"给您发送一个窗口振动");
    const struct {
        const char* body;
        const char* action;
        InboundIndent indent;
        int indents;       // calls of indent
        std::string shown; // record->body afterwards, and the row's tbody
    } cases[] = {
        {kRtfHello, nullptr, MarkIndented, 1, std::string("{\\rtf1 indented ") + kRtfHello + "}"},
        {"hi", nullptr, MarkIndented, 1, "{\\rtf1 indented " + Wrapped("hi", kGreen) + "}"},
        {"v", "video", MarkIndented, 1, "{\\rtf1 indented " + Wrapped("v", kGreen) + "}"},
        // A shake shows (and logs) its notice as it is.
        {"shake it", "shake", MarkIndented, 0, Wrapped(shake, kGray)},
        // No indentation to be had: the body as it came.
        {kRtfHello, nullptr, IndentNothing, 1, kRtfHello},
        {kRtfHello, nullptr, nullptr, 0, kRtfHello},
    };
    int row = 0;
    // Stored alone (at the window's end) the same as taken in.
    for (auto take : {InboundMessageTake, InboundMessageStore}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.body) + " / " + (c.action ? c.action : "<none>"));
            MessageRecord* record = InboundTestMessage("bob@vantri.test/laptop", c.body, c.action);
            InboundMessage message;
            int calls = 0;
            ASSERT_EQ(0, take(record, &message, g_clientContext->account, c.indent, &calls));
            EXPECT_EQ(c.indents, calls);
            EXPECT_EQ(c.shown, record->body);
            auto rows = InboundTestRows("select tfrom, tbody from messagelog order by rowid");
            ASSERT_EQ((size_t)++row, rows.size());
            EXPECT_EQ("bob@vantri.test", rows.back()[0]);
            EXPECT_EQ(c.shown, rows.back()[1]);
            InboundMessageClear(&message);
            MessageRecordFree(record);
        }
    }
    // A message that cannot be read leaves no row and is not indented.
    record_ = InboundTestMessage(nullptr, "hello");
    int calls = 0;
    EXPECT_EQ(ERR_INVALID_MESSAGE, InboundMessageTake(record_, &message_, g_clientContext->account, MarkIndented, &calls));
    EXPECT_EQ(ERR_INVALID_MESSAGE, InboundMessageStore(record_, &message_, g_clientContext->account, MarkIndented, &calls));
    EXPECT_EQ(0, calls);
    EXPECT_EQ((size_t)row, InboundTestRows("select tfrom from messagelog").size());
}

// A chat-state notice or a standard receipt carries no body: it is not
// shown, logged or answered; an action without a body still is.
TEST_F(InboundMessages, AMessageWithoutBodyTextIsNotTakenIn)
{
    const struct {
        const char* body;
        const char* action;
        bool empty;
    } cases[] = {
        {nullptr, nullptr, true},
        {"", nullptr, true},
        {"", "", true},
        {nullptr, "shake", false},
        {" ", nullptr, false},
        {"hi", nullptr, false},
    };
    size_t rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body != nullptr ? c.body : "<null>") + " / " + (c.action ? c.action : "<none>"));
        MessageRecord* record = InboundTestMessage("bob@vantri.test/laptop", c.body, c.action);
        InboundMessage message;
        int calls = 0;
        EXPECT_EQ(c.empty, InboundMessageIsEmpty(record));
        EXPECT_EQ(c.empty ? INBOUND_MESSAGE_EMPTY : 0,
                  InboundMessageTake(record, &message, g_clientContext->account, MarkIndented, &calls));
        rows += c.empty ? 0 : 1;
        EXPECT_EQ(rows, InboundTestRows("select tfrom from messagelog").size());
        if (c.empty) {
            EXPECT_EQ(0, calls);
            EXPECT_EQ(nullptr, message.sender);
            EXPECT_EQ(nullptr, message.plainText);
        }
        InboundMessageClear(&message);
        MessageRecordFree(record);
    }
}

TEST_F(InboundMessages, AMessageWithoutSenderIsRefusedAndKeepsItsBody)
{
    record_ = InboundTestMessage(nullptr, "hello");
    EXPECT_EQ(ERR_INVALID_MESSAGE, InboundMessageRead(record_, &message_));
    EXPECT_EQ(ERR_INVALID_MESSAGE, GetThreadError()->code);
    EXPECT_STREQ("hello", record_->body);
    EXPECT_EQ(nullptr, message_.sender);
}

} // namespace
