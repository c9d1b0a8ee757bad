// The client's URL commands and the texts they come in: the parser over a
// table of good and bad URLs (GBK jids, missing "?", empty values, long
// input), the jid lookup, the chat command's contact, the WM_COPYDATA block
// bounded by cbData and the quote stripping.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "shell/command_line_text.h"
#include "shell/tests/app/shell_test_support.h"
#include "shell/url_command.h"

namespace {

// Key/value pairs in list order with duplicates kept, so one comparison checks both content and
// order.
typedef std::vector<std::pair<std::string, std::string>> Params;

// One table row: command and params are checked only when parses is true.
struct ParseCase {
    const char* name;
    const char* text;     // NULL: a NULL text
    bool parses;
    const char* command;
    Params params;
};

// Walks the command's parameter list from its head and copies each UrlParam's key and value in
// that order.
Params ParamsOf(const UrlCommand* command)
{
    Params params;
    for (ListNode* node = command->params; node != NULL; node = node->next) {
        UrlParam* pair = (UrlParam*)node->value;
        params.emplace_back(pair->key, pair->value);
    }
    return params;
}

// "张三" in GBK.
const std::string kGbkName = "\xD5\xC5\xC8\xFD";

TEST(ParseSchemeUrl, TableOfUrls)
{
    const std::string gbkUrl = "vantri://chat/?jid=" + kGbkName + "@vantri.test";
    // Taken together the rows fix the rules: the scheme must match in lower case at the very
    // start; the command runs up to the first "/" or, without one, to the end, taking any "?" with
    // it; parameters start only after a "?" that follows that slash; parts without "=" are
    // dropped, the first "=" splits key from value, and percent escapes stay undecoded.
    const ParseCase cases[] = {
        {"chat with jid", "vantri://chat/?jid=alice@vantri.test", true, "chat", {{"jid", "alice@vantri.test"}}},
        {"gbk jid", gbkUrl.c_str(), true, "chat", {{"jid", kGbkName + "@vantri.test"}}},
        {"no slash: all is command", "vantri://chat", true, "chat", {}},
        {"? right after command", "vantri://chat?jid=a@b", true, "chat?jid=a@b", {}},
        {"slash without ?", "vantri://chat/jid=a@b", true, "chat", {}},
        {"empty value", "vantri://chat/?jid=", true, "chat", {{"jid", ""}}},
        {"empty key", "vantri://chat/?=x", true, "chat", {{"", "x"}}},
        {"parts without = skipped", "vantri://chat/?a&b=1&&c=2=3", true, "chat", {{"b", "1"}, {"c", "2=3"}}},
        {"path before ?", "vantri://chat/x/y?jid=a&JID=b", true, "chat", {{"jid", "a"}, {"JID", "b"}}},
        {"percent kept", "vantri://chat/?jid=a%40b", true, "chat", {{"jid", "a%40b"}}},
        {"empty command", "vantri://", true, "", {}},
        {"empty command with params", "vantri:///?jid=a", true, "", {{"jid", "a"}}},
        {"nothing after ?", "vantri://chat/?", true, "chat", {}},
        {"scheme in capitals", "VANTRI://chat/?jid=a@b", false, NULL, {}},
        {"other scheme", "http://chat/?jid=a@b", false, NULL, {}},
        {"short scheme", "vantri:/chat", false, NULL, {}},
        {"leading space", " vantri://chat/?jid=a@b", false, NULL, {}},
        {"quoted", "\"vantri://chat/?jid=a@b\"", false, NULL, {}},
        {"empty text", "", false, NULL, {}},
        {"null text", NULL, false, NULL, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // NULL stays NULL so the null-text row reaches ParseSchemeUrl itself; every other row gets
        // a writable heap copy.
        char* copy = c.text != NULL ? StrDup(c.text) : NULL;
        UrlCommand* command = ParseSchemeUrl(copy);
        // A row with the wrong parse result ends the whole test at that row.
        ASSERT_EQ(c.parses, command != NULL);
        if (command != NULL) {
            EXPECT_STREQ(c.command, command->command);
            EXPECT_EQ(c.params, ParamsOf(command));
        }
        // Also called with the NULL of the failing rows, which FreeingNothingIsHarmless shows is
        // accepted.
        FreeUrlCommand(command);
        free(copy);
    }
}

// Two 100000-byte values joined by "&" check that neither the length nor a later parameter cuts a
// value short.
TEST(ParseSchemeUrl, LongValuesStayWhole)
{
    std::string value(100000, 'x');
    std::string text = "vantri://chat/?note=" + value + "&jid=" + value + "@d";
    // The vector gives a writable, NUL-terminated buffer of the whole text.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    UrlCommand* command = ParseSchemeUrl(copy.data());
    ASSERT_NE(nullptr, command);
    Params params = ParamsOf(command);
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(value, params[0].second);
    EXPECT_EQ(value + "@d", params[1].second);
    FreeUrlCommand(command);
}

TEST(ParseSchemeUrl, FreeingNothingIsHarmless)
{
    FreeUrlCommand(NULL);
    FreeUrlParam(NULL);
}

// SchemeUrlGetJid over parsed texts: the first "jid" parameter, any case.
TEST(SchemeUrlGetJid, FirstJidParameterIgnoringCase)
{
    // The "jids" and "ajid" rows show the key must be "jid" as a whole, compared without case; an
    // empty value gives "" rather than NULL.
    const struct {
        const char* text;
        const char* jid; // NULL: none
    } cases[] = {
        {"vantri://chat/?jid=a@b", "a@b"},
        {"vantri://chat/?JiD=a@b", "a@b"},
        {"vantri://chat/?jid=first@b&jid=second@b", "first@b"},
        {"vantri://chat/?x=1&JID=up@b&jid=low@b", "up@b"},
        {"vantri://chat/?jid=", ""},
        {"vantri://chat/?jids=a@b", NULL},
        {"vantri://chat/?ajid=a@b", NULL},
        {"vantri://chat", NULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char* copy = StrDup(c.text);
        UrlCommand* command = ParseSchemeUrl(copy);
        ASSERT_NE(nullptr, command);
        char* jid = SchemeUrlGetJid(command);
        if (c.jid == NULL)
            EXPECT_EQ(nullptr, jid);
        else
            EXPECT_STREQ(c.jid, jid);
        // The jid is freed on its own, apart from the command it was taken from.
        free(jid);
        FreeUrlCommand(command);
        free(copy);
    }
    EXPECT_EQ(nullptr, SchemeUrlGetJid(NULL));
}

class UrlChatCommand : public ::testing::Test {
protected:
    // Runs once for the suite: the shared context plus two contacts, one with an ASCII jid and one
    // whose jid holds GBK bytes.
    static void SetUpTestSuite()
    {
        ShellTestContext();
        ShellTestAddUser("bob@vantri.test", "王博");
        // The jid is built from kGbkName so it matches the raw GBK bytes the parser leaves in the
        // URL.
        ShellTestAddUser((kGbkName + "@vantri.test").c_str(), "张三");
    }
    // The contact the chat command of text names, or NULL.
    static RosterContact* ContactOf(const std::string& text)
    {
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back(0);
        // A text that does not parse gives NULL, which UrlCommandChatContact receives as it is.
        UrlCommand* command = ParseSchemeUrl(copy.data());
        RosterContact* contact = UrlCommandChatContact(command);
        FreeUrlCommand(command);
        // The contact is still used after the command is freed, so it is the roster's entry, not
        // part of the command.
        return contact;
    }
};

// The rows show the command name is compared without case, a resource after "/" is dropped,
// percent escapes are not decoded, and other commands or a "?" glued to the command find no
// contact.
TEST_F(UrlChatCommand, KnownContactsOnly)
{
    const std::string gbkJid = kGbkName + "@vantri.test";
    const struct {
        std::string text;
        std::string jid; // the contact found; empty for none
    } cases[] = {
        {"vantri://chat/?jid=bob@vantri.test", "bob@vantri.test"},
        {"vantri://CHAT/?jid=bob@vantri.test", "bob@vantri.test"},
        {"vantri://chat/?jid=bob@vantri.test/Phone", "bob@vantri.test"},
        {"vantri://chat/?x=1&jid=" + gbkJid, gbkJid},
        {"vantri://chat/?jid=nobody@vantri.test", ""},
        {"vantri://chat/?jid=bob%40vantri.test", ""},
        {"vantri://chat/?jid=", ""},
        {"vantri://chat/?name=bob@vantri.test", ""},
        {"vantri://call/?jid=bob@vantri.test", ""},
        {"vantri://chat?jid=bob@vantri.test", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RosterContact* contact = ContactOf(c.text);
        // An empty jid marks a row where no contact may be found.
        if (c.jid.empty()) {
            EXPECT_EQ(nullptr, contact);
        } else {
            ASSERT_NE(nullptr, contact);
            EXPECT_EQ(c.jid, std::string(contact->jid));
        }
    }
    EXPECT_EQ(nullptr, UrlCommandChatContact(NULL));
}

TEST_F(UrlChatCommand, RunningWithoutMainWindowDoesNothing)
{
    // ShellTestContext never makes a main window, so this precondition holds for every test in the
    // process.
    ASSERT_EQ(nullptr, g_clientContext->mainWindow.load());
    char text[] = "vantri://chat/?jid=bob@vantri.test";
    UrlCommand* command = ParseSchemeUrl(text);
    ASSERT_NE(nullptr, command);
    // With no main window the chat command gives 0, the same result as a NULL command.
    EXPECT_EQ(0, RunUrlCommand(command));
    EXPECT_EQ(0, RunUrlCommand(NULL));
    FreeUrlCommand(command);
}

// CopyDataCommandText: at most cbData bytes, up to the first NUL; nothing
// for what is not the launcher's command line.
TEST(CopyDataCommandText, BoundedByCbData)
{
    // The literal holds a NUL inside, so sizeof(block) counts both parts and the final NUL while
    // strlen stops at the first; noNul has no terminator, leaving cbData as the only bound.
    char block[] = "vantri://chat/?jid=a@b\0tail";
    char noNul[8] = {'v', 'a', 'n', 't', 'r', 'i', ':', '/'};
    // Only dwData 0 is taken as the launcher's command line; a zero cbData or a NULL block gives
    // NULL, while a NUL as the first byte gives an empty text.
    const struct {
        const char* name;
        ULONG_PTR dwData;
        void* data;
        DWORD cbData;
        const char* text; // NULL: none
    } cases[] = {
        {"whole text with its NUL", 0, block, (DWORD)strlen(block) + 1, "vantri://chat/?jid=a@b"},
        {"stops at the NUL inside", 0, block, (DWORD)sizeof(block), "vantri://chat/?jid=a@b"},
        {"cut by cbData", 0, block, 10, "vantri://c"},
        {"no NUL within cbData", 0, noNul, (DWORD)sizeof(noNul), "vantri:/"},
        {"one byte", 0, block, 1, "v"},
        {"NUL first", 0, (void*)"\0abc", 4, ""},
        {"cbData 0", 0, block, 0, NULL},
        {"no block", 0, NULL, 10, NULL},
        {"other dwData", 1, block, (DWORD)sizeof(block), NULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Aggregate order follows COPYDATASTRUCT's fields: dwData, cbData, then lpData.
        COPYDATASTRUCT data = {c.dwData, c.cbData, c.data};
        char* text = CopyDataCommandText(&data);
        if (c.text == NULL)
            EXPECT_EQ(nullptr, text);
        else
            EXPECT_STREQ(c.text, text);
        free(text);
    }
    EXPECT_EQ(nullptr, CopyDataCommandText(NULL));
}

// The rows show at most one quote removed from each end, inner quotes kept, and a lone quote or a
// pair leaving "".
TEST(StripEnclosingQuotes, OneLeadingAndOneTrailing)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\"vantri://chat/?jid=a@b\"", "vantri://chat/?jid=a@b"},
        {"\"vantri://chat", "vantri://chat"},
        {"vantri://chat\"", "vantri://chat"},
        {"\"\"x\"\"", "\"x\""},
        {"a\"b", "a\"b"},
        {"\"\"", ""},
        {"\"", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char* copy = StrDup(c.in);
        EXPECT_STREQ(c.out, StripEnclosingQuotes(copy));
        free(copy);
    }
    EXPECT_EQ(nullptr, StripEnclosingQuotes(NULL));
}

// Rows give 0 for any text that starts with the lower-case scheme once its enclosing quotes are
// stripped, even an unknown command such as "nothing"; anything else, the capitalised scheme
// included, gives 1.
TEST(RunCommandLineText, OnlySchemeTextsAreCommands)
{
    const struct {
        const char* text;
        int result;
    } cases[] = {
        {"\"vantri://chat/?jid=bob@vantri.test\"", 0},
        {"vantri://nothing", 0},
        {"", 1},
        {"--help", 1},
        {"\"VANTRI://chat/?jid=a\"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char* copy = StrDup(c.text);
        EXPECT_EQ(c.result, RunCommandLineText(copy));
        free(copy);
    }
}

}  // namespace
