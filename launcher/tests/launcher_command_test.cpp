// The launcher's arguments, the bounded command line, the folder of its own
// file and the client's start command, in ANSI under code page 936 (GBK).
// Each table runs in one test: the program runs alone (see CMakeLists.txt),
// so every test costs a start of Wine.
#include "launcher/launcher_command.h"
#include "launcher/tests/gbk_chars.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LauncherArguments, FollowTheProgramNameAndItsBlanks)
{
    ASSERT_EQ(936u, GetACP()) << "the tests run with the Chinese code page";
    const struct {
        const char* name;
        const char* commandLine;
        const char* expected;
    } cases[] = {
        {"Null", NULL, ""},
        {"QuotedProgram", "\"C:\\a b\\VTRActive.exe\" vantri://x", "vantri://x"},
        {"PlainProgram", "VTRActive.exe vantri://x", "vantri://x"},
        {"QuotedProgramOnly", "\"C:\\VTRActive.exe\"", ""},
        {"PlainProgramOnly", "VTRActive.exe", ""},
        {"ProgramAndBlanksOnly", "VTRActive.exe  \t ", ""},
        {"ChineseFirst", "\"C:\\VTRActive.exe\"   " GBK_ZHANG GBK_SAN " y ", GBK_ZHANG GBK_SAN " y "},
        {"TabsBetween", "C:\\VTRActive.exe\t\tz", "z"},
        {"ChineseInPlainProgram", "C:\\" GBK_ZHANG "\\VTRActive.exe " GBK_SAN, GBK_SAN},
        {"ChineseInQuotedProgram", "\"C:\\" GBK_ZHANG GBK_SAN "\\VTRActive.exe\" a", "a"},
        {"NoBlankAfterQuote", "\"C:\\VTRActive.exe\"arg", "arg"},
        {"UnclosedQuote", "\"C:\\VTRActive.exe arg", ""},
        {"QuotesInArguments", "VTRActive.exe \"a b\" \"c\"", "\"a b\" \"c\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(c.expected), std::string(LauncherArguments(c.commandLine)));
    }
}

TEST(LauncherCopyCommandLine, KeepsAPrefixOfAtMost1023BytesAndZeroFillsTheRest)
{
    ASSERT_EQ(936u, GetACP());
    const size_t WHOLE = (size_t)-1;
    std::string allChinese;
    for (int i = 0; i < 600; i++)
        allChinese += GBK_ZHANG;
    const struct {
        const char* name;
        std::string input;
        size_t expected; // bytes kept (a prefix of input), WHOLE for all of it
    } cases[] = {
        {"Empty", "", 0},
        {"Url", "vantri://chat/?jid=zhangsan@example.com", WHOLE},
        {"QuotesSpacesChinese", "\"vantri://chat/?jid=" GBK_ZHANG GBK_SAN "@example.com\"  x", WHOLE},
        {"Exactly1023", std::string(1023, 'a'), 1023},
        {"Of1024", std::string(1024, 'a'), 1023},
        {"Of2000", std::string(2000, 'b'), 1023},
        {"ChineseEndsAt1023", std::string(1021, 'a') + GBK_ZHANG + GBK_SAN, 1023},
        {"ChineseStraddles1023", std::string(1022, 'a') + GBK_ZHANG + GBK_SAN, 1022},
        {"AllChinese", allChinese, 1022},
        {"LoneLeadByteAtEnd", std::string("ab") + "\xD5", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t expected = c.expected == WHOLE ? c.input.size() : c.expected;
        char buffer[LAUNCHER_COMMAND_BUFFER];
        memset(buffer, 'X', sizeof(buffer));

        EXPECT_EQ(expected, LauncherCopyCommandLine(buffer, c.input.c_str()));
        EXPECT_EQ(c.input.substr(0, expected), std::string(buffer));
        EXPECT_EQ(std::string(sizeof(buffer) - expected, '\0'),
                  std::string(buffer + expected, sizeof(buffer) - expected));
    }
}

TEST(LauncherCopyCommandLine, NullGivesAnEmptyZeroFilledBuffer)
{
    char buffer[LAUNCHER_COMMAND_BUFFER];
    memset(buffer, 'X', sizeof(buffer));
    EXPECT_EQ(0u, LauncherCopyCommandLine(buffer, NULL));
    EXPECT_EQ(std::string(sizeof(buffer), '\0'), std::string(buffer, sizeof(buffer)));
}

TEST(LauncherFolderLength, EndsAfterTheLastRealBackslash)
{
    ASSERT_EQ(936u, GetACP());
    const struct {
        const char* name;
        const char* path;
        size_t expected;
    } cases[] = {
        {"Null", NULL, 0},
        {"NoFolder", "VTRActive.exe", 0},
        {"DriveRoot", "C:\\VTRActive.exe", 3},
        {"Nested", "C:\\Program Files\\Vantri\\VTRActive.exe", 24},
        {"ChineseFolder", "C:\\" GBK_ZHANG GBK_SAN "\\VTRActive.exe", 8},
        {"TrailByteInFileName", "C:\\app\\name" GBK_TRAIL_5C ".exe", 7},
        {"TrailByteBeforeSeparator", "C:\\app" GBK_TRAIL_5C "\\VTRActive.exe", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, LauncherFolderLength(c.path));
    }
}

TEST(LauncherBuildStartCommand, QuotesTheClientBesideTheLauncherAndAppendsTheCommandLine)
{
    ASSERT_EQ(936u, GetACP());
    const struct {
        const char* name;
        const char* moduleFile;
        const char* commandLine;
        const char* expected;
    } cases[] = {
        {"EmptyCommandLine", "C:\\app\\VTRActive.exe", "", "\"C:\\app\\VantriClient.exe\""},
        {"NullCommandLine", "C:\\app\\VTRActive.exe", NULL, "\"C:\\app\\VantriClient.exe\""},
        {"Url", "C:\\app\\VTRActive.exe", "vantri://chat/?jid=a@b.c",
         "\"C:\\app\\VantriClient.exe\" vantri://chat/?jid=a@b.c"},
        {"SpacesInFolder", "C:\\Program Files\\Vantri\\VTRActive.exe", "\"x y\"",
         "\"C:\\Program Files\\Vantri\\VantriClient.exe\" \"x y\""},
        {"ChineseFolder", "C:\\" GBK_ZHANG "\\VTRActive.exe", GBK_SAN,
         "\"C:\\" GBK_ZHANG "\\VantriClient.exe\" " GBK_SAN},
        {"TrailByteInFileName", "C:\\app\\v" GBK_TRAIL_5C ".exe", "x", "\"C:\\app\\VantriClient.exe\" x"},
        {"NoFolder", "VTRActive.exe", "x", "\"VantriClient.exe\" x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char* command = LauncherBuildStartCommand(c.moduleFile, c.commandLine);
        ASSERT_NE(nullptr, command);
        EXPECT_EQ(std::string(c.expected), std::string(command));
        HeapFree(GetProcessHeap(), 0, command);
    }
}

TEST(LauncherBuildStartCommand, HoldsALongFolderAndTheLongestCommandLine)
{
    std::string folder = "C:\\" + std::string(300, 'f') + "\\";
    std::string commandLine(LAUNCHER_COMMAND_MAX, 'c');
    char* command = LauncherBuildStartCommand((folder + "VTRActive.exe").c_str(), commandLine.c_str());
    ASSERT_NE(nullptr, command);
    EXPECT_EQ("\"" + folder + "VantriClient.exe\" " + commandLine, std::string(command));
    HeapFree(GetProcessHeap(), 0, command);
}

TEST(LauncherBuildStartCommand, NullModuleFileGivesNoCommand)
{
    EXPECT_EQ(nullptr, LauncherBuildStartCommand(NULL, "x"));
}

} // namespace
