// VTRActive.exe as a program: copied with the stand-in client into a folder of
// its own and run in a job, with or without the stand-in receiver's windows.
// Every wait is on state: the launcher's exit (it sends synchronously, so the
// receiver's record is complete by then), a file the stand-in client writes,
// the job running empty.
#include "launcher/launcher_resource.h"
#include "launcher/tests/gbk_chars.h"
#include "launcher/tests/launcher_test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

class LauncherProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Any window already titled like the client's would change which path the launcher takes,
        // so the test stops first.
        ASSERT_TRUE(ClientTitledWindows().empty()) << "another window is titled like the client's main window";
    }

    // Runs the launcher in folder with a client window up: it must end with 0
    // and start nothing.
    LauncherRun RunWithClient(const LauncherFolder& folder, const std::string& arguments)
    {
        LauncherRun run = RunLauncher(folder, arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        // A count of one means the launcher ran alone in the job and started nothing.
        EXPECT_EQ(1u, run.processes) << "the launcher started something";
        // Waiting for the job to run empty means no process from this run is still alive when the
        // test goes on.
        EXPECT_TRUE(WaitForJobEmpty(run));
        return run;
    }

    // Runs the launcher in folder with no client window: it must end with 0
    // and start the stand-in client, whose record is returned.
    StartedClient RunWithoutClient(const LauncherFolder& folder, const std::string& arguments)
    {
        StartedClient started;
        std::string content;
        LauncherRun run = RunLauncher(folder, arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(0u, run.exitCode);
        EXPECT_EQ(2u, run.processes) << "the launcher and the client it started";
        // The test waits for the file the started client writes, because the launcher can exit
        // before the client has written it.
        EXPECT_TRUE(WaitForFile(folder.StartedFile(), &content)) << "the client was not started";
        EXPECT_TRUE(WaitForJobEmpty(run));
        // The record is parsed only after the job is empty, so the client has finished writing the
        // file.
        EXPECT_TRUE(ParseStartedFile(content, &started)) << content;
        return started;
    }

    // This is the start command with no arguments: the client's full path in double quotes, as
    // LauncherBuildStartCommand writes it.
    static std::wstring ClientCommand(const LauncherFolder& folder) { return L"\"" + folder.ClientPath() + L"\""; }
};

// Command lines and what must reach the client of each.
struct ForwardCase {
    const char* name;
    std::string arguments;
    std::string expected;
};

// Printing only the name keeps gtest output short for cases whose strings run past a thousand
// bytes.
void PrintTo(const ForwardCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForwardTest : public LauncherProcessTest, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ForwardTest, RunningClientReceivesTheTextWithItsNul)
{
    const ForwardCase& c = GetParam();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    Receiver receiver({L"Vantri"});
    ASSERT_TRUE(receiver.Ready());

    RunWithClient(folder, c.arguments);

    std::vector<ReceivedCopy> records = receiver.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(0, records[0].window);
    EXPECT_EQ(0u, records[0].wparam);
    EXPECT_EQ(0u, records[0].dwData);
    // cbData counts the NUL sent after the text.
    EXPECT_EQ(c.expected.size() + 1, records[0].cbData);
    EXPECT_EQ(c.expected + std::string(1, '\0'), records[0].bytes);
    // No started-client file means the launcher sent the text to the window and did not start a
    // client.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.StartedFile().c_str()));
    EXPECT_TRUE(receiver.Stop());
}

TEST_P(ForwardTest, WithoutClientTheClientStartsWithTheText)
{
    const ForwardCase& c = GetParam();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());

    StartedClient started = RunWithoutClient(folder, c.arguments);

    EXPECT_EQ(SW_SHOW, started.show);
    // The client sees one space and then the forwarded text. WideOfGbk gives the wide form of the
    // expected GBK bytes to compare with.
    EXPECT_EQ(ClientCommand(folder) + L" " + WideOfGbk(c.expected), started.commandLine);
}

// In Of2000CutTo1023, the 19-byte prefix plus 1981 'x' make 2000 bytes, cut to 19 + 1004 = 1023.
// In ChineseAtTheCutLeftOutWhole, 1022 + 2 passes the limit, so the character is dropped.
// LeadingChinese shows that high bytes at the start are not taken for blanks, and TrailingSpaces
// shows that blanks at the end are kept.
const ForwardCase forwardCases[] = {
    {"Url", "vantri://chat/?jid=zhangsan@example.com", "vantri://chat/?jid=zhangsan@example.com"},
    {"QuotesSpacesChinese", "\"vantri://chat/?jid=" GBK_ZHANG GBK_SAN "@example.com\" \"" GBK_ER " x\"  y",
     "\"vantri://chat/?jid=" GBK_ZHANG GBK_SAN "@example.com\" \"" GBK_ER " x\"  y"},
    {"LeadingChinese", GBK_ZHANG GBK_SAN " vantri://chat/", GBK_ZHANG GBK_SAN " vantri://chat/"},
    {"TrailingSpaces", "vantri://chat/?jid=a@b  ", "vantri://chat/?jid=a@b  "},
    {"Of2000CutTo1023", "vantri://chat/?jid=" + std::string(1981, 'x'), "vantri://chat/?jid=" + std::string(1004, 'x')},
    {"ChineseAtTheCutLeftOutWhole", std::string(1022, 'a') + GBK_ZHANG GBK_SAN, std::string(1022, 'a')},
};

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Cases, ForwardTest, ::testing::ValuesIn(forwardCases),
                         [](const ::testing::TestParamInfo<ForwardCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LauncherProcessTest, EmptyCommandLineWithClientSendsNothingAndStartsNothing)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    Receiver receiver({L"Vantri"});
    ASSERT_TRUE(receiver.Ready());

    RunWithClient(folder, "");

    EXPECT_TRUE(receiver.Records().empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(folder.StartedFile().c_str()));
    EXPECT_TRUE(receiver.Stop());
}

TEST_F(LauncherProcessTest, EmptyCommandLineWithoutClientStartsTheClientWithNoArguments)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());

    StartedClient started = RunWithoutClient(folder, "");

    EXPECT_EQ(SW_SHOW, started.show);
    // With no arguments, the start command is just the quoted path, with no trailing space.
    EXPECT_EQ(ClientCommand(folder), started.commandLine);
}

TEST_F(LauncherProcessTest, FolderWithSpacesAndChineseStartsTheClientBesideTheLauncher)
{
    // The quotes keep the spaces of the folder in one token, and the wide path keeps the Chinese
    // characters.
    LauncherFolder folder(L" with space \u5f20\u4e09"); // 张三
    ASSERT_TRUE(folder.Ready());

    StartedClient started = RunWithoutClient(folder, "vantri://chat/?jid=a@b");

    EXPECT_EQ(ClientCommand(folder) + L" vantri://chat/?jid=a@b", started.commandLine);
}

// A folder name with a character that GBK (and the system's code page) cannot
// hold: the launcher still finds the client beside itself.
TEST_F(LauncherProcessTest, FolderOutsideTheCodePageStartsTheClientBesideTheLauncher)
{
    LauncherFolder folder(L" \u00e4\u20ac"); // ä€
    ASSERT_TRUE(folder.Ready());

    StartedClient started = RunWithoutClient(folder, "vantri://chat/?jid=" GBK_ZHANG "@b");

    EXPECT_EQ(ClientCommand(folder) + L" vantri://chat/?jid=\u5f20@b", started.commandLine);
}

// Titles of the receiver's windows, and whether the launcher takes one of them
// for the client's main window.
struct TitleCase {
    const char* name;
    std::vector<std::wstring> titles;
    bool isClient;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowTitleTest : public LauncherProcessTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitleTest, OnlyVantriIgnoringCaseIsTheClient)
{
    const TitleCase& c = GetParam();
    const std::string text = "vantri://chat/?jid=a@b";
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    Receiver receiver(c.titles);
    ASSERT_TRUE(receiver.Ready());

    // isClient chooses the required outcome: either one record of the text with its NUL, or a
    // started client with the text and nothing received.
    if (c.isClient) {
        RunWithClient(folder, text);
        std::vector<ReceivedCopy> records = receiver.Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(text + std::string(1, '\0'), records[0].bytes);
    } else {
        StartedClient started = RunWithoutClient(folder, text);
        EXPECT_EQ(ClientCommand(folder) + L" " + WideOfGbk(text), started.commandLine);
        EXPECT_TRUE(receiver.Records().empty());
    }
    EXPECT_TRUE(receiver.Stop());
}

// Only "Vantri" in any letter case counts as the client. The logon title alone and the longer
// titles lead to a start.
const TitleCase windowTitleCases[] = {
    {"LowerCase", {L"vantri"}, true},
    {"UpperCase", {L"VANTRI"}, true},
    {"AmongOthers", {L"登录", L"Vantri", L"Notepad"}, true},
    {"LogonDialogOnly", {L"登录"}, false},
    {"LongerTitles", {L"Vantri ", L"Vantri - 登录", L"My Vantri"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowTitleTest, ::testing::ValuesIn(windowTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(LauncherProcessTest, TwoClientTitledWindowsGetOneSend)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    Receiver receiver({L"Vantri", L"vantri"});
    ASSERT_TRUE(receiver.Ready());

    RunWithClient(folder, "x");

    std::vector<ReceivedCopy> records = receiver.Records();
    ASSERT_EQ(1u, records.size());
    // std::string("x", 2) is "x" followed by its NUL.
    EXPECT_EQ(std::string("x", 2), records[0].bytes);
    EXPECT_TRUE(receiver.Stop());
}

// Another program's window with the client's title (Explorer on a folder
// named "Vantri"): it gets nothing, and the client is started.
TEST_F(LauncherProcessTest, AVantriWindowOfAnotherProgramIsNotTheClient)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    // The decoy's title matches the client's, so only the image check keeps the launcher from
    // taking it for the client.
    Receiver decoy({L"Vantri"}, L"");
    ASSERT_TRUE(decoy.Ready());

    StartedClient started = RunWithoutClient(folder, "vantri://chat/?jid=a@b");

    EXPECT_EQ(ClientCommand(folder) + L" vantri://chat/?jid=a@b", started.commandLine);
    EXPECT_TRUE(decoy.Records().empty());
    EXPECT_TRUE(decoy.Stop());
}

// The same window beside the running client: only the client gets the text.
TEST_F(LauncherProcessTest, TheClientIsFoundBesideAVantriWindowOfAnotherProgram)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    Receiver decoy({L"Vantri"}, L"");
    ASSERT_TRUE(decoy.Ready());
    Receiver client({L"Vantri"});
    ASSERT_TRUE(client.Ready());

    // Both windows are up when the launcher runs, so the search must pass over the decoy and still
    // find the client.
    RunWithClient(folder, "x");

    EXPECT_TRUE(decoy.Records().empty());
    std::vector<ReceivedCopy> records = client.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(std::string("x", 2), records[0].bytes);
    EXPECT_TRUE(decoy.Stop());
    EXPECT_TRUE(client.Stop());
}

TEST_F(LauncherProcessTest, MissingClientProgramStillEndsWithZeroAndLeavesNothing)
{
    LauncherFolder folder;
    ASSERT_TRUE(folder.Ready());
    // With the client's file gone the start fails, yet the launcher still exits with 0 and nothing
    // but the launcher ran in the job.
    ASSERT_TRUE(DeleteFileW(folder.ClientPath().c_str()));

    LauncherRun run = RunLauncher(folder, "vantri://chat/?jid=a@b");

    EXPECT_TRUE(run.finished);
    EXPECT_EQ(0u, run.exitCode);
    EXPECT_EQ(1u, run.processes);
    EXPECT_TRUE(WaitForJobEmpty(run));
}

TEST(LauncherResources, NamesAndIconAreInTheProgram)
{
    // LOAD_LIBRARY_AS_DATAFILE maps the program only to read its resources, without running any of
    // its code.
    HMODULE program = LoadLibraryExW(LauncherBuiltPath().c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program) << LauncherBuiltPath();
    wchar_t text[LAUNCHER_STRING_CHARS];

    // LoadStringW returns the number of characters copied: 9 for "VTRActive".
    EXPECT_EQ(9, LoadStringW(program, IDS_APP_TITLE, text, LAUNCHER_STRING_CHARS));
    EXPECT_STREQ(L"VTRActive", text);
    EXPECT_EQ(9, LoadStringW(program, IDC_VTRACTIVE, text, LAUNCHER_STRING_CHARS));
    EXPECT_STREQ(L"VTRACTIVE", text);
    const int sizes[] = {16, 32, 48};
    for (int size : sizes) {
        // The icon must load at each of the sizes 16, 32 and 48.
        HICON icon = (HICON)LoadImageW(program, MAKEINTRESOURCEW(IDI_VTRACTIVE), IMAGE_ICON, size, size, 0);
        EXPECT_NE(nullptr, icon) << size;
        if (icon != NULL)
            DestroyIcon(icon);
    }
    // Each loaded icon was destroyed inside the loop; FreeLibrary releases the mapping.
    FreeLibrary(program);
}

} // namespace
