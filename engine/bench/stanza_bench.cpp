// Stanza benchmarks of engine_bench: the inbound road (raw stream bytes in
// random-sized reads -> UTF-16 -> splitter -> MSXML document -> MessageRecord)
// beside bare loadXML of the same stanzas into documents made the same way,
// a flood of elements nobody reads beside the splitter's bare scan of it,
// and the filling of the contact and department store from a directory of
// 50,000 users in 2,000 departments (plain and compressed answers). Prints one
// figure a line as "name: value unit". Not a test. RunStanzaBench is called
// by bench_main.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <windows.h>

#include "engine/account.h"
#include "engine/bench/bench.h"
#include "engine/client_context.h"
#include "engine/iq_request_table.h"
#include "engine/jid.h"
#include "engine/roster_store.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/stream_splitter.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_router.h"
#include "foundation/precise_clock.h"
#include "foundation/strings.h"
#include "foundation/threads.h"
#include "foundation/zip_base64.h"
#include "tests/support/median.h"

namespace {

const int CHAT_STANZAS = 100000;
const int USERS = 50000;
const int DEPARTMENTS = 2000;

std::wstring Wide(const char* utf8, int length)
{
    int count = MultiByteToWideChar(CP_UTF8, 0, utf8, length, NULL, 0);
    std::wstring wide(count, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, length, &wide[0], count);
    return wide;
}

const char STREAM_HEADER[] = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                             "xmlns:stream='http://etherx.jabber.org/streams' id='bench' from='example.com' version='1.0'>";

// Builds stanza i: its id holds i in eight hex digits, its sender cycles through 97 names and its
// body repeats i. For example, i = 200 gives id 4F2A000000C8 and sender alice6. snprintf truncates
// rather than overflows should the text ever pass 512 bytes.
std::string ChatStanza(int i)
{
    char text[512];
    snprintf(text, sizeof(text),
             "<message type=\"chat\" id=\"4F2A%08X\" to=\"bob@example.com\" from=\"alice%d@example.com/VantriClient\">"
             "<body>Hello Bob, message %d of the benchmark \xe4\xbd\xa0\xe5\xa5\xbd &lt;b&gt;</body></message>",
             i, i % 97, i);
    return text;
}

// The text the splitter hands to MSXML for a chat stanza.
std::wstring DispatchedText(const std::string& stanza)
{
    // Offset 8 is just past "<message", so the two namespace declarations become the first
    // attributes of the start tag.
    std::string text = stanza;
    text.insert(8, " xmlns=\"jabber:client\" xmlns:stream=\"http://etherx.jabber.org/streams\"");
    return Wide(text.data(), (int)text.size());
}

// Counts the parsed messages that have a body. It is reset at the start of each timed road round,
// so after MedianOf it holds the last round's count.
int s_records = 0;

// Takes every stanza without reading it, so the detail figure times only the splitter and the
// document load.
bool IgnoreStanza(void*, const wchar_t*, IXMLDOMDocument2*)
{
    return true;
}

// Parses each dispatched document into a MessageRecord and counts those with a body, so the record
// figure shows that the road did the whole job.
bool ReadMessage(void*, const wchar_t*, IXMLDOMDocument2* document)
{
    MessageRecord* record = ParseMessageStanza(document);
    if (record && record->body) s_records++;
    MessageRecordFree(record);
    return true;
}

// The median of three runs of work, in milliseconds.
template <typename Work> double MedianOf(Work work)
{
    // Three rounds; taking their median damps a single slow round.
    std::vector<double> runs;
    for (int round = 0; round < 3; round++) {
        double start = SysPreciseMs();
        work();
        runs.push_back(SysPreciseMs() - start);
    }
    return Median(runs);
}

// Feeds the stream in the given reads, converting each as the receive step does.
void FeedStream(const std::string& stream, const std::vector<size_t>& cuts, XMPPStanzaHandler handler)
{
    // A fresh splitter on each call, so every round starts at the stream header with no state left
    // from the previous one.
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, NULL);
    XMPPStreamSetHandlers(splitter, NULL, handler, NULL);
    // 8192 units are enough for one read. A read spans at most 4096 bytes plus the continuation
    // bytes that finish a sequence, and UTF-8 never yields more UTF-16 units than bytes.
    std::vector<wchar_t> wide(8192);
    size_t at = 0;
    for (size_t cut : cuts) {
        // Converts exactly the bytes between the previous cut and this one; because cuts never
        // fall inside a sequence, each read holds whole characters.
        int count = MultiByteToWideChar(CP_UTF8, 0, stream.data() + at, (int)(cut - at), wide.data(), (int)wide.size());
        XMPPStreamFeed(splitter, wide.data(), count);
        at = cut;
    }
    XMPPStreamSplitterFree(splitter);
}

void InboundFigures()
{
    std::string stream = STREAM_HEADER;
    std::vector<std::wstring> dispatched;
    dispatched.reserve(CHAT_STANZAS);
    for (int i = 0; i < CHAT_STANZAS; i++) {
        std::string stanza = ChatStanza(i);
        stream += stanza;
        dispatched.push_back(DispatchedText(stanza));
    }
    // Random-sized reads as the transport hands them on, never cutting a
    // UTF-8 sequence.
    std::vector<size_t> cuts;
    // A fixed seed gives the same cuts on every run, so figures compare between runs.
    srand(7);
    for (size_t at = 0; at < stream.size();) {
        // Each read is 1 to 4096 bytes, and the last one is clipped at the stream's end.
        size_t next = at + 1 + (size_t)(rand() % 4096);
        if (next > stream.size()) next = stream.size();
        while (next < stream.size() && ((unsigned char)stream[next] & 0xC0) == 0x80) next++;
        cuts.push_back(next);
        at = next;
    }
    // Making and releasing one document before any timing keeps that one-time cost out of the
    // first round.
    XmlDomCreate()->Release(); // the thread's factory, made once

    // Times the full road: conversion, splitting, document load and message parsing over the same
    // reads.
    double roadMs = MedianOf([&] {
        s_records = 0;
        FeedStream(stream, cuts, ReadMessage);
    });
    // Loads the same texts the splitter would dispatch, with no splitting or record parsing; the
    // loaded flag is not examined.
    double bareMs = MedianOf([&] {
        for (const std::wstring& text : dispatched) {
            bool loaded = false;
            IXMLDOMDocument2* document = XmlDomLoad(text.data(), (int)text.size(), &loaded);
            if (document) document->Release();
        }
    });
    // Bare parse with the least reading: one selection of the body.
    double bareParseMs = MedianOf([&] {
        for (const std::wstring& text : dispatched) {
            bool loaded = false;
            IXMLDOMDocument2* document = XmlDomLoad(text.data(), (int)text.size(), &loaded);
            // The selected text is freed at once, so only the cost of the selection adds to the
            // load.
            free(XMPPGetNodeText(document, L"/message/body"));
            if (document) document->Release();
        }
    });
    // Documents made with CoCreateInstance each time instead of the cached factory.
    const int coCount = 20000;
    // Runs over coCount texts instead of all of them, and its rate divides by coCount so that it
    // compares with the others.
    double coMs = MedianOf([&] {
        for (int i = 0; i < coCount; i++) {
            IXMLDOMDocument2* document = NULL;
            if (FAILED(CoCreateInstance(CLSID_DOMDocument, NULL, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                        (void**)&document)))
                break;
            // loadXML takes a BSTR, so each text is copied into one and freed after the load.
            BSTR text = SysAllocStringLen(dispatched[i].data(), (UINT)dispatched[i].size());
            VARIANT_BOOL ok;
            document->loadXML(text, &ok);
            SysFreeString(text);
            document->Release();
        }
    });

    BenchFigure("inbound_chat_records", s_records, "records", 1);
    // Each rate is the stanza count over the median seconds. For example, 100000 stanzas in 2000
    // ms gives 50000 stanzas/s.
    BenchFigure("inbound_road_chat_stanzas_per_s", CHAT_STANZAS / (roadMs / 1000.0), "stanzas/s", 1);
    BenchFigure("bare_loadxml_chat_stanzas_per_s", CHAT_STANZAS / (bareMs / 1000.0), "stanzas/s", 1);
    BenchFigure("bare_loadxml_select_body_chat_stanzas_per_s", CHAT_STANZAS / (bareParseMs / 1000.0), "stanzas/s", 1);
    // The road's extra time over the bare load, as a percentage. For example, roadMs 3000 against
    // bareMs 2000 gives (1.5 - 1) * 100 = 50%.
    BenchFigure("inbound_road_over_bare_loadxml", (roadMs / bareMs - 1.0) * 100.0, "%", 1);
    BenchFigure("inbound_road_over_bare_loadxml_select_body", (roadMs / bareParseMs - 1.0) * 100.0, "%", 1);
    BenchFigure("cocreateinstance_loadxml_chat_stanzas_per_s", coCount / (coMs / 1000.0), "stanzas/s", 1);

    // These figures are printed only when the environment variable is set.
    if (getenv("VANTRI_BENCH_DETAIL")) {
        double splitMs = MedianOf([&] { FeedStream(stream, cuts, IgnoreStanza); });
        BenchFigure("detail_splitter_and_load_per_s", CHAT_STANZAS / (splitMs / 1000.0), "stanzas/s", 1);
        bool loaded = false;
        // One document is loaded once and parsed CHAT_STANZAS times, so the figure is the cost of
        // one parse: milliseconds * 1000000 / count gives nanoseconds.
        IXMLDOMDocument2* document = XmlDomLoad(dispatched[1].data(), (int)dispatched[1].size(), &loaded);
        double parseMs = MedianOf([&] {
            for (int i = 0; i < CHAT_STANZAS; i++) MessageRecordFree(ParseMessageStanza(document));
        });
        BenchFigure("detail_parse_message", parseMs * 1000000.0 / CHAT_STANZAS, "ns", 1);
        document->Release();
    }
}

// Writes USERS items whose jid is prefix plus the index. The plain ("p") and compressed ("z")
// answers therefore add different contacts to the same store.
std::string DirectoryItems(const char* prefix)
{
    std::string items;
    char item[256];
    for (int u = 0; u < USERS; u++) {
        snprintf(item, sizeof(item), "<item jid=\"%s%d@example.com\" name=\"\xe7\x94\xa8\xe6\x88\xb7%d\" subscription=\"none\"/>",
                 prefix, u, u);
        items += item;
    }
    return items;
}

// Fills MainRosterStore from an all-users answer as the result handler does:
// the stanza document (or its unpacked payload), every item with a jid, one
// new contact each, added to the all-users list and table.
int FillFromAnswer(const std::wstring& answer)
{
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(answer.data(), (int)answer.size(), &loaded);
    // A zip answer carries its items as packed text inside the query, with orglen giving the
    // unpacked size. They are unpacked and wrapped again in <iq><query> so that the same selection
    // below finds them.
    char* compress = XMPPGetNodeAttr(document, L"/iq/query", L"compress");
    if (compress && StrICompare(compress, "zip") == 0) {
        char* orglen = XMPPGetNodeAttr(document, L"/iq/query", L"orglen");
        char* packed = XMPPGetNodeText(document, L"/iq/query");
        // Without orglen the size passed is 0. Without packed text the payload is NULL and the
        // wrapped query is empty, so no items are added.
        char* payload = packed ? UnzipBase64((int)strlen(packed), packed, orglen ? atoi(orglen) : 0) : NULL;
        std::string wrapped = std::string("<iq><query>") + (payload ? payload : "") + "</query></iq>";
        free(orglen);
        free(packed);
        free(payload);
        document->Release();
        std::wstring text = Wide(wrapped.data(), (int)wrapped.size());
        // The packed answer's document was released above; from here on, document names the
        // unpacked one.
        document = XmlDomLoad(text.data(), (int)text.size(), &loaded);
    }
    free(compress);
    int added = 0;
    IXMLDOMNodeList* items = NULL;
    // Only items that carry a jid attribute are selected.
    BSTR path = SysAllocString(L"/iq/query/item[@jid]");
    document->selectNodes(path, &items);
    SysFreeString(path);
    IXMLDOMNode* item = NULL;
    while (items && items->nextNode(&item) == S_OK && item) {
        RosterContact* contact = RosterNewContact();
        item->AddRef();
        contact->jid = XMPPGetAttr(item, L"jid");
        item->AddRef();
        contact->name = XMPPGetAttr(item, L"name");
        item->AddRef();
        char* subscription = XMPPGetAttr(item, L"subscription");
        free(subscription);
        contact->storePath = StrPrintf("/%s", contact->jid);
        item->Release();
        // Only additions that RosterAddUser answers with 0 are counted, so the figure shows how
        // many of the USERS contacts the store took.
        if (RosterAddUser(contact) == 0) added++;
        // Cleared so that the loop's check sees whether nextNode supplied a new node.
        item = NULL;
    }
    if (items) items->Release();
    document->Release();
    return added;
}

void DirectoryFigures()
{
    // Starts an empty store. Both fills below add into it, and the lookups later search the plain
    // answer's contacts.
    RosterStoreInit(&MainRosterStore);

    std::string groups = "<iq type=\"result\" id=\"g1\"><query xmlns=\"vt:iq:group\">";
    char group[128];
    for (int d = 0; d < DEPARTMENTS; d++) {
        // Department d lies under division d % 40, which gives 40 divisions of 50 departments
        // each.
        snprintf(group, sizeof(group), "<group>/\xe6\x80\xbb\xe9\x83\xa8/Div%d/Dep%d</group>", d % 40, d);
        groups += group;
    }
    groups += "</query></iq>";
    std::wstring groupAnswer = Wide(groups.data(), (int)groups.size());
    // The clock covers loading the answer and adding every path, not building its text.
    double start = SysPreciseMs();
    bool loaded = false;
    IXMLDOMDocument2* document = XmlDomLoad(groupAnswer.data(), (int)groupAnswer.size(), &loaded);
    IXMLDOMNodeList* nodes = NULL;
    BSTR path = SysAllocString(L"/iq/query/group");
    document->selectNodes(path, &nodes);
    SysFreeString(path);
    IXMLDOMNode* node = NULL;
    while (nodes && nodes->nextNode(&node) == S_OK && node) {
        char* text = XMPPNodeText(node);
        RosterAddGroupPath(text, &MainRosterStore);
        free(text);
        node = NULL;
    }
    if (nodes) nodes->Release();
    document->Release();
    BenchFigure("directory_group_tree_2000_departments", SysPreciseMs() - start, "ms", 1);

    std::string plain = "<iq type=\"result\" id=\"u1\"><query xmlns=\"vt:iq:allusers\">" + DirectoryItems("p") + "</query></iq>";
    std::wstring plainAnswer = Wide(plain.data(), (int)plain.size());
    start = SysPreciseMs();
    int added = FillFromAnswer(plainAnswer);
    BenchFigure("directory_fill_50000_users_plain", SysPreciseMs() - start, "ms", 1);
    BenchFigure("directory_users_added_plain", added, "users", 1);

    std::string items = DirectoryItems("z");
    // Only the items are packed; orglen carries their unpacked byte count for the unpacking side.
    char* packed = ZipBase64((int)items.size(), items.data());
    std::string zipped = "<iq type=\"result\" id=\"u2\"><query xmlns=\"vt:iq:allusers\" compress=\"zip\" orglen=\"" +
                         std::to_string(items.size()) + "\">" + (packed ? packed : "") + "</query></iq>";
    free(packed);
    std::wstring zippedAnswer = Wide(zipped.data(), (int)zipped.size());
    start = SysPreciseMs();
    added = FillFromAnswer(zippedAnswer);
    BenchFigure("directory_fill_50000_users_compressed", SysPreciseMs() - start, "ms", 1);
    BenchFigure("directory_users_added_compressed", added, "users", 1);

    start = SysPreciseMs();
    int found = 0;
    for (int u = 0; u < USERS; u++) {
        char jid[64];
        // Looks up the plain answer's contacts by full jid, resource included. The rate divides by
        // the lookups that found a contact.
        snprintf(jid, sizeof(jid), "p%d@example.com/VantriClient", u);
        if (RosterFindByJid(jid)) found++;
    }
    double lookupMs = SysPreciseMs() - start;
    BenchFigure("roster_find_by_jid_per_s", found / (lookupMs / 1000.0), "lookups/s", 1);

    // Uncontended lock and release pairs; the figure is nanoseconds per pair.
    HANDLE mutex = SysCreateMutex();
    const int locks = 100000;
    start = SysPreciseMs();
    for (int i = 0; i < locks; i++) {
        SysLockMutex(-1, mutex);
        ReleaseMutex(mutex);
    }
    BenchFigure("mutex_lock_release_pair", (SysPreciseMs() - start) * 1000000.0 / locks, "ns", 1);
    CloseHandle(mutex);
}

} // namespace

// The client's state as after a login's stream header: an account with a
// jid, so that a header asks for the authentication fields.
void LoggedInContext()
{
    // The context is created only when absent, so repeated calls keep the same one.
    if (g_clientContext == NULL) g_clientContext = new ClientContext();
    Account* account = g_clientContext->account;
    // The jid is set only once; later calls leave an existing jid as it is.
    if (account->jidParts == NULL) {
        account->jid = StrDup("alice@example.com");
        account->jidParts = JidParse(account->jid);
    }
    XMPPInitRequests();
}

// Refuses every element, so the bare scan hands none on.
bool TakesNothing(void*, const wchar_t*)
{
    return false;
}

// Feeds text in reads of 4096 characters.
void FeedInReads(XMPPStreamSplitter* splitter, const std::wstring& text)
{
    // Feeds reads of 4096 wide characters, with the remainder last. For example, 10000 characters
    // give 4096, 4096 and 1808.
    for (size_t at = 0; at < text.size(); at += 4096)
        XMPPStreamFeed(splitter, text.data() + at, (int)(text.size() - at < 4096 ? text.size() - at : 4096));
}

// A stream of elements nobody reads, whose names contain the words of the
// answers that start a new stream, through the road the connection wires
// (headers ask for authentication, the router's filter, the router), beside
// the splitter's bare scan of the same text (it takes no element).
void StrayElementFigures()
{
    const int STRAY = 50000;
    static const char* const elements[] = {"<success/>", "<proceed/>", "<compressed/>", "<xsuccessx/>",
                                           "<successor/>"};
    std::string stream = STREAM_HEADER;
    // The five elements take turns, 10000 of each over STRAY.
    for (int i = 0; i < STRAY; i++) stream += elements[i % 5];
    std::wstring wide = Wide(stream.data(), (int)stream.size());
    LoggedInContext();
    // Records the pending count before the three road rounds. The increase after them is the
    // requests all three rounds made.
    int requests = IqRequestPendingCount();
    double roadMs = MedianOf([&] {
        // Each round wires a splitter to the client's connection with the header handler, the
        // router and the router's filter, as a live connection is set up.
        XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(&g_clientContext->xmpp.connection, NULL);
        XMPPStreamSetHandlers(
            splitter, [](void*, const wchar_t* header) { XMPPOnStreamHeader(header); },
            [](void*, const wchar_t* name, IXMLDOMDocument2* document) { return XMPPRouteStanza(name, document); },
            NULL);
        XMPPStreamSetFilter(splitter, [](void*, const wchar_t* name) { return XMPPRouterTakes(name); });
        FeedInReads(splitter, wide);
        XMPPStreamSplitterFree(splitter);
    });
    requests = IqRequestPendingCount() - requests;
    // The same text through a splitter with no handlers and a filter that takes nothing, which
    // gives the bare scan cost.
    double scanMs = MedianOf([&] {
        XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, NULL);
        XMPPStreamSetFilter(splitter, TakesNothing);
        FeedInReads(splitter, wide);
        XMPPStreamSplitterFree(splitter);
    });
    BenchFigure("stray_elements_50000_ms", roadMs, "ms", 1);
    BenchFigure("bare_splitter_scan_same_text_ms", scanMs, "ms", 1);
    BenchFigure("stray_elements_over_bare_scan", (roadMs / scanMs - 1.0) * 100.0, "%", 1);
    // Divided by 3.0 because MedianOf ran the road three times against a single count.
    BenchFigure("stray_elements_authentication_requests_per_stream", requests / 3.0, "requests", 1);
}

void RunStanzaBench(void)
{
    // COM is initialized on this thread before any figure creates MSXML documents. The
    // stray-element figures run first, and they set up the logged-in context.
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    StrayElementFigures();
    InboundFigures();
    DirectoryFigures();
}
