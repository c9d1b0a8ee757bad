// What is kept away from the platform's XML parser: overlong declaration
// versions (Wine's MSXML overruns its stack on them) and comment openers in
// start tags or broken comments (its time grows with their square), through
// the DOM loader, the stream splitter and the stream-header handler, beside
// the well-formed text that still loads.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/stream_splitter.h"
#include "engine/tests/core_test_support.h"
#include "engine/xml_dom.h"
#include "engine/xml_dom_guard.h"
#include "engine/xmpp_router.h"

namespace {

std::wstring Repeat(const std::wstring& piece, int count)
{
    std::wstring text;
    for (int i = 0; i < count; i++) text += piece;
    return text;
}

const std::wstring kStreamStart = L"<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
                                  L"id='guarded' from='example.com' version='1.0'>";

// Loads text through the DOM loader; whether it loaded.
bool Loads(const std::wstring& text)
{
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(text.data(), (int)text.size(), &loaded);
    if (document != NULL) document->Release();
    return loaded;
}

class XmlDomGuard : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(NULL, COINIT_APARTMENTTHREADED); }
};

TEST_F(XmlDomGuard, WellFormedTextStillLoads)
{
    const std::wstring texts[] = {
        L"<?xml version='1.0'?><a/>",
        L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone='yes'?>\r\n<a/>",
        L"<?XML-stylesheet href='x'?><a x='&gt;' y=\"/>\"><!-- c - d --><![CDATA[<<x>]]><?pi <x>?></a>",
        L"<a><!----><b>&lt;!--</b></a>",
        L"<?xml version='1.0'?>" + kStreamStart + L"</stream:stream>",
        L"<a>" + Repeat(L"<!-- note -->", 16000) + L"</a>",
    };
    for (const std::wstring& text : texts) {
        EXPECT_TRUE(XmlDomInputAccepted(text.data(), (int)text.size())) << text.substr(0, 80).c_str();
        EXPECT_TRUE(Loads(text));
    }
}

TEST_F(XmlDomGuard, TextThePlatformParserChokesOnIsNotHandedToIt)
{
    struct Case {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"version of 60 digits", L"<?xml version='1." + std::wstring(60, L'0') + L"'?><a/>"},
        {"version digits only", L"<?xml version=\"" + std::wstring(60, L'1') + L"\"?><a/>"},
        {"version one digit over", L"<?xml version='1." + std::wstring(XML_DECLARATION_MAX_VERSION_DIGITS + 1, L'0') +
                                       L"'?><a/>"},
        {"unknown pseudo-attribute", L"<?xml version='1.0' xmlns='jabber:client'?><a/>"},
        {"encoding that is no name", L"<?xml version='1.0' encoding='UTF 8'?><a/>"},
        {"standalone maybe", L"<?xml version='1.0' standalone='maybe'?><a/>"},
        {"unterminated value", L"<?xml version='1.0"},
        {"comment openers in a start tag", L"<message " + Repeat(L"<!--", 16000) + L"/>"},
        {"comment openers in a value", L"<a x='" + Repeat(L"<!--", 16000) + L"'/>"},
        {"unclosed comment", L"<a>" + Repeat(L"<!--", 16000) + L"</a>"},
        {"double hyphen in a comment", L"<a><!--" + Repeat(L"<!--", 16000) + L"--></a>"},
        {"comment ending in three hyphens", L"<a><!-- x ---></a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(XmlDomInputAccepted(c.text.data(), (int)c.text.size()));
        EXPECT_FALSE(Loads(c.text));
    }
}

// The stream header goes from the splitter to its handler, which reads the
// session id with the platform's parser: an overlong version keeps it away
// (the id is not taken).
TEST_F(XmlDomGuard, StreamHeaderWithOverlongVersionIsNotParsed)
{
    CoreTestStartup();
    ClientContext* context = CoreTestContext("me@example.org/VantriClient", "secret");
    Account* account = context->account;

    std::wstring sane = L"<?xml version='1.0'?>" + kStreamStart;
    XMPPOnStreamHeader(sane.c_str());
    ASSERT_NE(nullptr, account->sessionId);
    EXPECT_STREQ("guarded", account->sessionId);
    EXPECT_STREQ("1.0", account->streamVersion);

    std::wstring overlong = L"<?xml version='1." + std::wstring(60, L'0') + L"'?>" +
                            L"<stream:stream xmlns:stream='http://etherx.jabber.org/streams' id='other' version='1.0'>";
    XMPPOnStreamHeader(overlong.c_str());
    EXPECT_STREQ("guarded", account->sessionId);
}

struct SplitOutcome {
    int headers = 0;
    int stanzas = 0;
    int parseErrors = 0;
};

void CountHeader(void* owner, const wchar_t*) { ((SplitOutcome*)owner)->headers++; }
bool CountStanza(void* owner, const wchar_t*, IXMLDOMDocument2*)
{
    ((SplitOutcome*)owner)->stanzas++;
    return true;
}
void CountParseError(void* owner, IXMLDOMDocument2*, const wchar_t*) { ((SplitOutcome*)owner)->parseErrors++; }

// A stanza from the network with such markup ends the stream as one the
// parser refused, and at once.
TEST_F(XmlDomGuard, StanzasWithSuchMarkupEndTheStream)
{
    const std::wstring stanzas[] = {
        L"<message " + Repeat(L"<!--", 16000) + L"/>",
        L"<presence x='" + Repeat(L"<!--", 16000) + L"'/>",
    };
    for (const std::wstring& stanza : stanzas) {
        SplitOutcome outcome;
        XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, &outcome);
        ASSERT_NE(nullptr, splitter);
        XMPPStreamSetHandlers(splitter, CountHeader, CountStanza, CountParseError);
        std::wstring stream = L"<?xml version='1.0'?>" + kStreamStart;
        ASSERT_TRUE(XMPPStreamFeed(splitter, stream.data(), (int)stream.size()));
        std::wstring good = L"<presence/>";
        EXPECT_TRUE(XMPPStreamFeed(splitter, good.data(), (int)good.size()));
        EXPECT_FALSE(XMPPStreamFeed(splitter, stanza.data(), (int)stanza.size()));
        EXPECT_EQ(1, outcome.headers);
        EXPECT_EQ(1, outcome.stanzas);
        EXPECT_EQ(1, outcome.parseErrors);
        XMPPStreamSplitterFree(splitter);
    }
}

} // namespace
