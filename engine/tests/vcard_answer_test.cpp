// The answers to a contact's vCard request, run through the iq dispatcher on
// real MSXML documents: a result stores the name and telephones in the
// contact record and runs the request's callback; an error answer (the
// server holds no vCard for the user) stores nothing and runs it too, so that
// a profile card waiting for it fills its fields.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include <windows.h>

#include "engine/iq_dispatcher.h"
#include "engine/iq_request_table.h"
#include "engine/roster_store.h"
#include "engine/tests/core_test_support.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/xml_dom.h"
#include "foundation/strings.h"

namespace {

int CountAnswer(void* userData, void*)
{
    ++*(int*)userData;
    return 0;
}

class VCardAnswer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
        StanzaTestContext();
    }

    // Runs stanza (its id attribute written as "%s") as the answer to a new
    // vCard request with CountAnswer on calls.
    void Answer(const char* stanza, int* calls)
    {
        IqRequest* request = XMPPNewRequest(IQ_VCARD_GET, CountAnswer, calls);
        ASSERT_NE(nullptr, request);
        std::string id = request->idText;
        char* text = StrPrintf(stanza, id.c_str());
        int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, NULL, 0);
        std::wstring wide((size_t)length, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], length);
        free(text);
        bool loaded = false;
        IXMLDOMDocument2* document = XmlDomLoad(wide.c_str(), -1, &loaded);
        ASSERT_TRUE(loaded) << stanza;
        XMPPOnIq(document, id.c_str());
        document->Release();
        EXPECT_EQ(nullptr, IqRequestTake(id.c_str())) << "the request is done with";
    }
};

TEST_F(VCardAnswer, ResultsAndErrorsBothReachTheAsker)
{
    struct Case {
        const char* jid;
        const char* stanza;
        const char* telephone; // stored afterwards
    } cases[] = {
        {"card@example.com",
         "<iq xmlns='jabber:client' type='result' id='%s' from='card@example.com'><vCard xmlns='vcard-temp'>"
         "<FN>Card</FN><TEL><VOICE/><NUMBER>010-1</NUMBER></TEL><TEL><CELL/><NUMBER>138</NUMBER></TEL>"
         "</vCard></iq>",
         "010-1"},
        {"nocard@example.com",
         "<iq xmlns='jabber:client' type='error' id='%s' from='nocard@example.com'><vCard xmlns='vcard-temp'/>"
         "<error type='cancel'><item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>",
         "(null)"},
    };
    for (const Case& c : cases) {
        RosterContact* contact = RosterNewContact();
        contact->jid = StrDup(c.jid);
        contact->name = StrDup("Listed");
        RosterAddUser(contact);
        int calls = 0;
        Answer(c.stanza, &calls);
        EXPECT_EQ(1, calls) << c.jid;
        RosterContact* stored = RosterFindByJid(c.jid);
        ASSERT_NE(nullptr, stored) << c.jid;
        EXPECT_EQ(c.telephone, TextOrNull(stored->telephone)) << c.jid;
    }
    EXPECT_EQ("Listed", TextOrNull(RosterFindByJid("nocard@example.com")->name)) << "an error changes nothing";
}

} // namespace
