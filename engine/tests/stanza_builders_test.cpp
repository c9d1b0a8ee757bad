// Every outbound stanza against its exact text, as the send thread writes it
// on a real 127.0.0.1 connection: ids filled in, pending requests registered
// with their kind and callback, escaping of every value (markup characters,
// quotes and Chinese text), and the round trip through splitter and readers.
// Also the send queue: dropped while closed, order across threads, a failed
// write, quitting, the digest.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/room_table.h"
#include "engine/send_queue.h"
#include "engine/stanza_builders.h"
#include "engine/stanza_dom.h"
#include "engine/stanza_records.h"
#include "engine/stream_splitter.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/window_messages.h"
#include "engine/xmpp_event_table.h"
#include "engine/xmpp_transport.h"
#include "engine/xml_dom.h"
#include "foundation/files.h"
#include "foundation/list.h"
#include "foundation/log.h"
#include "foundation/quit_flag.h"
#include "foundation/strings.h"
#include "foundation/threads.h"
#include "tests/support/wait.h"

namespace {

// PEER is the addressee with a resource and OWN the test account's jid. Both are pasted into the
// templates below as literal text.
#define PEER "bob@example.com/Res"
#define OWN TEST_OWN_JID
// a<b&c>"d'你
#define BODY "a<b&c>\"d'\xe4\xbd\xa0"
// In element text only <, &, > and the double quote are escaped. The apostrophe and the UTF-8
// bytes pass through unchanged.
#define BODY_ESCAPED "a&lt;b&amp;c&gt;&quot;d'\xe4\xbd\xa0"

// Callbacks whose addresses are compared with what gets registered; their results are never used
// here.
int VCardLoaded(void*, void*) { return 0; }
int GroupUsersLoaded(void*, void*) { return 0; }

// Regex of a template whose "{ID}" stands for a stanza id.
std::regex TemplateRegex(const std::string& pattern)
{
    std::string regex;
    for (size_t i = 0; i < pattern.size(); i++) {
        // "{ID}" becomes a capturing group of upper-case hex digits, and the loop skips its other
        // three characters. For example, id="{ID}" becomes id="([0-9A-F]+)".
        if (pattern.compare(i, 4, "{ID}") == 0) {
            regex += "([0-9A-F]+)";
            i += 3;
        } else {
            // Every other regex metacharacter is escaped, so the rest of the template matches only
            // its literal text.
            if (strchr("\\^$.|?*+()[]{}", pattern[i])) regex += '\\';
            regex += pattern[i];
        }
    }
    // Expect uses regex_match, so the template must cover the whole sent text, not just part of
    // it.
    return std::regex(regex);
}

class StanzaBuilders : public WireTest {
protected:
    // What action sent must match the template; returns the id found ("" for
    // none). A registered request of kind (0: none) must hold that id.
    std::string Expect(const char* name, const std::function<void()>& action, const std::string& pattern, int kind,
                       IqRequestCallback callback = NULL, void* userData = NULL)
    {
        // Sent runs the action and returns what it wrote on the test connection.
        std::string sent = wire_.Sent(action);
        std::smatch match;
        bool matched = std::regex_match(sent, match, TemplateRegex(pattern));
        EXPECT_TRUE(matched) << name << "\n sent: " << sent << "\n want: " << pattern;
        // Only the first capture counts, so the first {ID} in a template is the one checked. A
        // template without one yields "".
        std::string id = matched && match.size() > 1 ? match[1].str() : "";
        // IqRequestTake takes the request out of the pending table, so no case leaves an entry
        // behind for a later one. IqRequestFree below runs even when none was found.
        IqRequest* request = id.empty() ? NULL : IqRequestTake(id.c_str());
        if (kind) {
            EXPECT_NE(nullptr, request) << name;
            if (request) {
                EXPECT_EQ(kind, request->kind) << name;
                EXPECT_EQ(callback, request->callback) << name;
                EXPECT_EQ(userData, request->userData) << name;
            }
        } else {
            // For kind 0, a pending request under the sent id is itself a failure.
            EXPECT_EQ(nullptr, request) << name << ": no answer is expected";
        }
        IqRequestFree(request);
        return id;
    }
};

TEST_F(StanzaBuilders, EveryStanzaHasItsExactText)
{
    // XMPPSendChatMessage writes the id it generated into this buffer. The check below ties it to
    // the id in the sent text.
    char id[CHAT_MESSAGE_ID_SIZE];
    std::string sentId = Expect("chat", [&] { XMPPSendChatMessage(id, PEER, OWN, BODY, 0, 0); },
                                "<message type=\"chat\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN "\"><body>" BODY_ESCAPED
                                "</body></message>",
                                0);
    EXPECT_EQ(sentId, std::string(id));
    // The compressed form adds compress="zip" and the original length, and sends the already
    // encoded body as given.
    Expect("compressed chat", [&] { XMPPSendChatMessage(id, PEER, OWN, "eJzLSM3J+Q==", 1, 20480); },
           "<message type=\"chat\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
           "\" compress=\"zip\" orglen=\"20480\"><body>eJzLSM3J+Q==</body></message>",
           0);

    // Each case holds a name for failure output, the sending action, its template, the request
    // kind to find (0: none), and the callback and user data that request must carry.
    struct Case {
        const char* name;
        std::function<void()> action;
        std::string pattern;
        int kind;
        IqRequestCallback callback;
        void* userData;
    } cases[] = {
        {"bare presence", [] { XMPPSendPresence(NULL, NULL, NULL); }, "<presence></presence>", 0, NULL, NULL},
        {"offline presence", [] { XMPPSendPresence("bye <&>", "unavailable", NULL); },
         "<presence type=\"unavailable\"><status>bye &lt;&amp;&gt;</status></presence>", 0, NULL, NULL},
        {"busy presence", [] { XMPPSendPresence("\xe5\xbf\x99", NULL, "dnd"); },
         "<presence><show>dnd</show><status>\xe5\xbf\x99</status></presence>", 0, NULL, NULL},
        {"receipt", [] { XMPPSendMessageReached("M1", PEER, OWN); },
         "<iq id=\"{ID}\" type=\"set\" to=\"" PEER "\" from=\"" OWN
         "\"><query xmlns=\"vt:iq:message_status\" result=\"reach\" sendid=\"M1\"></query></iq>",
         IQ_SEND_DATA, NULL, NULL},
        {"offer", [] { XMPPSendDataStart("T1", PEER, OWN, "\xe6\x8a\xa5<1>&'\".doc", 1234); },
         "<iq id=\"{ID}\" type=\"set\" to=\"" PEER "\" from=\"" OWN
         "\"><query xmlns=\"vt:iq:senddata\" result=\"startsend\" sendid=\"T1\" filename=\"\xe6\x8a\xa5&lt;1&gt;&amp;'"
         "&quot;.doc\" start=\"0\" size=\"1234\"></query></iq>",
         IQ_SEND_DATA, NULL, NULL},
        {"accept", [] { XMPPSendDataAccept("T1", PEER, OWN, 5001); },
         "<iq id=\"{ID}\" type=\"set\" to=\"" PEER "\" from=\"" OWN
         "\"><query xmlns=\"vt:iq:senddata\" result=\"accept\" sendid=\"T1\" port=\"5001\"></query></iq>",
         0, NULL, NULL},
        {"reject", [] { XMPPSendDataReject("T1", PEER, OWN); },
         "<iq id=\"{ID}\" type=\"set\" to=\"" PEER "\" from=\"" OWN
         "\"><query xmlns=\"vt:iq:senddata\" result=\"reject\" sendid=\"T1\"></query></iq>",
         0, NULL, NULL},
        {"cancel", [] { XMPPSendDataCancel("T1", PEER, OWN); },
         "<iq id=\"{ID}\" type=\"set\" to=\"" PEER "\" from=\"" OWN
         "\"><query xmlns=\"vt:iq:senddata\" result=\"cancelsend\" sendid=\"T1\"></query></iq>",
         0, NULL, NULL},
        {"shake", [] { XMPPSendShake(OWN, PEER); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"shake\"/></message>",
         0, NULL, NULL},
        {"video", [] { XMPPSendVideoAction(OWN, PEER, 0); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"video\"/></message>",
         0, NULL, NULL},
        {"video end", [] { XMPPSendVideoAction(OWN, PEER, 1); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"closevideo\"/></message>",
         0, NULL, NULL},
        {"whiteboard", [] { XMPPSendWhiteboardAction(OWN, PEER, 0); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"whiteboard\"/></message>",
         0, NULL, NULL},
        {"whiteboard end", [] { XMPPSendWhiteboardAction(OWN, PEER, 1); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"closewhiteboard\"/></message>",
         0, NULL, NULL},
        {"video refused", [] { XMPPSendRefuseAction(PEER, OWN, 1); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"Refusevideo\"/></message>",
         0, NULL, NULL},
        {"whiteboard refused", [] { XMPPSendRefuseAction(PEER, OWN, 0); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN
         "\"><vtraction type=\"Refusewhiteboard\"/></message>",
         0, NULL, NULL},
        {"ping", [] { XMPPSendPing(); },
         "<iq from=\"" OWN "\" to=\"example.com\" id=\"{ID}\" type=\"get\"><ping xmlns=\"urn:xmpp:ping\"/></iq>", 0, NULL,
         NULL},
        {"user configuration", [] { XMPPRequestUserConfig(); },
         "<iq type=\"get\" id=\"{ID}\" from=\"" OWN "\"><query xmlns=\"vt:iq:userconfig\"/></iq>", IQ_USER_CONFIG, NULL,
         NULL},
        {"contact vCard", [] { XMPPRequestVCard("bob@example.com", VCardLoaded, (void*)7); },
         "<iq type=\"get\" id=\"{ID}\" from=\"" OWN "\" to=\"bob@example.com\"><vCard xmlns=\"vcard-temp\"/></iq>",
         IQ_VCARD_GET, VCardLoaded, (void*)7},
        {"own vCard", [] { XMPPRequestVCard(NULL, NULL, NULL); },
         "<iq type=\"get\" id=\"{ID}\" from=\"" OWN "\"><vCard xmlns=\"vcard-temp\"/></iq>", IQ_VCARD_GET, NULL, NULL},
        {"module list", [] { XMPPRequestModuleList(VCardLoaded, (void*)5); },
         "<iq type=\"get\" id=\"{ID}\" from=\"" OWN "\"><query xmlns=\"vt:iq:module\"/></iq>", IQ_MODULE_LIST,
         VCardLoaded, (void*)5},
        {"photo", [] { XMPPSetVCardPhoto("image/png", "iVBORw0KGgo="); },
         "<iq type=\"set\" id=\"{ID}\" from=\"" OWN "\"><vCard xmlns=\"vcard-temp\"><PHOTO><TYPE>image/png</TYPE>"
         "<BINVAL>iVBORw0KGgo=</BINVAL></PHOTO></vCard></iq>",
         IQ_VCARD_SET, NULL, NULL},
        {"all groups", [] { XMPPRequestAllGroups(); },
         "<iq type=\"get\" id=\"{ID}\"><query xmlns=\"vt:iq:allgroup\"/></iq>", IQ_ALL_GROUPS, NULL, NULL},
        {"group users", [] { XMPPRequestGroupUsers("/\xd1\xd0\xb7\xa2<&>", GroupUsersLoaded, (void*)9); }, // GBK 研发
         "<iq type=\"get\" id=\"{ID}\"><query xmlns=\"vt:iq:groupusers\" groupfullname=\"/\xe7\xa0\x94\xe5\x8f\x91"
         "&lt;&amp;&gt;\"/></iq>",
         IQ_GROUP_USERS, NULL, NULL},
        {"add friends", [] { XMPPSetUserRoster("a@x;b@x"); },
         "<iq type=\"set\" id=\"{ID}\"><query xmlns=\"vt:iq:setuserroster\"><item jid=\"a@x\"/><item jid=\"b@x\"/>"
         "</query></iq>",
         IQ_SET_USER_ROSTER, NULL, NULL},
        {"add nobody", [] { XMPPSetUserRoster(""); },
         "<iq type=\"set\" id=\"{ID}\"><query xmlns=\"vt:iq:setuserroster\"></query></iq>", IQ_SET_USER_ROSTER, NULL,
         NULL},
        {"delete friend", [] { XMPPDelUserRoster("c@x"); },
         "<iq type=\"set\" id=\"{ID}\"><query xmlns=\"vt:iq:deluserroster\"><item jid=\"c@x\"/></query></iq>",
         IQ_DEL_USER_ROSTER, NULL, NULL},
        {"roster refresh", [] { XMPPRequestRosterRefresh(); },
         "<iq type=\"get\" id=\"{ID}\"><query xmlns=\"jabber:iq:roster\"/></iq>", IQ_ROSTER_REFRESH, NULL, NULL},
        {"refreshed roster", [] { OnRosterRefreshed(NULL, NULL); },
         "<iq type=\"get\"><query xmlns=\"vt:iq:refreshrosterstate\"/></iq>", 0, NULL, NULL},
        {"jid with markup stays one attribute", [] { XMPPSendShake(OWN, "x@y/r\"><b>&"); },
         "<message xmlns=\"jabber:client\" id=\"{ID}\" to=\"x@y/r&quot;&gt;&lt;b&gt;&amp;\" from=\"" OWN
         "\"><vtraction type=\"shake\"/></message>",
         0, NULL, NULL},
    };
    // The cases run in turn on one connection, and each captures only its own text.
    for (const Case& c : cases) Expect(c.name, c.action, c.pattern, c.kind, c.callback, c.userData);

    // The two builders that register event callbacks.
    EXPECT_EQ((XMPPEventCallback)GroupUsersLoaded, g_xmppEventTable->slots[XMPPEventSlotIndex(XMPP_EV_GROUP_USERS)].callback);
    EXPECT_EQ((void*)9, g_xmppEventTable->slots[XMPPEventSlotIndex(XMPP_EV_GROUP_USERS)].userData);
    // After the roster cases above, the refreshed-roster slot holds OnRosterRefreshed.
    EXPECT_EQ((XMPPEventCallback)OnRosterRefreshed,
              g_xmppEventTable->slots[XMPPEventSlotIndex(XMPP_EV_ROSTER_REFRESHED)].callback);
}

TEST_F(StanzaBuilders, RoomInvitationMarksTheOwnerInAnyCase)
{
    // Both members are given NULL affiliation and role. The invitation below marks the first one
    // owner and moderator and the other member and participant.
    ListNode* members = ListAppend(NULL, RoomNewMemberItem("Alice@Example.COM", NULL, NULL));
    ListAppend(members, RoomNewMemberItem("b'o@x", NULL, NULL));
    // Item attributes are in single quotes, so the apostrophe becomes &apos; there. The
    // double-quoted roomname is converted and has its angle brackets escaped.
    Expect("invitation", [&] { XMPPSendRoomInvite(members, "r1@conference.example.com", "\xcc\xd6<\xc2\xdb>", OWN); },
           "<presence from=\"" OWN "\" to=\"r1@conference.example.com\" roomname=\"\xe8\xae\xa8&lt;\xe8\xae\xba&gt;\">"
           "<x xmlns=\"http://jabber.org/protocol/muc\"/><x xmlns='http://jabber.org/protocol/muc#user'>"
           "<item jid='Alice@Example.COM' affiliation='owner' role='moderator'/>"
           "<item jid='b&apos;o@x' affiliation='member' role='participant'/></x></presence>",
           0);
    // A NULL member list still sends both x elements, the second with no items.
    Expect("empty room", [] { XMPPSendRoomInvite(NULL, "r2@c", "n", OWN); },
           "<presence from=\"" OWN "\" to=\"r2@c\" roomname=\"n\"><x xmlns=\"http://jabber.org/protocol/muc\"/>"
           "<x xmlns='http://jabber.org/protocol/muc#user'></x></presence>",
           0);
    // The invitation leaves the member list with the caller, so the test frees it.
    ListFree(members, RoomFreeMemberItem);
}

TEST_F(StanzaBuilders, RefreshedRosterIsAnnouncedToTheMainWindow)
{
    // The refreshed event posts its message to this hidden main window.
    HiddenMainWindow window;
    // The refresh is asked for; once the new roster is stored its event fires.
    Expect("refresh", [] {
        XMPPRequestRosterRefresh();
        // Firing the event by hand runs OnRosterRefreshed, which adds the second, id-less query of
        // the template and posts WM_IM_ROSTERREFRESH.
        XMPPFireCallback(NULL, XMPP_EV_ROSTER_REFRESHED);
    }, "<iq type=\"get\" id=\"{ID}\"><query xmlns=\"jabber:iq:roster\"/></iq>"
       "<iq type=\"get\"><query xmlns=\"vt:iq:refreshrosterstate\"/></iq>",
           IQ_ROSTER_REFRESH);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, window.handle(), WM_IM_ROSTERREFRESH, WM_IM_ROSTERREFRESH, PM_REMOVE));
    // The posted message carries zero in both parameters.
    EXPECT_EQ(0u, msg.wParam);
    EXPECT_EQ(0, msg.lParam);
}

int IgnoreEvent(void*, void*)
{
    return 0;
}

// After a friend was added the roster is refreshed; then the user's state is
// announced as it is, with the status text: a busy or away user stays so.
TEST_F(StanzaBuilders, ARefreshedRosterAnnouncesTheOwnStateWithItsText)
{
    struct Case {
        int status;
        const char* text;      // UTF-8 status text, NULL: none
        const char* presence;  // what goes out
    } cases[] = {
        {ACCOUNT_STATUS_BUSY, "\xe5\xbc\x80\xe4\xbc\x9a <b>",
         "<presence><show>dnd</show><status>\xe5\xbc\x80\xe4\xbc\x9a &lt;b&gt;</status></presence>"},
        {ACCOUNT_STATUS_AWAY, "out", "<presence><show>away</show><status>out</status></presence>"},
        {ACCOUNT_STATUS_INVISIBLE, NULL, "<presence type=\"invisible\"></presence>"},
        {ACCOUNT_STATUS_ONLINE, "here", "<presence><status>here</status></presence>"},
    };
    // With IgnoreEvent in the refreshed slot, the refresh handler's event adds no query of its
    // own, so only the presence is on the wire.
    XMPPSetCallback(IgnoreEvent, NULL, XMPP_EV_ROSTER_REFRESHED);
    // The settings live on the stack, so they are detached from the account below before they go
    // out of scope.
    UserSettings settings = {};
    context_->account->settings = &settings;
    bool loaded = false;
    IXMLDOMDocument2* answer =
        XmlDomLoad(L"<iq type='result' id='r'><query xmlns='jabber:iq:roster'/></iq>", -1, &loaded);
    ASSERT_TRUE(loaded);
    for (const Case& c : cases) {
        context_->account->status = c.status;
        // The status text is given in UTF-8 and escaped in the presence. The invisible case has no
        // text and sends type="invisible" with no show or status.
        settings.statusText = c.text != NULL ? StrDup(c.text) : NULL;
        // The same parsed answer is fed for every case; only the account status and the text
        // change.
        Expect("refreshed roster", [&] { XMPPOnRosterRefresh(answer, NULL); }, c.presence, 0);
        UserSettingsClear(&settings);
    }
    answer->Release();
    context_->account->settings = NULL;
    // The account is left online and without settings for the tests that follow.
    context_->account->status = ACCOUNT_STATUS_ONLINE;
}

TEST_F(StanzaBuilders, AutomaticReplyFollowsTheOwnState)
{
    struct Case {
        int status;
        int reason;
        const char* reply; // UTF-8, NULL: nothing is sent
    } cases[] = {
        {ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY1, "\xe6\x82\xa8\xe5\xa5\xbd,\xe6\x88\x91\xe7\x8e\xb0\xe5\x9c\xa8\xe6\x9c\x89"
                                                  "\xe4\xba\x8b\xe4\xb8\x8d\xe5\x9c\xa8"},
        {ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY2, "\xe5\xb7\xa5\xe4\xbd\x9c\xe4\xb8\xad,\xe8\xaf\xb7\xe5\x8b\xbf\xe6\x89\x93"
                                                  "\xe6\x89\xb0"},
        {ACCOUNT_STATUS_AWAY, AWAY_REASON_REPLY3, "\xe6\x88\x91\xe5\x8e\xbb\xe5\x90\x83\xe9\xa5\xad\xe4\xba\x86,\xe4\xb8\x80"
                                                  "\xe4\xbc\x9a\xe5\x86\x8d\xe8\x81\x8a"},
        {ACCOUNT_STATUS_AWAY, AWAY_REASON_NONE, NULL},
        {ACCOUNT_STATUS_BUSY, AWAY_REASON_NONE, "\xe6\x88\x91\xe7\x8e\xb0\xe5\xbf\x99,\xe4\xb8\x80\xe4\xbc\x9a\xe5\x86\x8d"
                                                "\xe8\x81\x8a"},
        {ACCOUNT_STATUS_ONLINE, AWAY_REASON_REPLY1, NULL},
        {ACCOUNT_STATUS_INVISIBLE, AWAY_REASON_REPLY2, NULL},
    };
    for (const Case& c : cases) {
        context_->account->status = c.status;
        // While away, the reason picks one of three fixed replies, and no reason sends nothing.
        // Busy sends its own reply even with no reason. Online and invisible send nothing.
        context_->account->awayReason = c.reason;
        // An empty template matches only an empty send, so the cases that send nothing go through
        // the same check.
        std::string pattern = c.reply ? "<message type=\"chat\" id=\"{ID}\" to=\"" PEER "\" from=\"" OWN "\"><body>" +
                                            std::string(c.reply) + "</body></message>"
                                      : "";
        Expect("automatic reply", [] { XMPPSendAutoReply(OWN, PEER); }, pattern, 0);
    }
}

// Stanzas read back by the splitter and the readers give the texts sent.
struct ReadBack {
    // Records come from ParseMessageStanza; the test frees each one after checking it.
    std::vector<MessageRecord*> messages;
    std::vector<std::string> fileNames;
};

// Splitter handler, called with each stanza's element name and document. Message stanzas become
// records, and iq stanzas add their query's filename attribute.
bool ReadBackStanza(void* owner, const wchar_t* name, IXMLDOMDocument2* document)
{
    ReadBack* back = (ReadBack*)owner;
    if (wcscmp(name, L"message") == 0) back->messages.push_back(ParseMessageStanza(document));
    if (wcscmp(name, L"iq") == 0) back->fileNames.push_back(TakeText(XMPPGetNodeAttr(document, L"/iq/query", L"filename")));
    return true;
}

TEST_F(StanzaBuilders, ValuesSurviveTheRoundTrip)
{
    // The bodies add an entity that is already escaped, a CDATA end marker and both kinds of
    // quote. Each must come back byte for byte after conversion.
    const char* bodies[] = {BODY, "&amp;lt; already escaped", "\xe4\xb8\xad\xe6\x96\x87 <b>bold</b> ]]> \"q\" 'a'"};
    // An opening stream tag goes first, so the splitter reads the stanzas as children of a stream.
    std::string wire = "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
    for (const char* body : bodies)
        wire += wire_.Sent([&] { XMPPSendChatMessage(NULL, PEER, OWN, body, 0, 0); });
    wire += wire_.Sent([] { XMPPSendDataStart("T9", PEER, OWN, "\xe6\x8a\xa5<&>'\".txt", 1); });
    ReadBack back;
    XMPPStreamSplitter* splitter = XMPPStreamSplitterCreate(NULL, &back);
    XMPPStreamSetHandlers(splitter, NULL, ReadBackStanza, NULL);
    // The splitter is fed wide characters, so the UTF-8 wire text is widened first.
    std::wstring wide = Utf8ToWide(wire);
    ASSERT_TRUE(XMPPStreamFeed(splitter, wide.data(), (int)wide.size()));
    XMPPStreamSplitterFree(splitter);
    ASSERT_EQ(3u, back.messages.size());
    for (size_t i = 0; i < back.messages.size(); i++) {
        // The readers hand back text in GBK, so each expected body is converted to GBK before
        // comparing. A NULL body shows up as "(null)".
        EXPECT_EQ(Utf8ToGbk(bodies[i]), TakeText(_strdup(back.messages[i]->body ? back.messages[i]->body : "(null)")));
        EXPECT_EQ(OWN, std::string(back.messages[i]->from));
        EXPECT_EQ(PEER, std::string(back.messages[i]->to));
        MessageRecordFree(back.messages[i]);
    }
    EXPECT_EQ(std::vector<std::string>{Utf8ToGbk("\xe6\x8a\xa5<&>'\".txt")}, back.fileNames);
}

TEST_F(StanzaBuilders, QueueDropsTextsWhileClosedAndKeepsOrder)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    EXPECT_EQ("<second/>", wire_.Sent([&] {
        // While queueOpen is false the text is dropped, not kept, so only <second/> ever reaches
        // the wire.
        connection->queueOpen = false;
        XMPPSendRaw("<first/>");
        connection->queueOpen = true;
        XMPPSendRaw("<second/>");
    }));
    EXPECT_EQ(1, XMPPSendRaw(NULL));

    // Several threads at once: everything arrives, each thread's texts in order.
    const int threads = 4, texts = 200;
    std::string sent = wire_.Sent([&] {
        std::vector<std::thread> senders;
        for (int t = 0; t < threads; t++)
            senders.emplace_back([t] {
                for (int i = 0; i < texts; i++) {
                    std::string text = "<t n='" + std::to_string(t) + "-" + std::to_string(i) + "'/>";
                    XMPPSendRaw(text.c_str());
                }
            });
        for (std::thread& s : senders) s.join();
    });
    std::vector<int> next(threads, 0);
    std::regex item("<t n='(\\d+)-(\\d+)'/>");
    int count = 0;
    // Each item's index must be exactly one past that thread's previous one, so any loss or
    // reordering within a thread fails. Interleaving between threads is allowed.
    for (std::sregex_iterator it(sent.begin(), sent.end(), item), end; it != end; ++it, ++count) {
        int t = std::stoi((*it)[1].str()), i = std::stoi((*it)[2].str());
        EXPECT_EQ(next[t], i) << "thread " << t;
        next[t] = i + 1;
    }
    EXPECT_EQ(threads * texts, count);
    // Once Sent returns, nothing is left waiting in the queue.
    EXPECT_EQ(0, XMPPSendQueueCount(connection));
}

// Send-failure callback; its user data is the event handle to signal.
int SignalSendFailed(void* event, void*)
{
    SetEvent((HANDLE)event);
    return 0;
}

TEST_F(StanzaBuilders, FailedWriteIsKeptForTheNextLine)
{
    XMPPConnection* connection = &context_->xmpp.connection;
    // A manual-reset event stays signalled until reset, so a failure reported before the wait
    // below is not missed.
    HANDLE failed = CreateEventW(NULL, TRUE, FALSE, NULL);
    XMPPSetCallback(SignalSendFailed, failed, XMPP_EV_SEND_FAILED);
    // The connection is gone under the queue: the write fails.
    XMPPTransportClose(&connection->transport);
    XMPPSendRaw("<into-the-void/>");
    // The send thread gets up to 30 seconds to report the failed write.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(failed, 30000));
    // The text stays first in line and the queue holds: nothing more is
    // written into the dead line, what follows waits behind it.
    PumpUntil([] { return XMPPSendQueueHeld(); }, 10000);
    ASSERT_TRUE(XMPPSendQueueHeld());
    XMPPSendRaw("<after/>");
    // Count 2 is the failed text still queued plus <after/>.
    EXPECT_EQ(2, XMPPSendQueueCount(connection));
    // The next line gets both, in their order.
    ASSERT_TRUE(wire_.Reconnect());
    EXPECT_EQ("<into-the-void/><after/>", wire_.Sent([] {}));
    EXPECT_EQ(0, XMPPSendQueueCount(connection));
    // The callback is cleared before its event handle is closed, so a later failure cannot signal
    // a closed handle.
    XMPPSetCallback(NULL, NULL, XMPP_EV_SEND_FAILED);
    CloseHandle(failed);
}

// Every log file of the folder's "logs\imclient", concatenated.
std::string ReadLogs(const TempFolder& folder)
{
    std::string logs;
    WIN32_FIND_DATAA found;
    // Only *.log files directly inside logs\imclient are read. A missing folder gives an empty
    // string.
    HANDLE search = FindFirstFileA(folder.file("logs\\imclient\\*.log").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return logs;
    do
        logs += ReadTestFile(folder.file("logs\\imclient\\" + std::string(found.cFileName)));
    while (FindNextFileA(search, &found));
    FindClose(search);
    return logs;
}

TEST_F(StanzaBuilders, SendTraceLeavesTheDigestOut)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.file("logs").c_str(), NULL));
    // Logging is pointed at the temporary folder, and its files land under logs\imclient, where
    // ReadLogs looks.
    LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
    snprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", folder.path().c_str());
    g_moduleLog.threadsStarted = 1; // no clean-up thread
    ASSERT_EQ(0, LogOpenFile(&g_moduleLog));

    const std::string auth = "<iq type=\"set\" id=\"A1\"><query xmlns=\"jabber:iq:auth\"><username>" OWN
                             "</username><digest>0123456789abcdef</digest></query></iq>";
    // The server gets the digest; the log does not.
    EXPECT_EQ(auth + "<presence/>", wire_.Sent([&] {
        XMPPSendRaw(auth.c_str());
        XMPPSendRaw("<presence/>");
    }));
    // Logging ends here (a trace still on its way finds no file).
    ASSERT_EQ(0, SysLockMutex(-1, g_moduleLog.mutex));
    FileClose(g_moduleLog.file);
    g_moduleLog.file = NULL;
    ReleaseMutex(g_moduleLog.mutex);

    std::string logs = ReadLogs(folder);
    // The trace keeps the auth stanza but shows *** in place of the digest's text.
    EXPECT_NE(std::string::npos, logs.find("[851]\tsend success:<iq type=\"set\" id=\"A1\"><query xmlns=\"jabber:iq:auth\">"
                                           "<username>" OWN "</username><digest>***</digest></query></iq>\r\n"))
        << logs;
    EXPECT_NE(std::string::npos, logs.find("[851]\tsend success:<presence/>\r\n")) << logs;
    // The digest value appears in no log file at all.
    EXPECT_EQ(std::string::npos, logs.find("0123456789abcdef")) << logs;
}

TEST_F(StanzaBuilders, NothingIsBuiltWhileQuitting)
{
    int pending = IqRequestPendingCount(); // earlier tests of this process may have left some
    std::string sent = wire_.Sent([] {
        // With QuitFlag set, none of these calls writes anything or registers a request, and the
        // chat call clears the id buffer it was given.
        QuitFlag = 1;
        char id[CHAT_MESSAGE_ID_SIZE] = "x";
        XMPPSendChatMessage(id, PEER, OWN, "b", 0, 0);
        XMPPSendPresence(NULL, NULL, NULL);
        XMPPRequestAllGroups();
        XMPPSendRaw("<raw/>");
        EXPECT_EQ('\0', id[0]);
        // The flag is reset inside the action so the capture and the tests after it run normally.
        QuitFlag = 0;
    });
    EXPECT_EQ("", sent);
    EXPECT_EQ(pending, IqRequestPendingCount());
}

TEST(AuthDigest, IsSha1OfSessionIdAndPasswordInUtf8)
{
    // The digest is the lower-case hex SHA-1 of the session id followed by the password. "ab" plus
    // "c" hashes "abc", whose well-known SHA-1 value is this one.
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", TakeText(XMPPAuthDigest("ab", "c")));
    // The GBK password 你好 is taken as its UTF-8 bytes.
    EXPECT_EQ("e4244f965732abe3d6b8354543c7dd9573134a08", TakeText(XMPPAuthDigest("4F2A", "\xc4\xe3\xba\xc3")));
    // A NULL session id or a NULL password yields NULL.
    EXPECT_EQ(nullptr, XMPPAuthDigest(NULL, "pw"));
    EXPECT_EQ(nullptr, XMPPAuthDigest("id", NULL));
}

} // namespace

// This file's own macros end here (sources may be compiled in batches).
#undef PEER
#undef OWN
#undef BODY
#undef BODY_ESCAPED
