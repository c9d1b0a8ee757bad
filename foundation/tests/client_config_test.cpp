// The configuration file: defaults, a saved file loading back, case-insensitive
// keys and booleans, fixed-up values, and files that are missing or not XML.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/client_config.h"
#include "foundation/codecs.h"
#include "foundation/files.h"
#include "foundation/log.h"
#include "foundation/stored_password.h"
#include "foundation/strings.h"
#include "foundation/threads.h"
#include "damaged_password.h"
#include "temp_folder.h"

using testsupport::LastCode;
using testsupport::ReadShared;
using testsupport::TempFolder;

namespace {

// Puts body between the XML declaration and the root element, with the CRLF line ends the saved
// file uses, so expected file text can be compared byte for byte.
std::string Wrap(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<VantriClient>\r\n" + body + "</VantriClient>\r\n";
}

// Turns a NULL text into "(null)" so string comparisons report a missing value instead of
// dereferencing NULL.
std::string Text(const char* text)
{
    return text != NULL ? text : "(null)";
}

class ClientConfigTest : public ::testing::Test {
protected:
    // g_clientConfig is shared global state, so every test starts and ends with the defaults.
    void SetUp() override { SetConfigDefaults(); }
    void TearDown() override { SetConfigDefaults(); }

    // Saves config, resets to defaults and loads the file back.
    void SaveAndLoad(const ClientConfig& config)
    {
        ASSERT_EQ(0, SaveClientConfig(&config, path_.c_str()));
        // Resetting before the load means every value checked afterwards came from the file, not
        // from what was left in g_clientConfig.
        SetConfigDefaults();
        char* text = ReadWholeFile(path_.c_str());
        ASSERT_NE(nullptr, text);
        EXPECT_TRUE(LoadClientConfig(text));
        free(text);
    }

    TempFolder folder_;
    // gtest makes a new fixture for each test, so each gets its own folder_; path_ can use folder_
    // because members are initialised in declaration order.
    std::string path_ = folder_.Sub("VantriClient.xml");
};

TEST_F(ClientConfigTest, DefaultsAreInPlace)
{
    // Setting a non-default level first shows that SetConfigDefaults overwrites the global rather
    // than only filling unset fields, and that it returns the global's address.
    g_clientConfig.logLevel = 1;
    ClientConfig* config = SetConfigDefaults();
    ASSERT_EQ(&g_clientConfig, config);
    EXPECT_EQ(5, config->logLevel);
    EXPECT_TRUE(config->syncLogging);
    EXPECT_TRUE(config->detailTraces);
    EXPECT_FALSE(config->autoLogin);
    EXPECT_FALSE(config->rememberPassword);
    EXPECT_TRUE(config->popupOnlineNotify);
    EXPECT_TRUE(config->enterSends);
    EXPECT_FALSE(config->cleanSession);
    EXPECT_EQ(2, config->loginStatus);
    EXPECT_EQ(7, config->logRetentionDays);
    EXPECT_EQ(nullptr, config->defaultServer);
    EXPECT_EQ(5222, config->defaultPort);
    EXPECT_EQ(nullptr, config->defaultAccount);
    EXPECT_EQ(nullptr, config->defaultPassword);
}

TEST_F(ClientConfigTest, SavedFileLoadsBackIdentically)
{
    // Starting from the defaults, every non-string field is moved off its default, so a load that
    // silently kept defaults would fail the checks.
    ClientConfig saved = g_clientConfig;
    saved.logLevel = 3;
    saved.autoLogin = true;
    saved.rememberPassword = true;
    saved.popupOnlineNotify = false;
    saved.enterSends = false;
    saved.cleanSession = true;
    saved.loginStatus = 4;
    saved.defaultPort = 5223;
    // a GBK text whose last character has a lead byte above 0xDF
    saved.defaultServer = (char*)"im.\xD6\xD0\xCE\xC4.example\xE4\xB0";
    // The account and password hold XML markup characters and quotes, which must come back exactly
    // after the save and load.
    saved.defaultAccount = (char*)"user<&>\"x\"@example.org";
    saved.defaultPassword = (char*)"p@ss \xD6\xD0<&>";
    SaveAndLoad(saved);

    const ClientConfig& loaded = g_clientConfig;
    EXPECT_EQ(3, loaded.logLevel);
    EXPECT_TRUE(loaded.autoLogin);
    EXPECT_TRUE(loaded.rememberPassword);
    EXPECT_FALSE(loaded.popupOnlineNotify);
    EXPECT_FALSE(loaded.enterSends);
    EXPECT_TRUE(loaded.cleanSession);
    EXPECT_EQ(4, loaded.loginStatus);
    EXPECT_EQ(5223, loaded.defaultPort);
    // Compared through Text so a NULL on either side shows as "(null)" instead of crashing.
    EXPECT_EQ(Text(saved.defaultServer), Text(loaded.defaultServer));
    EXPECT_EQ(Text(saved.defaultAccount), Text(loaded.defaultAccount));
    EXPECT_EQ(Text(saved.defaultPassword), Text(loaded.defaultPassword));
}

TEST_F(ClientConfigTest, FileHasTheKeysInOrderAndNoClearPassword)
{
    ClientConfig config = g_clientConfig;
    config.defaultPassword = (char*)"hunter2";
    ASSERT_EQ(0, SaveClientConfig(&config, path_.c_str()));
    std::string text = ReadShared(path_);
    const std::string expectedStart = Wrap(
        "<SYS_LOG_LEVEL>5</SYS_LOG_LEVEL>\r\n"
        "<SYS_AUTO_LOGIN>FALSE</SYS_AUTO_LOGIN>\r\n"
        "<SYS_DEFAULT_SERVER></SYS_DEFAULT_SERVER>\r\n"
        "<SYS_DEFAULT_PORT>5222</SYS_DEFAULT_PORT>\r\n"
        "<SYS_REMEMBER_PASSWORD>FALSE</SYS_REMEMBER_PASSWORD>\r\n"
        "<SYS_POPUP_ONLINE_NOTIFY>TRUE</SYS_POPUP_ONLINE_NOTIFY>\r\n"
        "<SYS_ENABLE_ENTER_SEND>TRUE</SYS_ENABLE_ENTER_SEND>\r\n"
        "<SYS_ENABLE_CLEAN_SESSION>FALSE</SYS_ENABLE_CLEAN_SESSION>\r\n"
        "<SYS_LOGIN_STATUS>2</SYS_LOGIN_STATUS>\r\n"
        "<SYS_DEFAULT_USERACCOUNT></SYS_DEFAULT_USERACCOUNT>\r\n"
        "<SYS_DEFAULT_PASSWORD>" STORED_PASSWORD_PREFIX);
    // Wrap appends the root's end tag, so both texts are cut where that tag starts in the expected
    // text. The keys must appear in this order and the password value must begin with
    // STORED_PASSWORD_PREFIX; what follows the prefix is not fixed here.
    EXPECT_EQ(expectedStart.substr(0, expectedStart.find("</VantriClient>")),
              text.substr(0, expectedStart.find("</VantriClient>")));
    const std::string end = "</SYS_DEFAULT_PASSWORD>\r\n</VantriClient>\r\n";
    ASSERT_GT(text.size(), end.size());
    // The file ends right after the password element, and the clear password appears nowhere in
    // it.
    EXPECT_EQ(end, text.substr(text.size() - end.size()));
    EXPECT_EQ(std::string::npos, text.find("hunter2"));
}

struct BoolCase {
    const char* value;
    bool expected;
};

TEST_F(ClientConfigTest, BooleansAreTrueOnlyForTrueInAnyCase)
{
    // Only a case-insensitive match of TRUE gives true; "yes", "1" and an empty value all load as
    // false.
    const BoolCase cases[] = {{"TRUE", true}, {"True", true}, {"true", true}, {"tRuE", true},
                              {"yes", false}, {"1", false},   {"", false},    {"FALSE", false}};
    for (const BoolCase& c : cases) {
        // Set to the opposite of the expected value before each load, so a key that was ignored
        // would fail the check.
        g_clientConfig.autoLogin = !c.expected;
        std::string file = Wrap(std::string("<SYS_AUTO_LOGIN>") + c.value + "</SYS_AUTO_LOGIN>\r\n");
        EXPECT_TRUE(LoadClientConfig(file.c_str()));
        EXPECT_EQ(c.expected, g_clientConfig.autoLogin) << c.value;
    }
}

TEST_F(ClientConfigTest, KeysInAnyCaseAndTheLaterOfTwoWin)
{
    // Lower-case root and keys are accepted, the second log level (1) overrides the first (3), and
    // the XML comment and unknown element are skipped.
    std::string file = "<vantriclient><sys_log_level>3</sys_log_level><Sys_Default_Server>a.example</Sys_Default_Server>"
                       "<SYS_LOG_LEVEL>1</SYS_LOG_LEVEL><!-- note --><UNKNOWN>9</UNKNOWN></vantriclient>";
    EXPECT_TRUE(LoadClientConfig(file.c_str()));
    EXPECT_EQ(1, g_clientConfig.logLevel);
    EXPECT_EQ("a.example", Text(g_clientConfig.defaultServer));
    EXPECT_EQ(5222, g_clientConfig.defaultPort);  // absent keys keep their values
}

TEST_F(ClientConfigTest, ZeroPortAndEmptyStatusTakeTheUsualValues)
{
    g_clientConfig.defaultPort = 1;
    g_clientConfig.loginStatus = 5;
    // Non-default values are set first, so the results show real fallbacks: a port of 0 or a
    // non-number gives 5222, and an empty status gives 2.
    EXPECT_TRUE(LoadClientConfig(Wrap("<SYS_DEFAULT_PORT>0</SYS_DEFAULT_PORT>\r\n<SYS_LOGIN_STATUS></SYS_LOGIN_STATUS>\r\n").c_str()));
    EXPECT_EQ(5222, g_clientConfig.defaultPort);
    EXPECT_EQ(2, g_clientConfig.loginStatus);
    EXPECT_TRUE(LoadClientConfig(Wrap("<SYS_DEFAULT_PORT>port</SYS_DEFAULT_PORT>\r\n").c_str()));
    EXPECT_EQ(5222, g_clientConfig.defaultPort);
}

TEST_F(ClientConfigTest, AnotherRootLoadsNothingAndSucceeds)
{
    // A document with another root is a successful load that changes nothing, so the log level
    // stays at the default 5.
    EXPECT_TRUE(LoadClientConfig("<OtherClient><SYS_LOG_LEVEL>1</SYS_LOG_LEVEL></OtherClient>"));
    EXPECT_EQ(5, g_clientConfig.logLevel);
}

TEST_F(ClientConfigTest, MissingOrEmptyDocumentKeepsTheDefaults)
{
    g_clientConfig.logLevel = 4;
    // What ReadWholeFile returns for a file that does not exist is passed straight to the load,
    // which must fail. A document with no element fails too, and neither touches the log level of
    // 4.
    char* missing = ReadWholeFile(folder_.Sub("absent.xml").c_str());
    EXPECT_FALSE(LoadClientConfig(missing));
    EXPECT_FALSE(LoadClientConfig("<?xml version=\"1.0\"?><!-- nothing -->"));
    EXPECT_EQ(4, g_clientConfig.logLevel);
}

TEST_F(ClientConfigTest, TextThatIsNotXmlKeepsTheValuesAndIsLogged)
{
    ASSERT_TRUE(CreateDirectoryA(folder_.Sub("logs").c_str(), NULL));
    ModuleLog saved = g_moduleLog;
    // A module log is opened under the temporary folder so the parse error can be read back; the
    // global log state saved above is put back afterwards.
    LogInitModule(&g_moduleLog, LOG_MODULE_CLIENT);
    SysSnprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", folder_.Path().c_str());
    g_moduleLog.threadsStarted = 1;
    ASSERT_EQ(0, LogOpenFile(&g_moduleLog));

    g_clientConfig.defaultPort = 6000;
    // Text that is not XML, an unclosed element and a missing root end tag are all refused rather
    // than loaded in part: the port set before stays 6000.
    const char* broken[] = {"not xml at all", "<VantriClient><SYS_DEFAULT_PORT>7000</VantriClient>",
                            "<VantriClient><SYS_DEFAULT_PORT>7000</SYS_DEFAULT_PORT>"};
    for (const char* text : broken) {
        EXPECT_FALSE(LoadClientConfig(text)) << text;
        EXPECT_EQ(6000, g_clientConfig.defaultPort) << text;
    }
    // The handles opened by LogOpenFile are closed before the saved log state is restored.
    FileClose(g_moduleLog.file);
    CloseHandle(g_moduleLog.mutex);
    CloseHandle(g_moduleLog.event);
    g_moduleLog = saved;

    SYSTEMTIME now;
    GetLocalTime(&now);
    char name[64];
    // The log file is named by today's local date, so the test builds the same name to find it.
    SysSnprintf(name, sizeof(name), "logs\\imclient\\imclient%d-%02d-%02d.log", now.wYear, now.wMonth, now.wDay);
    std::string log = ReadShared(folder_.Sub(name));
    EXPECT_NE(std::string::npos, log.find("\t[ERROR]\t[831]\tError in ServerConfig file(): ")) << log;
}

TEST_F(ClientConfigTest, OlderPasswordFormIsReadAndSavedProtected)
{
    // "secret" as older clients stored it: quoted-printable of base64
    std::string file = Wrap("<SYS_DEFAULT_PASSWORD>c2VjcmV0</SYS_DEFAULT_PASSWORD>\r\n"
                            "<SYS_REMEMBER_PASSWORD>TRUE</SYS_REMEMBER_PASSWORD>\r\n");
    // The older form loads as the plain password.
    ASSERT_TRUE(LoadClientConfig(file.c_str()));
    EXPECT_EQ("secret", Text(g_clientConfig.defaultPassword));

    // Saving rewrites it with STORED_PASSWORD_PREFIX, and a further save and load returns the same
    // password.
    ASSERT_EQ(0, SaveClientConfig(&g_clientConfig, path_.c_str()));
    std::string saved = ReadShared(path_);
    EXPECT_NE(std::string::npos, saved.find("<SYS_DEFAULT_PASSWORD>" STORED_PASSWORD_PREFIX));
    SaveAndLoad(g_clientConfig);
    EXPECT_EQ("secret", Text(g_clientConfig.defaultPassword));
}

TEST_F(ClientConfigTest, UnreadablePasswordLoadsAsNone)
{
    std::string file = Wrap("<SYS_REMEMBER_PASSWORD>TRUE</SYS_REMEMBER_PASSWORD>\r\n"
                            "<SYS_DEFAULT_PASSWORD>" STORED_PASSWORD_PREFIX "AAAA</SYS_DEFAULT_PASSWORD>\r\n");
    // A prefixed value that cannot be unprotected leaves the password NULL without failing the
    // load, and the other keys still load.
    ASSERT_TRUE(LoadClientConfig(file.c_str()));
    EXPECT_TRUE(g_clientConfig.rememberPassword);
    EXPECT_EQ(nullptr, g_clientConfig.defaultPassword);
}

// A file cut anywhere before its root's end tag, as a crash while saving
// leaves it, is not read: every value stays as it was.
TEST_F(ClientConfigTest, FileCutAnywhereKeepsTheValues)
{
    ClientConfig config = *SetConfigDefaults();
    config.defaultServer = (char*)"im.example.org";
    config.defaultPort = 7000;
    config.defaultAccount = (char*)"\xD5\xC5\xC8\xFD@example.org";
    config.rememberPassword = true;
    config.defaultPassword = (char*)"secret";
    ASSERT_EQ(0, SaveClientConfig(&config, path_.c_str()));
    std::string whole = ReadShared(path_);
    // Length up to and including the root's end tag; cuts at or past it may drop only the trailing
    // CRLF and must still load.
    size_t complete = whole.rfind("</VantriClient>") + strlen("</VantriClient>");
    for (size_t cut = 0; cut <= whole.size(); cut++) {
        SCOPED_TRACE(cut);
        ASSERT_TRUE(testsupport::WriteWhole(path_, whole.substr(0, cut)));
        SetConfigDefaults();
        // 6000 differs from both the default and the saved 7000, so it shows whether any value
        // from a cut file got through.
        g_clientConfig.defaultPort = 6000;
        char* text = ReadWholeFile(path_.c_str()); // NULL for the empty file
        bool loaded = LoadClientConfig(text);
        free(text);
        EXPECT_EQ(cut >= complete, loaded);
        EXPECT_EQ(cut >= complete ? 7000 : 6000, g_clientConfig.defaultPort);
        // The password stays NULL unless the whole file loads.
        EXPECT_EQ(cut >= complete ? "secret" : "(null)", Text(g_clientConfig.defaultPassword));
    }
}

// Nesting deeper than any configuration is refused before the parser
// recurses into it (thousands of levels overflow the stack).
TEST_F(ClientConfigTest, NestingDeeperThanAnyConfigurationIsNotRead)
{
    std::string open, close;
    for (int i = 0; i < 6000; i++) {
        open += "<x>";
        close += "</x>";
    }
    struct Case {
        std::string file;
        bool loaded;
        int port;
    } cases[] = {
        {Wrap("<SYS_DEFAULT_PORT>7000</SYS_DEFAULT_PORT>\r\n" + open + close), false, 6000},
        {Wrap("<SYS_DEFAULT_PORT>7000</SYS_DEFAULT_PORT>\r\n" + open), false, 6000},
        {Wrap("<SYS_DEFAULT_PORT>7000</SYS_DEFAULT_PORT>\r\n" + open.substr(0, 60) + close.substr(0, 80)), true, 7000},
    };
    // A closed nest of 6000 levels and an unclosed one are both refused without the port loading.
    // The shallow case, 60 characters of "<x>" and 80 of "</x>", is 20 levels opened and closed
    // and loads, so the limit lies above 20.
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteWhole(path_, c.file));
        g_clientConfig.defaultPort = 6000;
        char* text = ReadWholeFile(path_.c_str());
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.loaded, LoadClientConfig(text));
        free(text);
        EXPECT_EQ(c.port, g_clientConfig.defaultPort);
    }
}

// A remembered password damaged in the file loads as none; the platform's
// unprotect never sees length fields that point outside the value.
TEST_F(ClientConfigTest, PasswordDamagedInItsLengthFieldsLoadsAsNone)
{
    std::vector<std::string> damaged = testsupport::DamagedStoredPasswords();
    ASSERT_FALSE(damaged.empty());
    for (const std::string& value : damaged) {
        ASSERT_TRUE(testsupport::WriteWhole(path_, Wrap("<SYS_REMEMBER_PASSWORD>TRUE</SYS_REMEMBER_PASSWORD>\r\n"
                                                        "<SYS_DEFAULT_PASSWORD>" + value + "</SYS_DEFAULT_PASSWORD>\r\n")));
        char* text = ReadWholeFile(path_.c_str());
        ASSERT_NE(nullptr, text);
        // The load itself succeeds for each damaged value and rememberPassword still loads; only
        // the password is dropped.
        EXPECT_TRUE(LoadClientConfig(text)) << value;
        free(text);
        EXPECT_TRUE(g_clientConfig.rememberPassword);
        EXPECT_EQ(nullptr, g_clientConfig.defaultPassword) << value;
    }
}

TEST_F(ClientConfigTest, SaveToAFolderThatDoesNotExistFailsAndWritesNothing)
{
    // The conf subfolder is never created, so the save fails with ERR_FILE_CREATE, both as its
    // return value and as the last error, and no file is left behind.
    std::string path = folder_.Sub("conf\\VantriClient.xml");
    SetError(ERR_OK, NULL);
    EXPECT_EQ(ERR_FILE_CREATE, SaveClientConfig(&g_clientConfig, path.c_str()));
    EXPECT_EQ(ERR_FILE_CREATE, LastCode());
    EXPECT_FALSE(testsupport::Exists(path));
}

} // namespace

// The connection thread copies the server host while the settings dialog
// replaces it (freeing the old text): every copy is a whole host of the ones
// set, and stays the caller's after the host has changed again.
TEST_F(ClientConfigTest, ServerCopiesAreWholeWhileTheServerIsReplaced)
{
    static const char* const hosts[] = {"im.vantri.test", "a.example", "im.\xD6\xD0\xCE\xC4.example.org"};
    // The setter keeps the heap copy it is given; the test never frees what it passes in.
    ConfigSetDefaultServer(StrDup(hosts[0]));
    std::atomic<bool> stop(false);
    std::atomic<int> broken(0), seen(0);
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; r++) {
        // Three readers copy the host in a loop. A copy that matches none of the three hosts
        // counts as broken, and each copy belongs to the reader, which frees it.
        readers.emplace_back([&] {
            while (!stop) {
                char* copy = ConfigDefaultServerCopy();
                bool whole = false;
                for (const char* host : hosts)
                    whole = whole || (copy != NULL && strcmp(copy, host) == 0);
                if (!whole)
                    broken++;
                seen++;
                free(copy);
            }
        });
    }
    // At least 5000 replacements; if the readers have made fewer than 100 copies by then, it keeps
    // going until they have, up to a million.
    for (int i = 1; i < 5000 || (seen < 100 && i < 1000000); i++)
        ConfigSetDefaultServer(StrDup(hosts[i % 3]));
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, broken.load());
    ConfigSetDefaultServer(StrDup(hosts[1]));
    // A copy taken while the host is hosts[1] must still read hosts[1] after two more replacements
    // and after the host is cleared to NULL, which makes the getter return NULL.
    char* copy = ConfigDefaultServerCopy();
    ConfigSetDefaultServer(StrDup(hosts[2]));
    ConfigSetDefaultServer(NULL);
    EXPECT_EQ(nullptr, ConfigDefaultServerCopy());
    EXPECT_STREQ(hosts[1], copy);
    free(copy);
}
