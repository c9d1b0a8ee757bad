// The stream splitter on real MSXML documents: complete streams cut at every
// position, one character at a time and all at once; the stream header with
// and without a declaration; restarts only after a TLS proceed or a
// compression confirmation that was asked for; namespaces carried
// into stanzas; markup characters in attribute values and text; CDATA,
// comments and processing instructions (also routed to the main window); and
// hostile input (unterminated and huge stanzas, invalid text, deep nesting,
// DTDs, unparsable stanzas), which must end in the error path, never a crash,
// a hang or unbounded memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "engine/client_context.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_request_table.h"
#include "engine/session_id.h"
#include "engine/xmpp.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/stream_splitter.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_router.h"
#include "tests/support/wait.h"

namespace {

// What the handlers saw.
struct SplitterRecorder {
    // Each header text the splitter handed to OnHeader, in arrival order; tests compare only its
    // size, except for the first entry's prefix.
    std::vector<std::wstring> headers;
    // A part the stanza lacks shows as "-"; the body is the narrowed text of the root's own body
    // child, so nested text such as a presence status is not recorded.
    std::vector<std::string> stanzas; // "name|id|root namespace|body"
    // Counts OnParseError calls; the success paths all expect zero, and several tests check that a
    // false Feed coincides with a nonzero count.
    int parseErrors = 0;
    // Overwritten on each error, so it holds only the text of the most recent stanza the parser
    // rejected.
    std::wstring lastErrorText;
};

// Takes ownership of a string from the library and releases it with free, so callers must not free
// it again; a NULL result (missing attribute, node or failed conversion) becomes "-".
std::string TakeTextOrDash(char* text)
{
    std::string result = text ? text : "-";
    free(text);
    return result;
}

// Converts a NUL-terminated wide string (length -1) to a narrow copy, which TakeTextOrDash then
// frees.
std::string Narrow(const wchar_t* text)
{
    char* narrow = XMPPWideToAnsi(text, -1);
    return TakeTextOrDash(narrow);
}

// The owner pointer is the SplitterRecorder passed to XMPPStreamSplitterCreate.
void OnHeader(void* owner, const wchar_t* text)
{
    ((SplitterRecorder*)owner)->headers.push_back(text);
}

// Builds one "name|id|namespace|body" record from the parsed stanza document, and returns true for
// every stanza.
bool OnStanza(void* owner, const wchar_t* name, IXMLDOMDocument2* document)
{
    IXMLDOMElement* root = NULL;
    std::string ns = "-";
    // Only an S_OK result with a non-NULL root is read; otherwise the namespace stays "-".
    if (document->get_documentElement(&root) == S_OK && root) {
        BSTR uri = NULL;
        // SysFreeString accepts NULL, so the free below runs whether or not the namespace was
        // read.
        if (root->get_namespaceURI(&uri) == S_OK && uri) ns = Narrow(uri);
        SysFreeString(uri);
        root->Release();
    }
    // Queries are rooted at the stanza's own name, e.g. "/message" for the id and "/message/body"
    // for the body; a prefixed name such as "t:proceed" yields "/t:proceed".
    std::wstring path = L"/" + std::wstring(name);
    std::string id = TakeTextOrDash(XMPPGetNodeAttr(document, path.c_str(), L"id"));
    std::string body = TakeTextOrDash(XMPPGetNodeText(document, (path + L"/body").c_str()));
    ((SplitterRecorder*)owner)->stanzas.push_back(Narrow(name) + "|" + id + "|" + ns + "|" + body);
    return true;
}

// The document is not inspected; only the count and the text the splitter tried to parse are kept.
void OnParseError(void* owner, IXMLDOMDocument2* document, const wchar_t* text)
{
    (void)document;
    ((SplitterRecorder*)owner)->parseErrors++;
    ((SplitterRecorder*)owner)->lastErrorText = text;
}

// A splitter with recording handlers, on connection (NULL: none).
class Splitter {
public:
    // record is declared before splitter_, so it is constructed first and its address is valid as
    // the owner for every handler call.
    explicit Splitter(XMPPConnection* connection = NULL) : splitter_(XMPPStreamSplitterCreate(connection, &record))
    {
        // Handlers are installed before any Feed, so nothing the splitter emits is missed.
        XMPPStreamSetHandlers(splitter_, OnHeader, OnStanza, OnParseError);
    }
    // Each scoped Splitter starts from a fresh stream state, which the per-cut loops below rely
    // on.
    ~Splitter() { XMPPStreamSplitterFree(splitter_); }
    // Passes the UTF-16 buffer with its length in wchar_t units rather than relying on a
    // terminator; a false result means the splitter refused input or a stanza failed to parse.
    bool Feed(const std::wstring& text) { return XMPPStreamFeed(splitter_, text.data(), (int)text.size()); }
    // The raw handle, for calls the wrapper does not cover: filters, reset and dropping a partial
    // stanza.
    XMPPStreamSplitter* get() { return splitter_; }
    SplitterRecorder record;

private:
    XMPPStreamSplitter* splitter_;
};

// The declaration "<?xml version='1.0'?>" is 21 characters; its default namespace jabber:client is
// the one that stanzas without their own xmlns report.
const char* const HEADER =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "id='s1d' from='example.com' version='1.0'>";

// One whole stream in UTF-8, with the header count and the exact stanza records it must produce.
struct StreamCase {
    const char* name;
    std::string stream; // UTF-8
    int headers;
    std::vector<std::string> stanzas;
};

// Unescaped '>' and "/>" inside attribute values and text must not end a tag or a stanza early. An
// element's own xmlns (urn:other, the SASL namespace) must win over the header's default.
std::vector<StreamCase> StreamCases()
{
    // Bodies are recorded entity-decoded ("&lt;there&gt;" arrives as "<there>"), and CDATA keeps
    // its markup and trailing space verbatim; the expected body bytes of m3 are the narrowed text
    // the recorder stores, not the UTF-8 input.
    return {
        {"stanzas of all kinds", std::string(HEADER) + "<presence/>  <message id='m1' to='a@b' url=\"http://x/?a=1&amp;b=2>3/>\">"
             "<body>hi &lt;there&gt; 1/>2</body><subject>s</subject></message> "
             "<iq type='result' id='i1'><query xmlns='jabber:iq:roster'><item jid='x@y' name=\"a/>b\"/>"
             "<group>G&gt;1</group></query></iq>"
             "<message id='m2'><body><![CDATA[a <b> </x> ]]></body></message>"
             "<presence id='p1'><x xmlns='http://jabber.org/protocol/muc#user'><item jid='r@s' affiliation='owner'/>"
             "</x><status>\xe4\xbd\xa0\xe5\xa5\xbd</status></presence>",
         1,
         {"presence|-|jabber:client|-", "message|m1|jabber:client|hi <there> 1/>2", "iq|i1|jabber:client|-",
          "message|m2|jabber:client|a <b> </x> ", "presence|p1|jabber:client|-"}},
        {"header without declaration, own namespace kept",
         "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='x'>"
         "<message id='m3' type=\"chat\"><body>\xe4\xbd\xa0</body></message><iq xmlns='urn:other' id='i2'/>",
         1,
         {"message|m3|jabber:client|\xc4\xe3", "iq|i2|urn:other|-"}},
        {"comments and processing instructions", std::string(HEADER) +
             "<!-- before --><?pi a='>'?>\n<message id='c1'><!-- a <b> 'q\" - x --><?go x=\"</message>\"?>"
             "<body>x</body><!----></message><!--a--> <?b?><presence id='p2'><?q?></presence>"
             "<iq id='i3'><query xmlns='jabber:iq:roster'><!--<item/>--><item jid='a@b'/></query></iq>",
         1,
         {"message|c1|jabber:client|x", "presence|p2|jabber:client|-", "iq|i3|jabber:client|-"}},
        {"success is an element like any other", std::string(HEADER) +
             "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/><message id='m4'><body>b</body></message>",
         1,
         {"success|-|urn:ietf:params:xml:ns:xmpp-sasl|-", "message|m4|jabber:client|b"}},
    };
}

class StreamSplitter : public ::testing::Test {
protected:
    // The stanza documents are COM objects, so each test first enters a single-threaded apartment.
    void SetUp() override { CoInitializeEx(NULL, COINIT_APARTMENTTHREADED); }
};

// Every check names the case and the way it was fed, so among hundreds of cuts a failure says
// which cut broke.
void ExpectOutcome(const StreamCase& c, Splitter& s, const std::string& how)
{
    EXPECT_EQ(c.headers, (int)s.record.headers.size()) << c.name << " " << how;
    EXPECT_EQ(c.stanzas, s.record.stanzas) << c.name << " " << how;
    EXPECT_EQ(0, s.record.parseErrors) << c.name << " " << how;
}

TEST_F(StreamSplitter, DeliversEveryStanzaHoweverTheStreamIsCut)
{
    for (const StreamCase& c : StreamCases()) {
        // The stream is converted once; every split below is made on UTF-16 units, not on UTF-8
        // bytes.
        std::wstring stream = WideFromUtf8(c.stream);
        {
            Splitter s;
            ASSERT_TRUE(s.Feed(stream)) << c.name;
            ExpectOutcome(c, s, "in one read");
            ASSERT_FALSE(s.record.headers.empty());
            // The header text given to the handler starts at the declaration when the stream has
            // one (second character '?'), otherwise at the stream tag.
            EXPECT_EQ(0u, s.record.headers[0].find(c.stream[1] == '?' ? L"<?xml" : L"<stream:stream")) << c.name;
        }
        {
            Splitter s;
            for (wchar_t ch : stream) ASSERT_TRUE(s.Feed(std::wstring(1, ch))) << c.name;
            ExpectOutcome(c, s, "one character at a time");
        }
        // Every split point from 1 to size-1 is tried as two feeds, each on a fresh splitter, so
        // no position inside a tag, attribute, entity, CDATA or comment is left out.
        for (size_t cut = 1; cut < stream.size(); cut++) {
            Splitter s;
            ASSERT_TRUE(s.Feed(stream.substr(0, cut))) << c.name << " cut " << cut;
            ASSERT_TRUE(s.Feed(stream.substr(cut))) << c.name << " cut " << cut;
            ExpectOutcome(c, s, "cut at " + std::to_string(cut));
            // Stops at the first failing cut so that one fault does not repeat a report for every
            // later position.
            if (HasFailure()) return;
        }
    }
}

// stream is fed right after HEADER; the two flags are copied onto the connection the splitter is
// created with.
struct RestartCase {
    const char* name;
    bool tlsRequested;
    bool compressionRequested;
    std::string stream;   // after the first header (UTF-8)
    int headers;
    std::vector<std::string> stanzas;
};

// A new stream begins only after a TLS proceed or a compression confirmation,
// by its whole name in its namespace, and only while the connection asked for
// it; an element whose name merely contains such a word is an element.
TEST_F(StreamSplitter, OnlyAnAnswerThatWasAskedForStartsANewStream)
{
    const std::string tls = "urn:ietf:params:xml:ns:xmpp-tls";
    const std::string compress = "http://jabber.org/protocol/compress";
    const std::string message = "<message id='m'><body>kept</body></message>";
    const std::string kept = "message|m|jabber:client|kept";
    // Only the cases whose answer matches by name and namespace and whose flag is set expect 2
    // headers, because the HEADER that follows them is taken as a new stream rather than as stanza
    // text.
    const RestartCase cases[] = {
        {"successor before a message", false, false, "<successor/>" + message, 1,
         {"successor|-|jabber:client|-", kept}},
        {"names that contain the words", true, true, "<xproceedx/><compressedness/><notsuccess/>" + message, 1,
         {"xproceedx|-|jabber:client|-", "compressedness|-|jabber:client|-", "notsuccess|-|jabber:client|-", kept}},
        {"sasl success", true, true, "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>" + message, 1,
         {"success|-|urn:ietf:params:xml:ns:xmpp-sasl|-", kept}},
        {"proceed not asked for", false, true, "<proceed xmlns='" + tls + "'/>" + message, 1,
         {"proceed|-|" + tls + "|-", kept}},
        {"proceed in another namespace", true, false, "<proceed xmlns='urn:other'/>" + message, 1,
         {"proceed|-|urn:other|-", kept}},
        {"compressed not asked for", true, false, "<compressed xmlns='" + compress + "'/>" + message, 1,
         {"compressed|-|" + compress + "|-", kept}},
        {"proceed asked for", true, false, "<proceed xmlns='" + tls + "'/>" + HEADER + message, 2,
         {"proceed|-|" + tls + "|-", kept}},
        {"prefixed proceed asked for", true, false, "<t:proceed xmlns:t='" + tls + "'/>" + HEADER + message, 2,
         {"t:proceed|-|" + tls + "|-", kept}},
        {"compressed asked for", false, true, "<compressed xmlns='" + compress + "'>\n</compressed>" + HEADER + message,
         2, {"compressed|-|" + compress + "|-", kept}},
    };
    for (const RestartCase& c : cases) {
        // A fresh connection per case; the inner block ends the Splitter before the connection is
        // deleted at the end of the loop body.
        XMPPConnection* connection = new XMPPConnection();
        connection->tlsRequested = c.tlsRequested;
        connection->compressionRequested = c.compressionRequested;
        {
            Splitter s(connection);
            ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER + c.stream))) << c.name;
            EXPECT_EQ(c.headers, (int)s.record.headers.size()) << c.name;
            EXPECT_EQ(c.stanzas, s.record.stanzas) << c.name;
        }
        delete connection;
    }
}

// Exact match only, so "messages" or "message2" would also be refused.
bool TakesNothingButMessages(void*, const wchar_t* name)
{
    return wcscmp(name, L"message") == 0;
}

// Elements the filter refuses are skipped unparsed, even when broken.
TEST_F(StreamSplitter, ElementsNobodyTakesAreSkippedUnparsed)
{
    Splitter s;
    XMPPStreamSetFilter(s.get(), TakesNothingButMessages);
    // The junk element's undefined entity would fail any parse, and the presence is refused too,
    // so zero parse errors shows refused elements never reach the parser.
    ASSERT_TRUE(s.Feed(WideFromUtf8(std::string(HEADER) + "<junk a='1'>&undefined;</junk><presence id='p'/>"
                                                          "<message id='m'><body>b</body></message>")));
    EXPECT_EQ((std::vector<std::string>{"message|m|jabber:client|b"}), s.record.stanzas);
    EXPECT_EQ(0, s.record.parseErrors);
}

TEST_F(StreamSplitter, HeaderNamespacesAreAddedOnlyWhereMissing)
{
    Splitter s;
    // The stanza declares xmlns:stream itself; a second copy added by the splitter would be a
    // duplicate attribute, yet one stanza arrives and the only error later is the message's.
    ASSERT_TRUE(s.Feed(WideFromUtf8(std::string(HEADER) + "<presence from='a@b' xmlns:stream='urn:mine'/>")));
    ASSERT_EQ(1u, s.record.stanzas.size());
    // The splitter's own text: re-feed a stanza that fails to see what it built.
    ASSERT_FALSE(s.Feed(L"<message id='x'><body>a & b</body></message>"));
    ASSERT_EQ(1, s.record.parseErrors);
    // The header's namespaces are inserted right after the element name with double quotes, ahead
    // of the stanza's own single-quoted attributes.
    EXPECT_EQ(L"<message xmlns=\"jabber:client\" xmlns:stream=\"http://etherx.jabber.org/streams\" id='x'>"
              L"<body>a & b</body></message>",
              s.record.lastErrorText);
}

TEST_F(StreamSplitter, StreamEndsWhenAStanzaCannotBeRead)
{
    struct Bad {
        const char* name;
        const char* stanza;
        // Either way Feed must return false and deliver no stanza; a count of 1 means the stanza
        // reached the parser and failed there.
        int parseErrors; // 0: refused by the splitter itself
    } cases[] = {
        {"white space in an attribute name", "<message id ='x'><body>b</body></message>", 0},
        {"document type with entities", "<!DOCTYPE m [<!ENTITY a 'aaaa'>]><message>&a;</message>", 0},
        {"not well-formed", "<message><body>a & b</body></message>", 1},
        {"mismatched end tag", "<message><body>b</bodx></message>", 1},
    };
    for (const Bad& bad : cases) {
        Splitter s;
        // The header alone must be accepted, so the false result below comes from the bad stanza.
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        EXPECT_FALSE(s.Feed(WideFromUtf8(bad.stanza))) << bad.name;
        EXPECT_EQ(bad.parseErrors, s.record.parseErrors) << bad.name;
        EXPECT_TRUE(s.record.stanzas.empty()) << bad.name;
    }
}

TEST_F(StreamSplitter, ResetStartsANewStreamAndForgetsAHalfStanza)
{
    Splitter s;
    // The open CDATA section leaves the splitter mid-stanza when the reset comes.
    ASSERT_TRUE(s.Feed(WideFromUtf8(std::string(HEADER) + "<message id='lost'><body><![CDATA[ never closed <x>")));
    XMPPStreamReset(s.get());
    // The second header has neither a declaration nor namespaces, yet it counts as a header and
    // the message arrives as jabber:client.
    ASSERT_TRUE(s.Feed(WideFromUtf8("<stream:stream id='two'><message id='m5'><body>ok</body></message>")));
    EXPECT_EQ(2u, s.record.headers.size());
    // The namespaces of the first header are still carried.
    EXPECT_EQ(std::vector<std::string>{"message|m5|jabber:client|ok"}, s.record.stanzas);
}

// A resumed stream goes on with whole stanzas after a line that cut one off:
// the cut-off stanza is dropped, the stream and its namespaces stay.
TEST_F(StreamSplitter, DroppingAPartialStanzaGoesOnInTheSameStream)
{
    const struct {
        const char* name;
        const char* cutOff;   // what the old line delivered after the header
    } cases[] = {
        {"inside a start tag's attribute", "<message id='m1' to=\"a@b"},
        {"inside the body", "<message id='m1'><body>hal"},
        {"inside a CDATA section", "<message id='m1'><body><![CDATA[ <x> "},
        {"inside the end tag", "<message id='m1'><body>x</body></mess"},
        {"between stanzas", "<presence id='p0'/>  "},
    };
    for (const auto& c : cases) {
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(std::string(HEADER) + c.cutOff))) << c.name;
        // Stanzas already delivered before the drop: 1 in the "between stanzas" case (the
        // presence), 0 in the rest.
        size_t before = s.record.stanzas.size();
        // Discards only the unfinished stanza; unlike a reset, the next input is read as stanzas
        // without a new header.
        XMPPStreamDropPartial(s.get());
        ASSERT_TRUE(s.Feed(L"<message id='m2'><body>ok</body></message><iq id='i2' type='result'/>")) << c.name;
        // Still one header: dropping a partial stanza does not begin a new stream.
        EXPECT_EQ(1u, s.record.headers.size()) << c.name;
        ASSERT_EQ(before + 2, s.record.stanzas.size()) << c.name;
        EXPECT_EQ("message|m2|jabber:client|ok", s.record.stanzas[before]) << c.name;
        EXPECT_EQ("iq|i2|jabber:client|-", s.record.stanzas[before + 1]) << c.name;
        EXPECT_EQ(0, s.record.parseErrors) << c.name;
    }
    // In the prolog nothing is dropped: the header still completes.
    Splitter s;
    // The cut falls inside the stream tag, before any header has been delivered.
    ASSERT_TRUE(s.Feed(L"<?xml version='1.0'?><stream:str"));
    XMPPStreamDropPartial(s.get());
    // The fed prefix is 21 declaration characters plus "<stream:str" (11), i.e. 32, so the rest
    // resumes at "eam xmlns=..." and completes the same header.
    ASSERT_TRUE(s.Feed(WideFromUtf8(std::string(HEADER).substr(32))));
    EXPECT_EQ(1u, s.record.headers.size());
}

TEST_F(StreamSplitter, CommentsAndInstructionsEndWhereTheirEndIs)
{
    struct Case {
        const char* name;
        const char* stream;
        std::vector<std::string> stanzas;
    } cases[] = {
        // In XML "<!-->" does not end the comment it opens, nor "<?x>" an instruction.
        {"comment goes on after its own dashes", "<message id='a'><!--></message><presence id='b'/>--></message>",
         {"message|a|jabber:client|-"}},
        {"instruction goes on after a lone '>'", "<message id='a'><?x ></message> ?></message>",
         {"message|a|jabber:client|-"}},
        {"comment that looks like an end tag", "<message id='a'><!--</message>--></message><presence id='b'/>",
         {"message|a|jabber:client|-", "presence|b|jabber:client|-"}},
        {"unclosed comment between stanzas swallows what follows", "<!-- <message id='a'/>", {}},
    };
    for (const Case& c : cases) {
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        // An unclosed comment is not an error: Feed still succeeds and the trailing text waits for
        // an end that may come in a later read.
        EXPECT_TRUE(s.Feed(WideFromUtf8(c.stream))) << c.name;
        EXPECT_EQ(c.stanzas, s.record.stanzas) << c.name;
        EXPECT_EQ(0, s.record.parseErrors) << c.name;
    }
}

// Stand-in for the main window: takes what the inbound dispatcher posts.
struct RoutedRecords : HiddenMainWindow {
    // Filled by Take in posting order, which the routing test checks.
    std::vector<std::string> taken; // "message:from:body" or "presence:from"

protected:
    // Copies each record into text, then frees it, because the posted record is handed over with
    // the message; messages it does not handle return false and are left to the base window.
    bool Take(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_IM_MESSAGE) {
            MessageRecord* record = (MessageRecord*)lParam;
            // A message without a body has a NULL body and is recorded with an empty one.
            taken.push_back(std::string("message:") + record->from + ":" + (record->body ? record->body : ""));
            MessageRecordFree(record);
            return true;
        }
        if (message == WM_IM_PRESENCE) {
            PresenceRecord* record = (PresenceRecord*)lParam;
            taken.push_back(std::string("presence:") + record->from);
            PresenceRecordFree(record);
            return true;
        }
        return false;
    }
};

// Adapts the router to the stanza handler signature; the owner is not used.
bool Route(void*, const wchar_t* name, IXMLDOMDocument2* document)
{
    return XMPPRouteStanza(name, document);
}

TEST_F(StreamSplitter, StanzasWithCommentsReachTheMainWindow)
{
    ClientContext* context = StanzaTestContext();
    ASSERT_EQ(0, InitDispatchQueues());
    RoutedRecords window;
    // Set for the routing below and cleared at the end, so later tests start with it off.
    context->uiReady = true;
    // No connection (so no restarts) and no owner; only the stanza handler is installed, the
    // header and error handlers stay NULL.
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, NULL);
    XMPPStreamSetHandlers(splitter, NULL, Route, NULL);
    std::wstring stream = WideFromUtf8(std::string(HEADER) +
                               "<message from='bob@x' type='chat' id='1'><!-- kept? --><body>one</body><?pi?>"
                               "</message><!-- between --><presence from='carol@x'><?q?><status>s</status>"
                               "</presence><message from='dave@x' type='chat' id='2'><body>two</body></message>");
    EXPECT_TRUE(XMPPStreamFeed(splitter, stream.data(), (int)stream.size()));
    // The splitter is freed before waiting: the records reach the window as posted messages, so
    // PumpUntil pumps until three are taken or its wait ends.
    XMPPStreamSplitterFree(splitter);
    PumpUntil([&] { return window.taken.size() >= 3; });
    EXPECT_EQ((std::vector<std::string>{"message:bob@x:one", "presence:carol@x", "message:dave@x:two"}),
              window.taken);
    context->uiReady = false;
}

// Elements with the words in their names, by the thousand, ask for the
// authentication fields once: the stream's one header.
TEST_F(StreamSplitter, AFloodOfStrayElementsAsksForAuthenticationOnce)
{
    StanzaTestContext();
    // Uses the global context's connection, so restart decisions follow that connection's flags.
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(&g_clientContext->xmpp.connection, NULL);
    ASSERT_NE(splitter, nullptr);
    XMPPStreamSetHandlers(splitter, [](void*, const wchar_t* text) { XMPPOnStreamHeader(text); }, Route, NULL);
    // The router's own filter decides which elements are parsed at all.
    XMPPStreamSetFilter(splitter, [](void*, const wchar_t* name) { return XMPPRouterTakes(name); });
    // Snapshot of pending IQ requests; the difference afterwards counts the requests this stream
    // caused.
    int before = IqRequestPendingCount();
    std::string stream = HEADER;
    // 1000 rounds of 4 elements give 4000 elements, none in the SASL, TLS or compression
    // namespace, so none may count as a second header.
    for (int i = 0; i < 1000; i++)
        stream += "<success/><proceed/><compressed/><xsuccessx/>";
    std::wstring wide = WideFromUtf8(stream);
    EXPECT_TRUE(XMPPStreamFeed(splitter, wide.data(), (int)wide.size()));
    XMPPStreamSplitterFree(splitter);
    EXPECT_EQ(IqRequestPendingCount() - before, 1);
}

// A new stream header after a restart the connection asked for, whose
// declaration has a version of 60 digits (Wine's MSXML overruns its stack on
// it), is not parsed: the session id stays, and authentication is asked for
// as after any header.
TEST_F(StreamSplitter, AHeaderWithAnOverlongVersionAfterARestartIsNotParsed)
{
    StanzaTestContext();
    XMPPConnection* connection = new XMPPConnection();
    // TLS is marked as requested, so the proceed below in the TLS namespace restarts the stream.
    connection->tlsRequested = true;
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(connection, NULL);
    ASSERT_NE(splitter, nullptr);
    XMPPStreamSetHandlers(splitter, [](void*, const wchar_t* text) { XMPPOnStreamHeader(text); }, Route, NULL);
    int before = IqRequestPendingCount();
    std::wstring first = WideFromUtf8(HEADER);
    ASSERT_TRUE(XMPPStreamFeed(splitter, first.data(), (int)first.size()));
    // A copy owned here and freed at the end, kept to compare with the id after the restart.
    char* session = SessionIdCopy();
    ASSERT_NE(session, nullptr);
    // The declaration's version is "1." followed by 60 zeros; the header after it carries a
    // different stream id.
    std::wstring restart = WideFromUtf8("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/><?xml version=\"1." +
                                        std::string(60, '0') +
                                        "\"?><stream:stream xmlns=\"jabber:client\" "
                                        "xmlns:stream=\"http://etherx.jabber.org/streams\" id=\"INJECTED\" "
                                        "from=\"vantri.test\" version=\"1.0\">");
    EXPECT_TRUE(XMPPStreamFeed(splitter, restart.data(), (int)restart.size()));
    XMPPStreamSplitterFree(splitter);
    delete connection;
    // Two requests, one per header, including the header that was not parsed.
    EXPECT_EQ(IqRequestPendingCount() - before, 2);
    char* after = SessionIdCopy();
    // Unchanged id: the second header's id was not taken.
    EXPECT_STREQ(session, after);
    free(after);
    free(session);
}

TEST_F(StreamSplitter, LargeStanzaIsDeliveredHugeOneHasOneOutcomeEndlessOneIsRefused)
{
    {
        // As large as a plain directory answer of a big organisation.
        std::wstring body(6 * 1000 * 1000, L'x');
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        ASSERT_TRUE(s.Feed(L"<message id='big'><body>"));
        ASSERT_TRUE(s.Feed(body));
        ASSERT_TRUE(s.Feed(L"</body></message>"));
        ASSERT_EQ(1u, s.record.stanzas.size());
        // The full 6,000,000-character body must arrive intact in the record.
        EXPECT_EQ("message|big|jabber:client|" + std::string(body.size(), 'x'), s.record.stanzas[0]);
    }
    // 10 * 1024 * 1024 = 10,485,760 characters, used as the text of the huge stanza and as each
    // chunk of the endless one.
    std::wstring body(10 * 1024 * 1024, L'x');
    {
        // 10 MB of text: the platform parser may refuse a text node this
        // large; either way the stanza is delivered or reported, once.
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        ASSERT_TRUE(s.Feed(L"<message id='huge'><body>"));
        ASSERT_TRUE(s.Feed(body));
        bool fed = s.Feed(L"</body></message>");
        // Exactly one outcome: a delivered stanza or a parse error, never both or neither.
        EXPECT_EQ(1u, s.record.stanzas.size() + s.record.parseErrors);
        EXPECT_EQ(fed, s.record.parseErrors == 0);
    }
    {
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        ASSERT_TRUE(s.Feed(L"<message id='endless'><body>"));
        long long fed = 0;
        bool accepted = true;
        // Feeds 10,485,760-character chunks until the splitter refuses or more than twice the
        // maximum fragment has gone in, so the loop ends even if no refusal ever comes.
        while (accepted && fed <= 2LL * XMPP_SPLITTER_MAX_FRAGMENT) {
            accepted = s.Feed(body);
            fed += (long long)body.size();
        }
        EXPECT_FALSE(accepted);
        // The refusal must come no later than the chunk that crosses the limit: at most the
        // maximum plus one chunk.
        EXPECT_LE(fed, (long long)XMPP_SPLITTER_MAX_FRAGMENT + (long long)body.size());
        EXPECT_TRUE(s.record.stanzas.empty());
        // Refusing an oversized stanza is not a parse error; nothing reaches the parser.
        EXPECT_EQ(0, s.record.parseErrors);
    }
}

TEST_F(StreamSplitter, InvalidUtf8ArrivesAsReplacementCharacters)
{
    Splitter s;
    ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
    // The receive step converts the bytes as the platform does: every invalid
    // sequence becomes U+FFFD, which is valid XML text.
    ASSERT_TRUE(s.Feed(WideFromUtf8("<message id='u'><body>a\xff\xfe\xc0\x80z</body></message>")));
    ASSERT_EQ(1u, s.record.stanzas.size());
    // Only the prefix is checked; the '?' is how the first replacement character appears in the
    // narrowed record.
    EXPECT_EQ(0u, s.record.stanzas[0].find("message|u|jabber:client|a?")) << s.record.stanzas[0];
}

TEST_F(StreamSplitter, BrokenUtf16AndDeepNestingEndInOneOutcome)
{
    // 100,000 nested <a> elements inside one message, closed in order, so the stanza is
    // well-formed but very deep.
    std::wstring deep = L"<message id='deep'>";
    for (int i = 0; i < 100000; i++) deep += L"<a>";
    for (int i = 0; i < 100000; i++) deep += L"</a>";
    deep += L"</message>";
    std::wstring lone = L"<message id='lone'><body>a";
    // A lone high surrogate, followed by a second stanza with a U+0001 control character; both are
    // invalid in XML text.
    lone += (wchar_t)0xD800;
    lone += L"b</body></message><message id='nul'><body>\x01</body></message>";
    for (const std::wstring& stanza : {deep, lone}) {
        Splitter s;
        ASSERT_TRUE(s.Feed(WideFromUtf8(HEADER)));
        // The parser may accept or reject either stanza; the checks below hold whichever way it
        // goes.
        bool fed = s.Feed(stanza);
        // Every complete stanza is either delivered or reported, and the
        // feed fails exactly when one was reported.
        EXPECT_GE(s.record.stanzas.size() + s.record.parseErrors, 1u);
        EXPECT_EQ(fed, s.record.parseErrors == 0);
    }
}

} // namespace
