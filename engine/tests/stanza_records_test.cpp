// Reading message and presence stanzas into records on real MSXML documents:
// every field, compressed bodies (capitals, zero and dishonest lengths,
// corrupt payloads), errors, priorities, discussion-group items, GBK texts;
// the one-pass readers checked against the XPath helpers as reference; and
// the DOM helpers themselves.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>

#include "engine/room_table.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/tests/core_test_support.h"
#include "engine/xml_dom.h"
#include "foundation/list.h"
#include "foundation/zip_base64.h"

namespace {

// A stanza as the splitter hands it on (the stream's default namespace added).
IXMLDOMDocument2* Load(const std::string& stanza)
{
    // The splitter's default namespace goes right after the root element's name: find_first_of
    // stops at the first space, slash or '>' past the opening '<'. For example, "<presence/>"
    // gives end = 9, and the text becomes "<presence xmlns=\"jabber:client\"/>". The stanza must
    // therefore begin with '<' and an element name.
    std::string text = stanza;
    size_t end = text.find_first_of(" />", 1);
    text.insert(end, " xmlns=\"jabber:client\"");
    bool loaded = false;
    // The length -1 passes the whole NUL-terminated text. A failed load is recorded against the
    // stanza without stopping the test, so callers check the document for NULL before releasing
    // it.
    IXMLDOMDocument2* document = XmlDomLoad(WideFromUtf8(text).c_str(), -1, &loaded);
    EXPECT_TRUE(loaded) << stanza;
    return document;
}

std::string Str(const char* text)
{
    // NULL becomes "(null)" so that EXPECT_EQ can tell an absent value from an empty one. For
    // example, subtype='' reads as "", while a missing errorCode reads as "(null)".
    return text ? text : "(null)";
}

std::string Take(char* text)
{
    // The helpers return heap texts owned by the caller, so the text is copied first and freed
    // after.
    std::string result = Str(text);
    free(text);
    return result;
}

class StanzaRecords : public ::testing::Test {
protected:
    // MSXML documents are COM objects, so the test thread enters an apartment before each test.
    void SetUp() override { CoInitializeEx(NULL, COINIT_APARTMENTTHREADED); }
};

MessageRecord* ReadMessage(const std::string& stanza)
{
    // The record is read after the document has been released, so the record holds its own copies
    // of every text.
    IXMLDOMDocument2* document = Load(stanza);
    MessageRecord* record = ParseMessageStanza(document);
    if (document) document->Release();
    return record;
}

PresenceRecord* ReadPresence(const std::string& stanza)
{
    IXMLDOMDocument2* document = Load(stanza);
    PresenceRecord* record = ParsePresenceStanza(document);
    if (document) document->Release();
    return record;
}

TEST_F(StanzaRecords, MessageFieldsComeFromTheirPlaces)
{
    // The first body, subject and vtraction attributes win. Each vtraction param is the first of
    // its name across all vtractions: param2 comes from the second vtraction, while that
    // vtraction's param1 "late" is ignored. The error element is skipped because the type is not
    // "error". The body is trimmed, its entities decoded and its UTF-8 text converted to GBK.
    MessageRecord* m = ReadMessage(
        "<message from='a@x/Res' orgfrom='o@x' id='1F' xml:lang='zh-cn' time='2012-02-02 10:21:00' to='b@x' "
        "type='chat' subtype='' mbtype='new' msgid='77' url='http://u/?a=1&amp;b=2'>"
        "<subject>Sub</subject><thread>T1</thread><body>  &lt;\xe4\xbd\xa0\xe5\xa5\xbd&amp;&quot;  </body>"
        "<body>second</body><vtraction type='video' sid='s9' subtype='st'><param1>p1</param1>"
        "<param3>p3</param3></vtraction><vtraction type='other'><param2>p2</param2><param1>late</param1>"
        "</vtraction><error code='1'>not an error message</error></message>");
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("a@x/Res", Str(m->from));
    EXPECT_EQ("o@x", Str(m->orgfrom));
    EXPECT_EQ("1F", Str(m->id));
    EXPECT_EQ("zh-cn", Str(m->lang));
    EXPECT_EQ("2012-02-02 10:21:00", Str(m->time));
    EXPECT_EQ("b@x", Str(m->to));
    EXPECT_EQ("chat", Str(m->type));
    EXPECT_EQ("", Str(m->subtype)); // present but empty
    EXPECT_EQ("new", Str(m->mbtype));
    EXPECT_EQ("77", Str(m->msgid));
    EXPECT_EQ("http://u/?a=1&b=2", Str(m->url));
    EXPECT_EQ("Sub", Str(m->subject));
    EXPECT_EQ("T1", Str(m->thread));
    EXPECT_EQ("<\xc4\xe3\xba\xc3&\"", Str(m->body)); // GBK, trimmed like the platform's node text
    EXPECT_EQ("video", Str(m->actionType));
    EXPECT_EQ("s9", Str(m->actionSid));
    EXPECT_EQ("st", Str(m->actionSubtype));
    EXPECT_EQ("p1", Str(m->actionParam1));
    EXPECT_EQ("p2", Str(m->actionParam2));
    EXPECT_EQ("p3", Str(m->actionParam3));
    EXPECT_EQ("(null)", Str(m->errorCode));
    EXPECT_EQ(0, m->zip);
    EXPECT_GT(m->arrivalTime, 1300000000LL);
    MessageRecordFree(m);
}

TEST_F(StanzaRecords, CompressedBodies)
{
    // A long run of one byte compresses to far fewer bytes. ZipBase64 packs the run and gives it
    // back as base64 text, which becomes the body of each case.
    std::string plain(20000, 'r');
    char* packed = ZipBase64((int)plain.size(), plain.data());
    ASSERT_NE(nullptr, packed);
    std::string zipped = packed;
    free(packed);
    // The cases show these rules. The compress value is matched against "zip" regardless of case,
    // so "gzip" does not count. zip and orglen are recorded only when orglen is above 0. If
    // unpacking fails, or the announced length (100) is smaller than the real 20000, the body
    // keeps its packed text while zip and orglen still show the announcement. The same holds for
    // an announced length of 2000000000. A missing body stays NULL.
    struct Case {
        const char* name;
        std::string stanza;
        std::string body;
        int zip;
        int orglen;
    } cases[] = {
        {"capital ZIP is unpacked", "<message compress='ZIP' orglen='20000'><body>" + zipped + "</body></message>", plain,
         1, 20000},
        {"orglen 0 is not compressed", "<message compress='zip' orglen='0'><body>" + zipped + "</body></message>",
         zipped, 0, 0},
        {"no orglen is not compressed", "<message compress='zip'><body>" + zipped + "</body></message>", zipped, 0, 0},
        {"other compress value", "<message compress='gzip' orglen='20000'><body>" + zipped + "</body></message>",
         zipped, 0, 0},
        {"payload that does not unpack stays packed",
         "<message compress='zip' orglen='50'><body>bm90IHpsaWIgZGF0YQ==</body></message>", "bm90IHpsaWIgZGF0YQ==", 1,
         50},
        {"announced length too small stays packed",
         "<message compress='zip' orglen='100'><body>" + zipped + "</body></message>", zipped, 1, 100},
        {"impossible announced length is not allocated",
         "<message compress='zip' orglen='2000000000'><body>" + zipped + "</body></message>", zipped, 1, 2000000000},
        {"no body", "<message compress='zip' orglen='20000'/>", "(null)", 1, 20000},
    };
    for (const Case& c : cases) {
        MessageRecord* m = ReadMessage(c.stanza);
        ASSERT_NE(nullptr, m) << c.name;
        EXPECT_EQ(c.body, Str(m->body)) << c.name;
        EXPECT_EQ(c.zip, m->zip) << c.name;
        EXPECT_EQ(c.orglen, m->orglen) << c.name;
        MessageRecordFree(m);
    }
}

TEST_F(StanzaRecords, ErrorOnlyForErrorMessagesWithACode)
{
    // An error is read only when type is exactly "error": "Error" yields nothing. The first error
    // element carrying a code attribute is used, skipping earlier ones without it. An empty code
    // attribute gives "", and an empty element gives NULL text.
    struct Case {
        std::string stanza;
        const char* code;
        const char* text;
    } cases[] = {
        {"<message type='error'><error>no code</error><error code='404'>nf</error></message>", "404", "nf"},
        {"<message type='error'><error code=''/></message>", "", "(null)"},
        {"<message type='Error'><error code='404'>nf</error></message>", "(null)", "(null)"},
        {"<message><error code='404'>nf</error></message>", "(null)", "(null)"},
    };
    for (const Case& c : cases) {
        MessageRecord* m = ReadMessage(c.stanza);
        EXPECT_EQ(c.code, Str(m->errorCode)) << c.stanza;
        EXPECT_EQ(c.text, Str(m->errorText)) << c.stanza;
        MessageRecordFree(m);
    }
}

TEST(DelayStamp, BothFormsWithFractionsAndOffsets)
{
    // Stamps become Unix seconds. A zone offset is subtracted: 16:09+08:00 and 03:09-05:00 both
    // give 08:09 UTC. Fractions are dropped, and a stamp without a zone is taken as UTC. The
    // compact jabber:x:delay date form is also accepted. A bad month, a space in place of 'T',
    // trailing text, an empty text or NULL all give 0.
    struct Case {
        const char* stamp;
        long long seconds;
    } cases[] = {
        {"2024-03-05T08:09:10Z", 1709626150LL},
        {"2024-03-05T08:09:10.123456Z", 1709626150LL},
        {"2024-03-05T16:09:10+08:00", 1709626150LL},
        {"2024-03-05T03:09:10-05:00", 1709626150LL},
        {"2024-03-05T08:09:10", 1709626150LL},   // no zone: UTC
        {"20240305T08:09:10", 1709626150LL},     // jabber:x:delay
        {"2000-02-29T00:00:00Z", 951782400LL},
        {"2024-13-05T08:09:10Z", 0},
        {"2024-03-05 08:09:10", 0},
        {"2024-03-05T08:09:10 junk", 0},
        {"yesterday", 0},
        {"", 0},
        {NULL, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seconds, XMPPDelayStampSeconds(c.stamp)) << (c.stamp ? c.stamp : "(null)");
}

TEST_F(StanzaRecords, AStoredMessageCarriesItsSendingTime)
{
    // sentTime comes from the first delay-like child in the urn:xmpp:delay or jabber:x:delay
    // namespace. A child in another namespace, or one without a stamp, leaves sentTime at 0.
    // arrivalTime is set in every case.
    struct Case {
        const char* name;
        std::string stanza;
        long long sent;
    } cases[] = {
        {"urn:xmpp:delay",
         "<message type='chat'><body>x</body><delay xmlns='urn:xmpp:delay' from='vantri.test' "
         "stamp='2024-03-05T08:09:10Z'>Offline Storage</delay></message>",
         1709626150LL},
        {"jabber:x:delay", "<message type='chat'><body>x</body><x xmlns='jabber:x:delay' stamp='20240305T08:09:10'/></message>",
         1709626150LL},
        {"the first stamp counts",
         "<message><delay xmlns='urn:xmpp:delay' stamp='2024-03-05T08:09:10Z'/>"
         "<delay xmlns='urn:xmpp:delay' stamp='2025-01-01T00:00:00Z'/></message>",
         1709626150LL},
        {"another namespace", "<message><delay xmlns='urn:example' stamp='2024-03-05T08:09:10Z'/></message>", 0},
        {"no stamp", "<message><delay xmlns='urn:xmpp:delay'/></message>", 0},
        {"no delay", "<message type='chat'><body>x</body></message>", 0},
    };
    for (const Case& c : cases) {
        MessageRecord* m = ReadMessage(c.stanza);
        ASSERT_NE(nullptr, m) << c.name;
        EXPECT_EQ(c.sent, m->sentTime) << c.name;
        EXPECT_GT(m->arrivalTime, 1300000000LL) << c.name;
        MessageRecordFree(m);
    }
}

TEST_F(StanzaRecords, PresencePriorityFromElementTypeOrShow)
{
    // With no type and no show the priority is 8. A type of "unavailable" or "" gives 0, while
    // "INVISIBLE" keeps 8. A show maps regardless of case: chat 10, away 4, xa 2, dnd 6, and an
    // unknown value 8. An explicit priority element overrides both, even for unavailable, and an
    // empty one gives 0.
    struct Case {
        const char* stanza;
        int priority;
    } cases[] = {
        {"<presence/>", 8},
        {"<presence type='unavailable'/>", 0},
        {"<presence type='INVISIBLE'/>", 8},
        {"<presence type=''/>", 0},
        {"<presence><show>chat</show></presence>", 10},
        {"<presence><show>AWAY</show></presence>", 4},
        {"<presence><show>xa</show></presence>", 2},
        {"<presence><show>dnd</show></presence>", 6},
        {"<presence><show>busy</show></presence>", 8},
        {"<presence type='unavailable'><priority>5</priority></presence>", 5},
        {"<presence><show>dnd</show><priority></priority></presence>", 0},
    };
    for (const Case& c : cases) {
        PresenceRecord* p = ReadPresence(c.stanza);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.priority, p->priority) << c.stanza;
        PresenceRecordFree(p);
    }
}

TEST_F(StanzaRecords, PresenceOfADiscussionGroup)
{
    // roomname is converted to GBK. A login attribute that is present but empty still sets login
    // to 1. Ports are read as numbers. Only the muc#user x element is read: its status code, and
    // its items counted in document order. A missing role stays NULL, and ownerJid is overwritten
    // by each owner, so the last owner remains.
    PresenceRecord* p = ReadPresence(
        "<presence from='room@conference.x' roomname='\xe8\xae\xa8\xe8\xae\xba' login='' clientaddr='1.2.3.4' "
        "clientport='4000' localaddr='10.0.0.2' localport='5000'><status>s</status><show>away</show>"
        "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='a@x' affiliation='owner' role='moderator'/>"
        "<item jid='b@x' affiliation='member'/><status code='201'/><item jid='c@x' affiliation='owner'/>"
        "</x></presence>");
    ASSERT_NE(nullptr, p);
    EXPECT_EQ("room@conference.x", Str(p->from));
    EXPECT_EQ("\xcc\xd6\xc2\xdb", Str(p->roomName)); // GBK
    EXPECT_EQ(1, p->login);
    EXPECT_EQ("1.2.3.4", Str(p->clientAddr));
    EXPECT_EQ(4000, p->clientPort);
    EXPECT_EQ("10.0.0.2", Str(p->localAddr));
    EXPECT_EQ(5000, p->localPort);
    EXPECT_EQ("s", Str(p->status));
    EXPECT_EQ("away", Str(p->show));
    EXPECT_EQ("http://jabber.org/protocol/muc#user", Str(p->mucNamespace));
    EXPECT_EQ(201, p->statusCode);
    EXPECT_EQ(3, p->itemCount);
    EXPECT_EQ("c@x", Str(p->ownerJid)); // the last owner
    std::vector<std::string> items;
    // members is a singly linked list whose values are RoomMemberItem pointers, kept in the items'
    // document order.
    for (ListNode* n = p->members; n; n = n->next) {
        RoomMemberItem* item = (RoomMemberItem*)n->value;
        items.push_back(Str(item->jid) + "/" + Str(item->affiliation) + "/" + Str(item->role));
    }
    EXPECT_EQ((std::vector<std::string>{"a@x/owner/moderator", "b@x/member/(null)", "c@x/owner/(null)"}), items);
    // Clear frees the record's texts and member list and sets the pointers to NULL, but keeps the
    // record itself, which is then released with free.
    PresenceRecordClear(p);
    EXPECT_EQ(nullptr, p->members);
    EXPECT_EQ(nullptr, p->from);
    free(p);

    // An x element in another namespace is ignored entirely: no namespace, items or login.
    p = ReadPresence("<presence><x xmlns='vcard-temp:x:update'><item jid='a@x' affiliation='owner'/></x></presence>");
    EXPECT_EQ(nullptr, p->mucNamespace);
    EXPECT_EQ(nullptr, p->members);
    EXPECT_EQ(0, p->itemCount);
    EXPECT_EQ(0, p->login);
    PresenceRecordFree(p);
}

// The one-pass reader against XPath selections of the same paths.
TEST_F(StanzaRecords, ReaderAgreesWithXPathSelection)
{
    // The stanzas test several cases: repeated elements (the first wins), an error picked by its
    // code attribute, a param found in a later vtraction, a body nested in another element (not a
    // /message/body), and a comment and a processing instruction placed before the real body.
    const char* stanzas[] = {
        "<message from='a' to='b' id='1' type='chat'><body>x</body></message>",
        "<message type='error' from='a'><body/><error code='5'>t</error><subject>s</subject><error code='6'/></message>",
        "<message><vtraction type='t'/><vtraction sid='2'><param2>b</param2></vtraction><thread/></message>",
        "<message url='' time='t' orgfrom='o' xml:lang='en'><subject>one</subject><subject>two</subject>"
        "<x><body>nested is not a body</body></x></message>",
        "<message><!-- c --><?body pi?><body>after comment</body></message>",
    };
    // A pointer to member lets a single loop compare each record field with its XPath reference.
    // attribute NULL means the node text is compared.
    struct Field {
        const wchar_t* path;
        const wchar_t* attribute; // NULL: node text
        char* MessageRecord::*field;
    } fields[] = {
        {L"/message/body", NULL, &MessageRecord::body},
        {L"/message[@type = \"error\"]/error[@code]", L"code", &MessageRecord::errorCode},
        {L"/message[@type = \"error\"]/error[@code]", NULL, &MessageRecord::errorText},
        {L"/message", L"from", &MessageRecord::from},
        {L"/message", L"orgfrom", &MessageRecord::orgfrom},
        {L"/message", L"id", &MessageRecord::id},
        {L"/message", L"xml:lang", &MessageRecord::lang},
        {L"/message", L"time", &MessageRecord::time},
        {L"/message", L"to", &MessageRecord::to},
        {L"/message/subject", NULL, &MessageRecord::subject},
        {L"/message/thread", NULL, &MessageRecord::thread},
        {L"/message/vtraction", L"type", &MessageRecord::actionType},
        {L"/message/vtraction", L"sid", &MessageRecord::actionSid},
        {L"/message/vtraction", L"subtype", &MessageRecord::actionSubtype},
        {L"/message/vtraction/param1", NULL, &MessageRecord::actionParam1},
        {L"/message/vtraction/param2", NULL, &MessageRecord::actionParam2},
        {L"/message/vtraction/param3", NULL, &MessageRecord::actionParam3},
        {L"/message", L"type", &MessageRecord::type},
        {L"/message", L"url", &MessageRecord::url},
    };
    for (const char* stanza : stanzas) {
        IXMLDOMDocument2* document = Load(stanza);
        MessageRecord* m = ParseMessageStanza(document);
        for (const Field& f : fields) {
            // When the XPath helper finds nothing, it returns NULL. The field must then be NULL
            // too, since both sides map to "(null)".
            std::string reference = Take(f.attribute ? XMPPGetNodeAttr(document, f.path, f.attribute)
                                                     : XMPPGetNodeText(document, f.path));
            EXPECT_EQ(reference, Str(m->*f.field)) << stanza << " " << Str(XMPPWideToAnsi(f.path, -1));
        }
        MessageRecordFree(m);
        document->Release();
    }
}

TEST_F(StanzaRecords, DomHelpers)
{
    // The helpers in this test show three rules. An empty attribute gives "" but a missing one
    // gives NULL. An element without text gives NULL, not "". The namespace helper returns the
    // inherited default namespace as well as a declared one.
    IXMLDOMDocument2* document = Load("<iq id='7' type=''><query xmlns='vt:iq:senddata' sendid='s1'><a>x</a><b/></query></iq>");
    EXPECT_EQ("7", Take(XMPPGetNodeAttr(document, L"/iq", L"id")));
    EXPECT_EQ("", Take(XMPPGetNodeAttr(document, L"/iq", L"type")));
    EXPECT_EQ("(null)", Take(XMPPGetNodeAttr(document, L"/iq", L"from")));
    EXPECT_EQ("(null)", Take(XMPPGetNodeAttr(document, L"/none", L"id")));
    EXPECT_EQ("x", Take(XMPPGetNodeText(document, L"/iq/query/a")));
    EXPECT_EQ("(null)", Take(XMPPGetNodeText(document, L"/iq/query/b")));
    EXPECT_EQ("(null)", Take(XMPPGetNodeText(document, L"/iq/query/c")));
    EXPECT_EQ("vt:iq:senddata", Take(XMPPGetNodeNs(document, L"/iq/query")));
    EXPECT_EQ("jabber:client", Take(XMPPGetNodeNs(document, L"/iq")));
    EXPECT_EQ("(null)", Take(XMPPGetNodeNs(document, L"/iq/none")));

    // The node helpers release the references they are given.
    IXMLDOMNode* query = NULL;
    BSTR path = SysAllocString(L"/iq/query");
    ASSERT_EQ(S_OK, document->selectSingleNode(path, &query));
    SysFreeString(path);
    // selectSingleNode hands over one reference, and three AddRefs make four. Each of the three
    // helpers below releases the node it is given, so the last Release must return 0.
    query->AddRef();
    query->AddRef();
    query->AddRef();
    EXPECT_EQ("s1", Take(XMPPGetAttr(query, L"sendid")));
    EXPECT_EQ("x", Take(XMPPNodeText(query)));
    EXPECT_EQ("x", Take(XMPPGetChildText(query, L"a")));
    EXPECT_EQ(0u, query->Release());
    // A NULL node gives a NULL text rather than a failure.
    EXPECT_EQ("(null)", Take(XMPPGetAttr(NULL, L"id")));
    EXPECT_EQ("(null)", Take(XMPPNodeText(NULL)));
    document->Release();
}

TEST_F(StanzaRecords, TextsAreGbkWithQuestionMarksForTheRest)
{
    // Texts are converted to the GBK code page, and characters it lacks become '?'. Length -1
    // means NUL-terminated, and an explicit length cuts the text ("abc", 2 gives "ab"). Length 0
    // gives "" rather than NULL, and a NULL input gives NULL.
    EXPECT_EQ("\xc4\xe3\xba\xc3", Take(XMPPWideToAnsi(L"\x4f60\x597d", -1)));
    EXPECT_EQ("a?b", Take(XMPPWideToAnsi(L"a\x0e01" L"b", -1))); // Thai has no GBK form
    EXPECT_EQ("", Take(XMPPWideToAnsi(L"", 0)));
    EXPECT_EQ("ab", Take(XMPPWideToAnsi(L"abc", 2)));
    EXPECT_EQ(nullptr, XMPPWideToAnsi(NULL, 3));
}

// A body GBK cannot hold whole keeps the rest in its RTF-escaped and UTF-8
// forms; a body GBK holds has neither, and its GBK text is as always.
TEST_F(StanzaRecords, ABodyBeyondGbkKeepsItsCharactersBeside)
{
    const struct {
        const char* body;    // the stanza's body (UTF-8 XML)
        const char* gbk;     // record->body
        const char* rtf;     // record->bodyRtf, NULL for none
        const char* utf8;    // record->bodyUtf8, NULL for none
    } cases[] = {
        // "€ ½ 𠀀": the euro sign is GBK's 0x80; ½ and U+20000 (D840 DC00) are not.
        {"\xe2\x82\xac \xc2\xbd \xf0\xa0\x80\x80", "\x80 ? ??", "\\'80\\'20\\u189?\\'20\\u-10176?\\u-9216?",
         "\xe2\x82\xac \xc2\xbd \xf0\xa0\x80\x80"},
        {"hello there", "hello there", nullptr, nullptr},
        // "你好,世界" is all GBK.
        {"\xe4\xbd\xa0\xe5\xa5\xbd,\xe4\xb8\x96\xe7\x95\x8c", "\xc4\xe3\xba\xc3,\xca\xc0\xbd\xe7", nullptr, nullptr},
        {"{}\\ &lt;b&gt;", "{}\\ <b>", nullptr, nullptr},
        // RTF's own characters escaped like every other byte, beside ½ and "你".
        {"{}\\ \xc2\xbd&amp;\xe4\xbd\xa0", "{}\\ ?&\xc4\xe3", "\\'7b\\'7d\\'5c\\'20\\u189?\\'26\\'c4\\'e3",
         "{}\\ \xc2\xbd&\xe4\xbd\xa0"},
        // Thai (U+0E01) and an emoji (U+1F600: D83D DE00).
        {"\xe0\xb8\x81\xf0\x9f\x98\x80", "???", "\\u3585?\\u-10179?\\u-8704?", "\xe0\xb8\x81\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        MessageRecord* record = ReadMessage(std::string("<message from='b@x/r' type='chat'><body>") + c.body +
                                            "</body></message>");
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(Str(c.gbk), Str(record->body));
        // Str maps the nullptr expectations to "(null)", so a body that fits GBK must leave both
        // extra forms NULL.
        EXPECT_EQ(Str(c.rtf), Str(record->bodyRtf));
        EXPECT_EQ(Str(c.utf8), Str(record->bodyUtf8));
        MessageRecordFree(record);
    }
}

TEST_F(StanzaRecords, FreeFunctionsAcceptNull)
{
    // Each free or clear function must do nothing when given NULL.
    MessageRecordFree(NULL);
    MessageRecordClear(NULL);
    PresenceRecordFree(NULL);
    PresenceRecordClear(NULL);
    SendDataRecordFree(NULL);
    // The free function releases the texts a record owns, so heap copies are stored in it.
    SendDataRecord* s = SendDataRecordNew();
    ASSERT_NE(nullptr, s);
    s->from = _strdup("a");
    s->sendId = _strdup("b");
    SendDataRecordFree(s);
    // A document that is not the expected stanza gives an empty record.
    IXMLDOMDocument2* document = Load("<iq id='1'><body>b</body></iq>");
    // A root that is not a message still yields a record, with every text field left NULL.
    // Likewise, a NULL document yields a presence record that holds only the default priority of
    // 8.
    MessageRecord* m = ParseMessageStanza(document);
    EXPECT_EQ(nullptr, m->body);
    EXPECT_EQ(nullptr, m->id);
    MessageRecordFree(m);
    PresenceRecord* p = ParsePresenceStanza(NULL);
    EXPECT_EQ(8, p->priority);
    PresenceRecordFree(p);
    document->Release();
}

} // namespace
