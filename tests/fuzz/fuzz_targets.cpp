// The fuzzing targets (see fuzz_targets.h): every parser of what a server,
// a peer or a file on disk hands the client, through the entry the client
// itself calls.
#include "tests/fuzz/fuzz_targets.h"

#include <winsock2.h>
#include <windows.h>
#include <shlobj.h>

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <sstream>
#include <string>

#include "docformat/registry.h"
#include "docformat/rtf_to_text.h"
#include "engine/account.h"
#include "engine/avatar.h"
#include "engine/client_context.h"
#include "engine/dispatch_queues.h"
#include "engine/iq_answer.h"
#include "engine/iq_dispatcher.h"
#include "engine/roster_store.h"
#include "engine/stanza_records.h"
#include "engine/stream_splitter.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/user_settings.h"
#include "engine/webmail.h"
#include "engine/window_messages.h"
#include "engine/xml_dom.h"
#include "engine/xmpp_router.h"
#include "foundation/client_config.h"
#include "foundation/strings.h"
#include "foundation/zip_base64.h"
#include "tests/fuzz/webmail_loopback.h"

namespace {

// The stream opening that every stream seed but the last starts with, so the stanzas after it are
// parsed inside an open stream; that last seed writes its own opening without a version attribute.
const char HEADER[] = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                      "xmlns:stream='http://etherx.jabber.org/streams' id='5f1d' from='example.com' version='1.0'>";

// Converts in two passes: the first call, with no buffer, only counts UTF-16 units, and the second
// fills a string of exactly that size. For example, "ab" counts 2 units. If the conversion fails,
// the count is 0 and the result is empty.
std::wstring Wide(const std::string& utf8)
{
    // As the transport converts: invalid sequences become U+FFFD.
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), NULL, 0);
    std::wstring wide((size_t)length, L'\0');
    // With a count of zero, the second call would measure again instead of writing, so it is
    // skipped.
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &wide[0], length);
    return wide;
}

// Produces the body form the client receives for compress='zip'. ZipBase64 returns a malloc'd
// buffer, which is freed here; a NULL result becomes an empty string, which IqRun takes as a
// signal to send the input plain.
std::string Packed(const std::string& text)
{
    char* packed = ZipBase64((int)text.size(), text.data());
    std::string result = packed ? packed : "";
    free(packed);
    return result;
}

// The engine as at start-up for the own account TEST_OWN_JID, COM on this thread.
bool EngineSetUp()
{
    // COM must be up on this thread for the IXMLDOMDocument2 readers. Its result is not checked,
    // so only the test context decides whether set-up succeeds.
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    return StanzaTestContext() != NULL;
}

// ---- the stream: splitter, routing, readers, dispatch to the main window ----

HiddenMainWindow* s_mainWindow = NULL;

// The dispatch queues and a main window handle must exist before any stanza is routed, because the
// dispatchers post their records to that window. uiReady is set as it would be in a client whose
// window is up.
bool StreamSetUp()
{
    if (!EngineSetUp() || InitDispatchQueues() != 0)
        return false;
    s_mainWindow = new HiddenMainWindow();
    g_clientContext->uiReady = true;
    return s_mainWindow->handle() != NULL;
}

// Frees what the dispatchers posted to the main window so far.
void DrainMainWindow()
{
    // Each posted record hands ownership of a heap record in lParam, so the known kinds are freed
    // with their own free function instead of being dispatched. A NULL window filter takes every
    // message of this thread, so records do not pile up across runs.
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        switch (msg.message) {
        case WM_IM_MESSAGE:
        case WM_IM_HEADLINE:
            MessageRecordFree((MessageRecord*)msg.lParam);
            break;
        case WM_IM_PRESENCE:
            PresenceRecordFree((PresenceRecord*)msg.lParam);
            break;
        case WM_IM_SENDDATA:
            SendDataRecordFree((SendDataRecord*)msg.lParam);
            break;
        default:
            DispatchMessageW(&msg);
        }
    }
}

// The four callbacks adapt the splitter's handler signatures to the router. The context pointer is
// ignored, since the splitter is created with NULL.
void OnHeader(void*, const wchar_t* text)
{
    XMPPOnStreamHeader(text);
}

bool OnStanza(void*, const wchar_t* name, IXMLDOMDocument2* document)
{
    return XMPPRouteStanza(name, document);
}

void OnParseError(void*, IXMLDOMDocument2* document, const wchar_t* text)
{
    XMPPReportParseError(document, text);
}

// The filter tells the splitter which element names the router accepts.
bool Takes(void*, const wchar_t* name)
{
    return XMPPRouterTakes(name);
}

// The input is turned into UTF-16 as the transport would do it, then fed to a fresh splitter and
// routed.
void StreamRun(const std::string& input, FuzzRandom& side)
{
    std::wstring text = Wide(input);
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, NULL);
    if (splitter == NULL)
        return;
    XMPPStreamSetHandlers(splitter, OnHeader, OnStanza, OnParseError);
    XMPPStreamSetFilter(splitter, Takes);
    // As it comes off the network: in one read, or in reads of any size.
    size_t piece = side.OneIn(3) ? text.size() : 1 + (size_t)side.Below(side.OneIn(2) ? 16 : 4096);
    for (size_t at = 0; at < text.size(); at += piece) {
        // The last piece takes only what is left. For example, with 10 units and pieces of 4, the
        // reads are 4, 4 and 2.
        size_t count = text.size() - at < piece ? text.size() - at : piece;
        // Once the splitter refuses a read, the rest of the input is dropped, as after a broken
        // stream.
        if (!XMPPStreamFeed(splitter, text.data() + at, (int)count))
            break;
    }
    XMPPStreamSplitterFree(splitter);
    // Draining after each run frees everything the router posted while this input was fed.
    DrainMainWindow();
}

FuzzCorpus StreamCorpus()
{
    // The seeds cover chat, zip-packed, groupchat, headline, error and vtraction messages,
    // presence in and out of a room, senddata and message_status sets, ping and a vCard photo.
    // They also include a roster result followed by SASL success and a second stream opening, and
    // a stream containing a comment and a processing instruction.
    std::string h = HEADER;
    std::string body = "\xe4\xbd\xa0\xe5\xa5\xbd, a packed chat body that repeats, repeats, repeats.";
    FuzzCorpus c;
    c.seeds = {
        h + "<message from='bob@example.com/pc' to='alice@example.com' type='chat' id='m1' time='20121212 10:00:00'>"
            "<body>hello &lt;b&gt; \xe4\xbd\xa0</body><subject>s</subject><thread>t</thread></message>",
        h + "<message from='bob@example.com' type='chat' id='m2' compress='zip' orglen='" +
            std::to_string(body.size()) + "'><body>" + Packed(body) + "</body></message>",
        h + "<message from='room@conference.example.com/bob' type='groupchat' id='m3'><body><![CDATA[<a> ]]></body>"
            "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='bob@example.com' affiliation='owner' "
            "role='moderator'/></x></message><message from='news@example.com' type='Headline' subtype='bulletin' "
            "msgid='7' url='http://x/?a=1&amp;b=2'><body>n</body></message>",
        h + "<message from='bob@example.com' type='error' id='m4'><body>b</body><error code='503'>gone</error>"
            "</message><message from='bob@example.com' type='vtraction'><vtraction><param1>1</param1>"
            "<param2>2</param2><param3>3</param3></vtraction></message>",
        h + "<presence from='bob@example.com/pc' type='unavailable'><show>away</show><status>\xe5\xa5\xbd</status>"
            "<priority>8</priority></presence><presence from='room@conference.example.com/carol'>"
            "<x xmlns='http://jabber.org/protocol/muc#user'><item jid='carol@example.com' affiliation='member' "
            "role='participant'/></x><status>s</status></presence>",
        h + "<iq type='set' id='s1' from='bob@example.com/pc'><query xmlns='vt:iq:senddata' sendid='T9' "
            "filename='\xe6\x8a\xa5.txt' filesize='12' result='start' clientaddr='127.0.0.1' clientport='9'/></iq>"
            "<iq type='set' id='s2'><query xmlns='vt:iq:message_status' sendid='m1' from='bob@example.com'/></iq>",
        h + "<iq type='get' id='p1' from='example.com'><ping xmlns='urn:xmpp:ping'/></iq>"
            "<iq type='set' id='v1' from='bob@example.com'><vCard xmlns='vcard-temp'><PHOTO><TYPE>image/png</TYPE>"
            "<BINVAL>iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="
            "</BINVAL></PHOTO></vCard></iq>",
        h + "<iq type='result' id='r1'><query xmlns='jabber:iq:roster'><item jid='x@y' name='X' subscription='both'>"
            "<group>Dept/Sub</group></item></query></iq><success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>" + h +
            "<presence/>",
        "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' id='x'>"
        "<message id='c'><!-- note --><?pi x?><body>x</body></message></stream:stream>",
    };
    // The tokens are fragments of this protocol: stanza and stream tags, packing attributes and
    // negotiation replies.
    c.tokens = {"<message>", "</message>", "<presence/>", "<iq type='result' id='r1'>", "</iq>", "<body>", "</body>",
                "compress='zip'", "orglen='", "type='chat'", "from='a@b/c'", "<stream:stream>", "</stream:stream>",
                "<?xml version='1.0'?>", "xmlns:stream='http://etherx.jabber.org/streams'", "<x xmlns='", "<a>",
                "</a>", "<a/>", "<proceed/>", "<success/>", "<compressed/>"};
    c.maxSize = 64 * 1024;
    return c;
}

// ---- the RTF and HTML readers ----

bool NoSetUp()
{
    // The RTF and HTML readers need no engine state.
    return true;
}

void RtfRun(const std::string& input, FuzzRandom&)
{
    // The reader gets a C string, so it sees the input only up to its first zero byte. The
    // malloc'd result is freed at once.
    free(ConvertRtfToText(input.c_str()));
}

FuzzCorpus RtfCorpus()
{
    FuzzCorpus c;
    c.seeds = {
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fmodern\\fprq6\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}{\\colortbl ;\\red0\\green128"
        "\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18 hello \\'c4\\'e3\\cf0\\f1\\par}",
        "{\\rtf1 {\\b bold}{\\i it}{\\ul u\\ulnone} \\u20320?\\uc2\\u22909\\'c4\\'e3 \\ldblquote q\\rdblquote\\par}",
        "{\\rtf1 \\trowd\\cellx2000\\cellx4000 \\intbl a\\cell b\\cell\\row\\pard c\\cols2 x\\sbkcol y\\sbknone }",
        "{\\rtf1{\\*\\generator Riched20;}{\\pict\\wmetafile8 0a1b{2c}3d}{\\stylesheet{s}}text\\plain\\qc c\\qr r}",
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\green99;}\\cf2 x\\cf0 y\\cf1 z\\cf-1\\cf9}",
    };
    c.tokens = {"{", "}", "\\", "{\\colortbl;}", "\\colortbl", ";", "\\red255", "\\cf1", "\\'", "\\'c4", "\\u",
                "\\uc", "\\par ", "\\b", "\\b0", "{\\*", "\\fonttbl", "\\intbl", "\\cell", "\\row", "\\trowd",
                "\\pard", "\\plain", "\\cols", "\\sbknone", "\\bin", "\\u-1?", "\\uc-5"};
    c.maxSize = 64 * 1024;
    return c;
}

void HtmlRun(const std::string& input, FuzzRandom& side)
{
    using namespace DoxEngine;
    // The HTML reader is tried against each of the three writers, chosen per run.
    static const int writers[] = {DOX_FORMAT_TEXT, DOX_FORMAT_RTF, DOX_FORMAT_HTML};
    Logger logger;
    std::istringstream in(input);
    std::ostringstream out;
    std::unique_ptr<WriterInterface> writer(WriterRegistry().at(writers[side.Below(3)])->Create(out, logger));
    // The reader holds a reference to *writer. It is declared after the writer, so it is destroyed
    // first; out and logger outlive both.
    std::unique_ptr<ReadInterface> reader(ReaderRegistry().at(DOX_FORMAT_HTML)->Create(in, *writer, logger));
    // Read returns true as long as there is more input to convert, so the whole input is
    // processed.
    while (reader->Read()) {
    }
}

FuzzCorpus HtmlCorpus()
{
    FuzzCorpus c;
    c.seeds = {
        "<html><body><p>Hello <b>bold</b> <i>it</i> <u>u</u> &amp; &lt;x&gt; &#20320;&#x597d; &nbsp;</p>"
        "<font color=\"#FF0000\" face='SimSun'>red</font><br/><table><tr><td>a</td><td>b</td></tr></table>"
        "<!-- c --><script>x<y</script><style>p{}</style></body></html>",
        "<div align=center>c<span style=\"font-weight:bold;color:rgb(1,2,3)\">s</span><p align='right'>r</p></div>"
        "<ul><li>one<li>two</ul><img src='a.gif' alt=\"x\"><a href='http://x/?a=1&b=2'>l</a>",
        "<P>unclosed <B>tags <I>everywhere &unknown; &#99999999; &#x; &",
    };
    c.tokens = {"<", ">", "</", "<b>", "</b>", "<p>", "<br>", "<table>", "<tr>", "<td>", "</td>", "<font color='",
                "&", "&#", "&#x", ";", "<!--", "-->", "<script>", "</script>", "=\"", "'"};
    c.maxSize = 64 * 1024;
    return c;
}

// ---- the configuration file, user.xml and avatar.xml ----

void FreeConfigTexts()
{
    // Frees the three strings LoadClientConfig allocates. The password is wiped before it is
    // freed. Then the same SetConfigDefaults reset is called that ConfigCorpus uses after freeing
    // its own strings.
    free(g_clientConfig.defaultServer);
    free(g_clientConfig.defaultAccount);
    if (g_clientConfig.defaultPassword != NULL)
        SecureZeroMemory(g_clientConfig.defaultPassword, strlen(g_clientConfig.defaultPassword));
    free(g_clientConfig.defaultPassword);
    SetConfigDefaults();
}

void ConfigRun(const std::string& input, FuzzRandom&)
{
    // The input is the content of the configuration file, matching the first seed, which is read
    // back from a saved file.
    LoadClientConfig(input.c_str());
    FreeConfigTexts();
}

std::string s_scratch; // a scratch folder of the worker

bool ScratchSetUp()
{
    if (!EngineSetUp())
        return false;
    // A folder under the executable's directory. A failure because it already exists is ignored.
    s_scratch = std::string(g_clientContext->exeDir) + "\\scratch";
    CreateDirectoryA(s_scratch.c_str(), NULL);
    return true;
}

FuzzCorpus ConfigCorpus()
{
    // A file as the client writes it, the password protected.
    ClientConfig config = *SetConfigDefaults();
    config.defaultServer = StrDup("im.example.com");
    config.defaultAccount = StrDup("\xd5\xc5\xc8\xfd@example.com");
    config.defaultPassword = StrDup("secret pw");
    config.rememberPassword = true;
    std::string path = s_scratch + "\\VantriClient.xml";
    std::string saved;
    if (SaveClientConfig(&config, path.c_str()) == 0) {
        FILE* file = fopen(path.c_str(), "rb");
        char buffer[8192];
        size_t n = file ? fread(buffer, 1, sizeof buffer, file) : 0;
        saved.assign(buffer, n);
        if (file)
            fclose(file);
    }
    // The three strings were StrDup'd above and belong to this function, so they are freed before
    // the defaults are restored.
    free(config.defaultServer);
    free(config.defaultAccount);
    free(config.defaultPassword);
    SetConfigDefaults();
    FuzzCorpus c;
    c.seeds = {saved,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantriClient>\r\n<SYS_LOG_LEVEL>5</SYS_LOG_LEVEL>"
               "<sys_auto_login>TRUE</sys_auto_login><SYS_DEFAULT_PORT>0</SYS_DEFAULT_PORT>"
               "<SYS_DEFAULT_PASSWORD>AQAAANCMnd8BFdERjHoAwE/Cl+s=</SYS_DEFAULT_PASSWORD></VantriClient>",
               "<?xml version=\"1.0\"?><Other><SYS_LOG_LEVEL>1</SYS_LOG_LEVEL></Other>"};
    c.tokens = {"<SYS_DEFAULT_PASSWORD>", "</SYS_DEFAULT_PASSWORD>", "<SYS_DEFAULT_SERVER>", "<?xml ", "<!--",
                "<a>", "</a>", "AQAAANCMnd8BFdERjHoAwE/Cl+s", "====", "TRUE", "false"};
    c.maxSize = 16 * 1024;
    return c;
}

void UserRun(const std::string& input, FuzzRandom&)
{
    // Zero-initialised, so UserSettingsClear is also valid when the file cannot be written or
    // loaded.
    UserSettings settings = {};
    char* dir = AccountUserDir(TEST_OWN_JID, "conf");
    if (dir != NULL) {
        // Creates every missing folder on the path. An existing folder is not an error.
        SHCreateDirectoryExA(NULL, dir, NULL);
        if (WriteTestFile(std::string(dir) + "\\user.xml", input))
            UserSettingsLoad(TEST_OWN_JID, &settings);
    }
    free(dir);
    UserSettingsClear(&settings);
}

FuzzCorpus UserCorpus()
{
    FuzzCorpus c;
    c.seeds = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<USER>\r\n<USER_XMPP_SERVER>im.example.com"
               "</USER_XMPP_SERVER>\r\n<USER_XMPP_PORT>5222</USER_XMPP_PORT>\r\n<STATUS>\xe5\xbf\x99</STATUS>\r\n"
               "</USER>",
               "<user><status/><user_xmpp_port>-1</user_xmpp_port></user>"};
    c.tokens = {"<USER>", "</USER>", "<STATUS>", "</STATUS>", "<?xml ", "<a>", "</a>", "&#", ";"};
    c.maxSize = 16 * 1024;
    return c;
}

void AvatarRun(const std::string& input, FuzzRandom&)
{
    // calloc leaves every field NULL except the one set next. AvatarFolder works from jid, so jid
    // must be set before the folder is asked for.
    AvatarInfo* avatar = (AvatarInfo*)calloc(1, sizeof(AvatarInfo));
    if (avatar == NULL)
        return;
    avatar->jid = StrDup(TEST_OWN_JID);
    char* dir = AvatarFolder(avatar);
    if (dir != NULL) {
        SHCreateDirectoryExA(NULL, dir, NULL);
        if (WriteTestFile(std::string(dir) + "\\avatar.xml", input))
            AvatarLoad(avatar, TEST_OWN_JID);
    }
    free(dir);
    AvatarInfoFree(avatar);
}

FuzzCorpus AvatarCorpus()
{
    FuzzCorpus c;
    c.seeds = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<avatar>\r\n<type>image/png</type>\r\n"
               "<photo>avatar.png</photo>\r\n</avatar>",
               "<AVATAR><photo>..\\..\\x.png</photo><type/></AVATAR>"};
    c.tokens = {"<avatar>", "</avatar>", "<photo>", "</photo>", "<?xml ", "<a>", "</a>", "&#", ";"};
    c.maxSize = 16 * 1024;
    return c;
}

// ---- the webmail replies, through the loopback stand-in ----

bool WebmailSetUp()
{
    if (!EngineSetUp())
        return false;
    // WebmailLoopbackStart gives a local port, or 0 on failure, which makes set-up fail. The
    // account is pointed at it, so every webmail request in a run gets the reply set from the
    // input.
    int port = WebmailLoopbackStart();
    Account* account = g_clientContext->account;
    account->webmailServer = StrDup("127.0.0.1");
    account->webmailPort = port;
    return port != 0;
}

void WebmailRun(const std::string& input, FuzzRandom& side)
{
    // The reply must be set before the request, because each call reads whatever reply is current.
    WebmailLoopbackSetReply(input);
    if (side.OneIn(2)) {
        WebmailGetNewMailCount();
    } else {
        // The folder list is freed at once, including when parsing fails part-way.
        WebmailFolderListFree(WebmailGetFolderList());
    }
}

FuzzCorpus WebmailCorpus()
{
    FuzzCorpus c;
    // The seeds mix valid replies with wrong types, an out-of-range exponent, non-object entries
    // and a count past 32 bits. They also include raw HTTP with an oversized Content-Length and a
    // chunked body that is cut off.
    c.seeds = {
        "{\"ret_code\":0,\"newmsgs\":3}",
        "{\"ret_code\":0,\"folderlist\":[{\"foldername\":\"INBOX\",\"folderdesc\":\"\xe6\x94\xb6\xe4\xbb\xb6\","
        "\"totalmsg\":12,\"newmsg\":3,\"readmsg\":9},{\"foldername\":5,\"folderdesc\":123,\"totalmsg\":\"9\","
        "\"newmsg\":null,\"readmsg\":2.5},\"not a folder\",17,{\"newmsg\":4294967296}]}",
        "{\"ret_code\":\"2\",\"newmsgs\":-1e400}",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n{\"ret_code\":0}",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"ret\r\n0\r\n\r\n",
    };
    c.tokens = {"[", "]", "{", "}", "\"", ":", ",", "\\u", "\\ud800", "null", "true", "1e999", "-", "/*", "*/",
                "\"newmsgs\"", "\"folderlist\"", "\"ret_code\""};
    c.maxSize = 16 * 1024;
    return c;
}

// ---- the packed (and plain) iq answers of the directory ----

void IqRun(const std::string& input, FuzzRandom& side)
{
    // Builds a roster result around the input. One run in four, or when packing fails, the input
    // goes in plain as the query's content.
    std::string iq = "<iq type='result' id='a1'><query xmlns='jabber:iq:roster'";
    std::string packed = side.OneIn(4) ? std::string() : Packed(input);
    if (!packed.empty()) {
        long long orglen = (long long)input.size();
        // In five of the ten draws, orglen is distorted. For a 10-byte input, the cases give 0,
        // -1, 50007, 5 or 2^32. The other five keep the true length of 10.
        switch (side.Below(10)) {
        case 0: orglen = 0; break;
        case 1: orglen = -1; break;
        case 2: orglen = orglen * 5000 + 7; break;
        case 3: orglen = orglen / 2; break;
        case 4: orglen = 4294967296LL; break;
        }
        // One run in eight also overwrites one character of the packed text with one of five chars
        // that break the encoding.
        if (side.OneIn(8) && packed.size() > 4)
            packed[side.Below(packed.size())] = "A+/=!"[side.Below(5)];
        iq += " compress='zip' orglen='" + std::to_string(orglen) + "'>" + packed;
    } else {
        iq += ">" + input;
    }
    iq += "</query></iq>";
    std::wstring text = Wide(iq);
    bool loaded = false;
    // The document can be returned without having loaded. It is then released but not read.
    IXMLDOMDocument2* document = XmlDomLoad(text.c_str(), (int)text.size(), &loaded);
    if (document != NULL && loaded) {
        TiXmlDocument* items = IqAnswerItems(document);
        // Walks item and group elements separately, so each one goes through contact building and
        // the attribute and text readers. Every returned value is freed.
        for (const char* name : {"item", "group"}) {
            for (const TiXmlElement* item = IqAnswerNextItem(items, NULL, name); item != NULL;
                 item = IqAnswerNextItem(items, item, name)) {
                RosterContact* contact = XMPPContactFromItem(item);
                if (contact != NULL)
                    RosterFreeContact(contact);
                free(IqAnswerItemAttr(item, "jid"));
                free(IqAnswerItemText(item, "group"));
                free(IqAnswerItemText(item, NULL));
            }
        }
        IqAnswerItemsFree(items);
    }
    if (document != NULL)
        document->Release();
}

FuzzCorpus IqCorpus()
{
    FuzzCorpus c;
    std::string items;
    // Builds 20 items. Odd i gives subscription both, even i gives to, and the group suffix is i %
    // 3. For example, i = 4 gives to and Dept1.
    for (int i = 0; i < 20; i++)
        items += "<item jid='u" + std::to_string(i) + "@example.com' name='\xe5\xbc\xa0" + std::to_string(i) +
                 "' subscription='" + (i % 2 ? "both" : "to") + "'><group>\xe6\x80\xbb\xe9\x83\xa8/Dept" +
                 std::to_string(i % 3) + "</group></item>";
    c.seeds = {items, "<group>A/B/C</group><group>/</group><group></group><group>A//B</group>",
               "<item jid='x@y' subtype='myfriends' name='&lt;&amp;&#20320;'/><item name='nojid'/>"};
    c.tokens = {"<item ", "jid='", "'", "/>", "<group>", "</group>", "</item>", "<a>", "</a>", "/", "&#", ";"};
    c.maxSize = 64 * 1024;
    return c;
}

// Each entry pairs a target name and number with its corpus builder, set-up and run. The file
// targets share ScratchSetUp, and the RTF and HTML targets share NoSetUp.
const FuzzTarget kTargets[] = {
    {"stream", 250, StreamCorpus, StreamSetUp, StreamRun},
    {"rtf", 200, RtfCorpus, NoSetUp, RtfRun},
    {"html", 150, HtmlCorpus, NoSetUp, HtmlRun},
    {"config", 100, ConfigCorpus, ScratchSetUp, ConfigRun},
    {"user", 80, UserCorpus, ScratchSetUp, UserRun},
    {"avatar", 80, AvatarCorpus, ScratchSetUp, AvatarRun},
    {"webmail", 20, WebmailCorpus, WebmailSetUp, WebmailRun},
    {"iq", 120, IqCorpus, EngineSetUp, IqRun},
};

} // namespace

const FuzzTarget* FuzzTargets(int* count)
{
    *count = (int)(sizeof kTargets / sizeof kTargets[0]);
    return kTargets;
}
