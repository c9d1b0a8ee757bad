// Remembered password and auto login with the real VantriClient.exe against
// the scripted organisation server: a configuration in the older stored form
// (quoted-printable of base64) still logs in by itself, the login saves the
// password again only in its protected form, and that form logs in by itself
// on the next start. The password appears in no file of the client.
#include <gtest/gtest.h>

#include <winsock2.h>

#include <memory>
#include <string>

#include "engine/tests/login/orgserver_link.h"
#include "shell/tests/app/client_e2e_support.h"

namespace {

// "alice-pw" as base64 ("YWxpY2UtcHc="), quoted-printable.
const char kOlderForm[] = "YWxpY2UtcHc=3D";

// text with the element name's value replaced (the element must exist).
bool SetElement(std::string* text, const std::string& name, const std::string& value)
{
    size_t open = text->find("<" + name + ">");
    size_t close = text->find("</" + name + ">");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    size_t start = open + name.size() + 2;
    text->replace(start, close - start, value);
    return true;
}

bool WriteText(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == NULL)
        return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

TEST(ClientAutoLoginE2E, OlderStoredFormThenProtectedFormLogInByThemselves)
{
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    OrgServerLink server;
    ASSERT_TRUE(server.Open()) << server.why();
    int mark = server.Reset();
    ClientFolder folder("ClientAutoLoginE2E");
    ASSERT_TRUE(folder.Ready());
    ASSERT_TRUE(folder.WriteConfig(server.xmppPort()));
    std::string config = folder.ConfigText();
    ASSERT_TRUE(SetElement(&config, "SYS_DEFAULT_USERACCOUNT", "alice@vantri.test"));
    ASSERT_TRUE(SetElement(&config, "SYS_DEFAULT_PASSWORD", kOlderForm));
    ASSERT_TRUE(SetElement(&config, "SYS_REMEMBER_PASSWORD", "TRUE"));
    ASSERT_TRUE(SetElement(&config, "SYS_AUTO_LOGIN", "TRUE"));
    ASSERT_TRUE(WriteText(folder.Path() + "conf\\VantriClient.xml", config));

    {
        SCOPED_TRACE("older form");
        ClientJob job;
        ASSERT_TRUE(job.StartClient(folder, ""));
        // Nobody types: the logon logs in by itself.
        ASSERT_NE(nullptr, job.WaitWindow(L"Vantri"));
        EXPECT_FALSE(server.Wait(OrgServerLink::Match("event", "auth ok"), mark, 30).isNull());
    }
    // The login saved the password again, protected.
    std::string saved = folder.ConfigText();
    std::string stored = ElementValue(saved, "SYS_DEFAULT_PASSWORD");
    EXPECT_EQ(0u, stored.find("DPAPI:")) << saved;
    EXPECT_EQ(std::string::npos, saved.find(kOlderForm)) << saved;
    EXPECT_EQ("TRUE", ElementValue(saved, "SYS_REMEMBER_PASSWORD"));
    EXPECT_EQ("TRUE", ElementValue(saved, "SYS_AUTO_LOGIN"));

    {
        SCOPED_TRACE("protected form");
        int since = server.Mark();
        ClientJob job;
        ASSERT_TRUE(job.StartClient(folder, ""));
        ASSERT_NE(nullptr, job.WaitWindow(L"Vantri"));
        EXPECT_FALSE(server.Wait(OrgServerLink::Match("event", "auth ok"), since, 30).isNull());
    }
    // Neither the password nor its older form is in a log or the settings.
    std::string logs = folder.Logs();
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(std::string::npos, logs.find("alice-pw"));
    EXPECT_EQ(std::string::npos, logs.find("YWxpY2UtcHc"));
    EXPECT_EQ(std::string::npos, folder.ConfigText().find("alice-pw"));
}

}  // namespace
