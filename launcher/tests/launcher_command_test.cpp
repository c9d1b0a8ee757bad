// The launcher's wide command line in GBK, its arguments, the bounded command
// line (GBK whatever the system's code page), the folder of its own file and
// the client's start command (wide).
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
    // The cases cover quoted and plain names, Chinese in the name and in the arguments, a closing
    // quote with no blank after it (the arguments start right there), an unclosed quote
    // (everything is the name and nothing is left), and quotes inside the arguments, which come
    // back unchanged.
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
        // Both sides become std::string so that the texts are compared, not the pointers.
        EXPECT_EQ(std::string(c.expected), std::string(LauncherArguments(c.commandLine)));
    }
}

TEST(LauncherCopyCommandLine, KeepsAPrefixOfAtMost1023BytesAndZeroFillsTheRest)
{
    // (size_t)-1 marks rows whose whole input must survive; the loop replaces it with the input's
    // size.
    const size_t WHOLE = (size_t)-1;
    std::string allChinese;
    // 600 two-byte characters make 1200 bytes. 511 of them fit in 1022 bytes, and a 512th would
    // need 1024, so 1022 bytes are kept.
    for (int i = 0; i < 600; i++)
        allChinese += GBK_ZHANG;
    // ChineseEndsAt1023 fits with 1021 + 2 bytes, and its next character would reach 1025.
    // ChineseStraddles1023 needs 1024, so it stops at 1022. A lone lead byte before the NUL counts
    // as one byte, so "ab" plus that byte keeps all 3.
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
        // Filling the buffer with 'X' first shows that the function itself zeroes every byte after
        // the copy.
        memset(buffer, 'X', sizeof(buffer));

        EXPECT_EQ(expected, LauncherCopyCommandLine(buffer, c.input.c_str()));
        // std::string(buffer) stops at the first NUL, so this checks the kept prefix and that a
        // NUL follows it.
        EXPECT_EQ(c.input.substr(0, expected), std::string(buffer));
        // Every byte after the text, up to the end of the buffer, must be zero.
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

TEST(LauncherGbkCommandLine, IsTheWideCommandLineInGbk)
{
    // ä has no GBK form and comes out as "?". The empty wide text gives an empty text that is not
    // NULL.
    const struct {
        const char* name;
        const wchar_t* wide;
        const char* gbk;
    } cases[] = {
        {"Ascii", L"\"C:\\app\\VTRActive.exe\" vantri://x", "\"C:\\app\\VTRActive.exe\" vantri://x"},
        {"Chinese", L"VTRActive.exe vantri://chat/?jid=\u5f20\u4e09@b", "VTRActive.exe vantri://chat/?jid=" GBK_ZHANG GBK_SAN "@b"},
        {"OutsideGbk", L"a \u00e4", "a ?"},
        {"Empty", L"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char* gbk = LauncherGbkCommandLine(c.wide);
        ASSERT_NE(nullptr, gbk);
        EXPECT_EQ(std::string(c.gbk), std::string(gbk));
        // Freed on the process heap with HeapFree, as the function's contract requires.
        HeapFree(GetProcessHeap(), 0, gbk);
    }
    EXPECT_EQ(nullptr, LauncherGbkCommandLine(NULL));
}

TEST(LauncherFolderLength, EndsAfterTheLastBackslash)
{
    // Lengths count wide characters, so each character in the folder name costs one: "C:\张三\" is
    // 6, "C:\ä\" is 5 and "C:\Program Files\Vantri\" is 24.
    const struct {
        const char* name;
        const wchar_t* path;
        size_t expected;
    } cases[] = {
        {"Null", NULL, 0},
        {"NoFolder", L"VTRActive.exe", 0},
        {"DriveRoot", L"C:\\VTRActive.exe", 3},
        {"Nested", L"C:\\Program Files\\Vantri\\VTRActive.exe", 24},
        {"ChineseFolder", L"C:\\\u5f20\u4e09\\VTRActive.exe", 6},
        {"FolderOutsideGbk", L"C:\\\u00e4\\VTRActive.exe", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, LauncherFolderLength(c.path));
    }
}

TEST(LauncherBuildStartCommand, QuotesTheClientBesideTheLauncherAndAppendsTheCommandLine)
{
    // A NULL and an empty commandLine give the same quoted path with no trailing space. A GBK
    // commandLine comes out in wide form, and a folder outside GBK is copied unchanged because the
    // module file is never converted.
    const struct {
        const char* name;
        const wchar_t* moduleFile;
        const char* commandLine;
        const wchar_t* expected;
    } cases[] = {
        {"EmptyCommandLine", L"C:\\app\\VTRActive.exe", "", L"\"C:\\app\\VantriClient.exe\""},
        {"NullCommandLine", L"C:\\app\\VTRActive.exe", NULL, L"\"C:\\app\\VantriClient.exe\""},
        {"Url", L"C:\\app\\VTRActive.exe", "vantri://chat/?jid=a@b.c",
         L"\"C:\\app\\VantriClient.exe\" vantri://chat/?jid=a@b.c"},
        {"SpacesInFolder", L"C:\\Program Files\\Vantri\\VTRActive.exe", "\"x y\"",
         L"\"C:\\Program Files\\Vantri\\VantriClient.exe\" \"x y\""},
        {"ChineseFolderAndGbkCommandLine", L"C:\\\u5f20\\VTRActive.exe", GBK_SAN,
         L"\"C:\\\u5f20\\VantriClient.exe\" \u4e09"},
        {"FolderOutsideGbk", L"C:\\\u00e4\\VTRActive.exe", "x", L"\"C:\\\u00e4\\VantriClient.exe\" x"},
        {"NoFolder", L"VTRActive.exe", "x", L"\"VantriClient.exe\" x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t* command = LauncherBuildStartCommand(c.moduleFile, c.commandLine);
        ASSERT_NE(nullptr, command);
        EXPECT_EQ(std::wstring(c.expected), std::wstring(command));
        HeapFree(GetProcessHeap(), 0, command);
    }
}

TEST(LauncherBuildStartCommand, HoldsALongFolderAndTheLongestCommandLine)
{
    // The folder path is 304 characters, beyond MAX_PATH, and the command line is the longest text
    // LauncherCopyCommandLine keeps, so the size sum is checked at both extremes.
    std::wstring folder = L"C:\\" + std::wstring(300, L'f') + L"\\";
    std::string commandLine(LAUNCHER_COMMAND_MAX, 'c');
    wchar_t* command = LauncherBuildStartCommand((folder + L"VTRActive.exe").c_str(), commandLine.c_str());
    ASSERT_NE(nullptr, command);
    // ASCII bytes widen one to one, so the expected tail is built by copying each char.
    EXPECT_EQ(L"\"" + folder + L"VantriClient.exe\" " + std::wstring(commandLine.begin(), commandLine.end()),
              std::wstring(command));
    HeapFree(GetProcessHeap(), 0, command);
}

TEST(LauncherBuildStartCommand, NullModuleFileGivesNoCommand)
{
    // With no module file there is no folder to place the client in, so no command comes back.
    EXPECT_EQ(nullptr, LauncherBuildStartCommand(NULL, "x"));
}

} // namespace
