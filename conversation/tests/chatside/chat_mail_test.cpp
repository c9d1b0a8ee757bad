// The compose-mail address: the scheme rule of the webmail host, the path
// prefix and the values that travel percent-encoded.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>

#include "conversation/chat_mail.h"
#include "engine/account.h"
#include "engine/jid.h"

namespace {

// Fixed query parameters that follow the domain in every expected address; each expectation ends
// with this text and then the percent-encoded peer.
const char* kTail = "&loginclass=corvel.customer.viewmsg.Login_MainPage&style=enterprise&tagsymbol=composer&to=";

TEST(ChatComposeMailAddress, SchemeOnceAndEncodedValues)
{
    struct Case {
        const char* host;
        const char* prefix;
        const char* peer;
        std::string expected;
    } cases[] = {
        {"mail.vantri.test", "/webmail", "bob@vantri.test",
         std::string("http://mail.vantri.test:8080/webmail/mailmain?type=login&md5sid=AB12&uid=alice&domain=vantri.test") +
             kTail + "bob%40vantri.test"},
        {"http://mail.vantri.test", NULL, "bob@vantri.test",
         std::string("http://mail.vantri.test:8080/mailmain?type=login&md5sid=AB12&uid=alice&domain=vantri.test") +
             kTail + "bob%40vantri.test"},
        {"HTTPS://Mail.Vantri.Test", "", "bob@vantri.test",
         std::string("HTTPS://Mail.Vantri.Test:8080/mailmain?type=login&md5sid=AB12&uid=alice&domain=vantri.test") +
             kTail + "bob%40vantri.test"},
        // A peer text cannot add parameters of its own.
        {"mail.vantri.test", "", "x&to=eve@evil.test#",
         std::string("http://mail.vantri.test:8080/mailmain?type=login&md5sid=AB12&uid=alice&domain=vantri.test") +
             kTail + "x%26to%3Deve%40evil.test%23"},
    };
    // Each case builds a fresh account; uid "alice" and domain "vantri.test" in the expected text
    // come from this parsed JID.
    for (const Case& c : cases) {
        Account account;
        AccountInit(&account);
        account.jidParts = JidParse("alice@vantri.test/Vantri");
        account.webmailServer = (char*)c.host;
        account.webmailPathPrefix = (char*)c.prefix;
        account.webmailPort = 8080;
        // "AB12" is the value expected after md5sid=.
        char* address = ChatComposeMailAddress(&account, "AB12", c.peer);
        ASSERT_NE(nullptr, address) << c.host;
        EXPECT_EQ(c.expected, address);
        // The returned address is released with free.
        free(address);
        JidPartsFree(account.jidParts);
    }
}

// A missing webmail host, session value, peer or account each yields NULL rather than a partial
// address.
TEST(ChatComposeMailAddress, NothingWithoutTheParts)
{
    Account account;
    AccountInit(&account);
    account.jidParts = JidParse("alice@vantri.test");
    EXPECT_EQ(nullptr, ChatComposeMailAddress(&account, "AB12", "bob@vantri.test")); // no webmail host
    account.webmailServer = (char*)"mail.vantri.test";
    EXPECT_EQ(nullptr, ChatComposeMailAddress(&account, NULL, "bob@vantri.test"));
    EXPECT_EQ(nullptr, ChatComposeMailAddress(&account, "AB12", NULL));
    EXPECT_EQ(nullptr, ChatComposeMailAddress(NULL, "AB12", "bob@vantri.test"));
    JidPartsFree(account.jidParts);
}

} // namespace
