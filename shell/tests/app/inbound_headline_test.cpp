// A received headline: the row it leaves in a real messagelog.db (headline
// or bulletin) and the notice the main window is told to show.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "engine/stanza_records.h"
#include "foundation/foundation.h"
#include "shell/inbound_headline.h"
#include "shell/tests/app/inbound_test_support.h"

namespace {

// Each test logs in with webmail host "mail.vantri.test", port 8080 and prefix "/wm", the parts
// kMailAddress is built from; TearDown frees them with free and sets them back to NULL and 0
// before logging out, so no later test sees this suite's host.
class InboundHeadlines : public ::testing::Test {
protected:
    void SetUp() override
    {
        InboundTestLogin();
        Account* account = g_clientContext->account;
        account->webmailServer = StrDup("mail.vantri.test");
        account->webmailPort = 8080;
        account->webmailPathPrefix = StrDup("/wm");
    }
    void TearDown() override
    {
        Account* account = g_clientContext->account;
        free(account->webmailServer);
        account->webmailServer = NULL;
        free(account->webmailPathPrefix);
        account->webmailPathPrefix = NULL;
        account->webmailPort = 0;
        InboundTestLogout();
    }
};

MessageRecord* Headline(const char* subtype, const char* url)
{
    MessageRecord* record = InboundTestMessage("news@vantri.test", "the body");
    record->subtype = subtype != NULL ? StrDup(subtype) : NULL;
    record->url = url != NULL ? StrDup(url) : NULL;
    record->mbtype = StrDup("inbox");
    record->msgid = StrDup("m 42");
    record->subject = StrDup("subject");
    record->time = StrDup("2026-12-16 10:00:00");
    return record;
}

// The address expected for "mail" and "approve": the fixture's host, port and prefix, then a query
// with mbtype "inbox", msgid "m%2042" and an empty md5sid.
const char kMailAddress[] = "http://mail.vantri.test:8080/wm/mailmain?type=login&uid=alice&domain=vantri.test"
                            "&mbtype=inbox&msgid=m%2042&loginclass=corvel.customer.viewmsg.LoginViewMsg"
                            "&style=enterprise&md5sid=";

TEST_F(InboundHeadlines, EachSubtypeLeavesItsRowAndNotice)
{
    const struct {
        const char* subtype;
        const char* url;
        int show, notifierKind;
        const char* expectedUrl; // NULL: none
        const char* headlineRow; // "tfrom|tsubtype|tparam1", NULL: no headline row
        bool bulletin;
    } cases[] = {
        {"mail", nullptr, HEADLINE_SHOW_MAIL, 0, kMailAddress, HEADLINE_MAIL_SYSTEM_SENDER "|mail|<null>", false},
        {"approve", nullptr, HEADLINE_SHOW_APPROVAL, 0, kMailAddress, HEADLINE_MAIL_SYSTEM_SENDER "|approve|<null>",
         false},
        {"showbrowser", "http://x.test/?u=^useraccount", HEADLINE_SHOW_HTML_URL, 0,
         "http://x.test/?u=alice@vantri.test", nullptr, false},
        {"htmlheadline", nullptr, HEADLINE_SHOW_HTML_TEXT, 0, nullptr, "news@vantri.test|htmlheadline|<null>", false},
        {"bulletin", "http://b.test/^sessionid", HEADLINE_SHOW_BULLETIN, 0, "http://b.test/" INBOUND_SESSION, nullptr,
         true},
        {"urlbulletin", nullptr, HEADLINE_SHOW_BULLETIN, 0, nullptr, nullptr, true},
        {"notice", "http://n.test/^useraccount", HEADLINE_SHOW_NOTIFIER, 0, "http://n.test/alice@vantri.test",
         "news@vantri.test|headline|http://n.test/^useraccount", false},
        {nullptr, "", HEADLINE_SHOW_NOTIFIER, 4, nullptr, "news@vantri.test|headline|", false},
        {"notice", nullptr, HEADLINE_SHOW_NOTIFIER, 4, nullptr, "news@vantri.test|headline|<null>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subtype != nullptr ? c.subtype : "<none>");
        // Both tables are emptied first, so each case's row count covers only its own store.
        InboundTestRows("delete from headline; delete from bulletin");
        MessageRecord* record = Headline(c.subtype, c.url);
        InboundHeadline headline;
        InboundHeadlineStore(record, g_clientContext->account, &headline);
        EXPECT_EQ(c.show, headline.show);
        // notifierKind is checked only for notifier headlines; the other kinds leave it unchecked.
        if (c.show == HEADLINE_SHOW_NOTIFIER) {
            EXPECT_EQ(c.notifierKind, headline.notifierKind);
        }
        EXPECT_STREQ(c.expectedUrl, headline.url);
        // ifnull turns a NULL tparam1 into "<null>", so a missing url stays distinct from the
        // empty one in the subtype-less case.
        auto rows = InboundTestRows("select tfrom || '|' || tsubtype || '|' || ifnull(tparam1, '<null>'), tmbtype, "
                                    "tmsgid, tcontent from headline");
        if (c.headlineRow != nullptr) {
            ASSERT_EQ(1u, rows.size());
            EXPECT_EQ(c.headlineRow, rows[0][0]);
            EXPECT_EQ("inbox", rows[0][1]);
            EXPECT_EQ("m 42", rows[0][2]);
            EXPECT_EQ("the body", rows[0][3]);
            EXPECT_EQ(MESSAGE_DB_OK, headline.stored);
        } else {
            EXPECT_EQ(0u, rows.size());
        }
        auto bulletins = InboundTestRows("select sno, tfrom, tsendtime, tsubject, tcontent, ifnull(turl, '<null>'), "
                                         "tparam1 from bulletin");
        if (c.bulletin) {
            ASSERT_EQ(1u, bulletins.size());
            ASSERT_NE(nullptr, headline.bulletinId);
            // The bulletin's sno is assigned during the store, so the expected row takes it from
            // headline.bulletinId instead of a fixed value.
            const std::vector<std::string> expected = {headline.bulletinId,
                                                       "news@vantri.test",
                                                       "2026-12-16 10:00:00",
                                                       "subject",
                                                       "the body",
                                                       c.expectedUrl != nullptr ? c.expectedUrl : "<null>",
                                                       c.subtype};
            EXPECT_EQ(expected, bulletins[0]);
        } else {
            EXPECT_EQ(0u, bulletins.size());
            EXPECT_EQ(nullptr, headline.bulletinId);
        }
        // A case that leaves neither a headline nor a bulletin row must report stored as -1.
        if (c.headlineRow == nullptr && !c.bulletin) {
            EXPECT_EQ(-1, headline.stored);
        }
        // The headline and the record are freed on every pass, so each case starts without strings
        // left over from the one before.
        InboundHeadlineClear(&headline);
        MessageRecordFree(record);
    }
}

// A webmail host that names its scheme keeps it; without a host there is
// no address (the notice goes without a link).
TEST_F(InboundHeadlines, TheMailAddressFollowsTheWebmailHost)
{
    MessageRecord* record = Headline("mail", nullptr);
    Account* account = g_clientContext->account;
    free(account->webmailServer);
    account->webmailServer = StrDup("https://mail.vantri.test");
    char* address = InboundMailAddress(record, account);
    EXPECT_STREQ((std::string("https://mail.vantri.test:8080/wm/mailmain") + strchr(kMailAddress, '?')).c_str(),
                 address);
    free(address);
    free(account->webmailServer);
    account->webmailServer = NULL;
    // With no webmail host there is no address at all, not a partial one.
    EXPECT_EQ(nullptr, InboundMailAddress(record, account));
    MessageRecordFree(record);
}

// A bulletin whose row cannot be written is not shown.
TEST_F(InboundHeadlines, ABulletinThatIsNotStoredIsNotShown)
{
    // Closing the message log makes the bulletin's write fail. show still says bulletin, but
    // stored reports MESSAGE_DB_NO_DATABASE and bulletinId stays NULL, which marks the notice as
    // not to be shown.
    MessageLogClose(&g_clientContext->account->messageDb);
    MessageRecord* record = Headline("bulletin", nullptr);
    InboundHeadline headline;
    InboundHeadlineStore(record, g_clientContext->account, &headline);
    EXPECT_EQ(HEADLINE_SHOW_BULLETIN, headline.show);
    EXPECT_EQ(MESSAGE_DB_NO_DATABASE, headline.stored);
    EXPECT_EQ(nullptr, headline.bulletinId);
    InboundHeadlineClear(&headline);
    MessageRecordFree(record);
}

} // namespace
