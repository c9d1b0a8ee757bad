// The log writer: line format, level filter, flushing (an ERROR line at once,
// the others by the writer thread and at process exit), day files, a folder
// that cannot be made, the queued mode and the seven-day clean-up, on real
// files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <regex>
#include <string>

#include "foundation/client_config.h"
#include "foundation/log.h"
#include "foundation/threads.h"
#include "temp_folder.h"

using testsupport::LastCode;
using testsupport::ReadShared;
using testsupport::TempFolder;

namespace {

// "imclient" + local date of days ago + ".log"
std::string DayFileName(int daysAgo)
{
    time_t when = time(NULL) - (time_t)daysAgo * 86400;
    struct tm local = *localtime(&when);
    char name[64];
    strftime(name, sizeof(name), "imclient%Y-%m-%d.log", &local);
    return name;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConfigDefaults();
        ASSERT_TRUE(CreateDirectoryA(folder_.Sub("logs").c_str(), NULL));
        LogInitModule(&log_, LOG_MODULE_CLIENT);
        SysSnprintf(log_.programDir, sizeof(log_.programDir), "%s", folder_.Path().c_str());
        log_.threadsStarted = 1;  // this test writes synchronously; no writer or clean-up threads
    }

    void TearDown() override
    {
        FileClose(log_.file);
        log_.file = NULL;
        CloseHandle(log_.mutex);
        CloseHandle(log_.event);
        SetConfigDefaults();
    }

    std::string TodayPath() const { return folder_.Sub("logs\\imclient\\" + DayFileName(0)); }
    std::string Today() const { return ReadShared(TodayPath()); }

    TempFolder folder_;
    ModuleLog log_;
};

TEST_F(LogTest, WritesTheLineFormatAndAnErrorLineAtOnce)
{
    ASSERT_EQ(0, LogOpenFile(&log_));
    LogWrite(&log_, LOG_LEVEL_DEBUG, NULL, 6, "first");
    LogWrite(&log_, LOG_LEVEL_ERROR, "5A3F", 831, "text %s %d", "value", 42);
    // an error line is on disk when LogWrite returns, with every line before it
    std::string atOnce = Today();  // read while the file is still open
    EXPECT_NE(std::string::npos, atOnce.find("\tfirst\r\n")) << atOnce;
    EXPECT_NE(std::string::npos, atOnce.find("\ttext value 42\r\n")) << atOnce;
    LogWrite(&log_, LOG_LEVEL_DEBUG, NULL, 7, "second");
    LogFlush(&log_);
    std::string text = Today().substr(atOnce.size());
    std::regex line("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\\[0\\]\t\\[DEBUG\\]\t\\[7\\]\tsecond\r\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    std::regex both("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\\[0\\]\t\\[DEBUG\\]\t\\[6\\]\tfirst\r\n"
                    "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\\[5A3F\\]\t\\[ERROR\\]\t\\[831\\]\ttext value 42\r\n");
    EXPECT_TRUE(std::regex_match(atOnce, both)) << atOnce;
    text = atOnce;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    SysSnprintf(date, sizeof(date), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(0u, text.find(date));
}

struct LevelCase {
    int configured;
    const char* expected;  // level texts written for levels 1..4 and 7, in order
};

TEST_F(LogTest, WritesOnlyLevelsUpToTheConfiguredOne)
{
    const LevelCase cases[] = {
        {0, ""},
        {2, "ERROR,MESSAGE,"},
        {5, "ERROR,MESSAGE,LOWLEVEL,DEBUG,"},
        {9, "ERROR,MESSAGE,LOWLEVEL,DEBUG,MESSAGE,"},  // level 7 is written as MESSAGE
    };
    ASSERT_EQ(0, LogOpenFile(&log_));
    for (const LevelCase& c : cases) {
        g_clientConfig.logLevel = c.configured;
        size_t before = Today().size();
        for (int level : {1, 2, 3, 4, 7}) LogWrite(&log_, level, NULL, level, "L");
        EXPECT_EQ(c.configured >= 1, LogWanted(&log_, LOG_LEVEL_ERROR)) << c.configured;
        EXPECT_EQ(c.configured >= 4, LogWanted(&log_, LOG_LEVEL_DEBUG)) << c.configured;
        LogFlush(&log_);
        std::string written = Today().substr(before);
        std::string levels;
        std::smatch match;
        std::regex levelText("\\[([A-Z]+)\\]\t\\[\\d+\\]\tL\r\n");
        for (auto it = std::sregex_iterator(written.begin(), written.end(), levelText); it != std::sregex_iterator();
             ++it)
            levels += (*it)[1].str() + ",";
        EXPECT_EQ(c.expected, levels) << c.configured;
    }
}

TEST_F(LogTest, FirstLineOfANewDayGoesToThatDaysFile)
{
    // the log holds yesterday's file, as it would just after midnight
    ASSERT_TRUE(CreateDirectoryA(folder_.Sub("logs\\imclient").c_str(), NULL));
    std::string yesterday = folder_.Sub("logs\\imclient\\" + DayFileName(1));
    log_.file = FileOpen(yesterday.c_str(), true, false);
    ASSERT_NE(nullptr, log_.file);
    time_t when = time(NULL) - 86400;
    struct tm day = *localtime(&when);
    log_.year = day.tm_year;
    log_.month = day.tm_mon;
    log_.day = day.tm_mday;
    ASSERT_TRUE(LogDateChanged(&log_));
    // a line of the old day still in the buffer when midnight passes
    ASSERT_EQ(10, FileWrite(10, log_.file, "late line\n"));
    log_.unflushed = 1;

    LogWrite(&log_, LOG_LEVEL_MESSAGE, NULL, 1, "after midnight");
    LogFlush(&log_);
    EXPECT_FALSE(LogDateChanged(&log_));
    EXPECT_EQ("late line\n", ReadShared(yesterday));
    EXPECT_NE(std::string::npos, Today().find("after midnight"));
    EXPECT_TRUE(DeleteFileA(yesterday.c_str()));  // yesterday's file was closed
}

TEST_F(LogTest, FolderThatCannotBeMadeLeavesLoggingOff)
{
    SysSnprintf(log_.programDir, sizeof(log_.programDir), "%s", folder_.Sub("missing").c_str());
    SetError(ERR_OK, NULL);
    EXPECT_EQ(1, LogOpenFile(&log_));
    EXPECT_EQ(ERR_DIR_CREATE, LastCode());
    EXPECT_EQ(nullptr, log_.file);
    LogWrite(&log_, LOG_LEVEL_ERROR, NULL, 1, "lost");
    EXPECT_FALSE(testsupport::Exists(folder_.Sub("missing")));
}

TEST_F(LogTest, CleanupKeepsTheLastSevenDaysAndOtherFiles)
{
    std::string dir = folder_.Sub("logs\\imclient");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), NULL));
    struct Entry {
        std::string name;
        bool kept;
    };
    const Entry entries[] = {
        {DayFileName(0), true},     {DayFileName(6), true},     {DayFileName(8), false},
        {DayFileName(30), false},   {"other2001-01-01.log", true}, {"imclient-notes.txt", true},
    };
    for (const Entry& e : entries) ASSERT_TRUE(testsupport::WriteWhole(dir + "\\" + e.name, "x"));
    SetFileAttributesA((dir + "\\" + DayFileName(8)).c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(0, LogCleanupProc(&log_));
    for (const Entry& e : entries) EXPECT_EQ(e.kept, testsupport::Exists(dir + "\\" + e.name)) << e.name;

    g_clientConfig.logRetentionDays = 3;
    LogCleanupProc(&log_);
    EXPECT_FALSE(testsupport::Exists(dir + "\\" + DayFileName(6)));
    EXPECT_TRUE(testsupport::Exists(dir + "\\" + DayFileName(0)));
}

// Prepares log in a new folder (kept for the rest of the run, as the
// writer thread that LogOpenFile starts keeps the log) and opens its file.
void OpenThreadedLog(TempFolder** folder, ModuleLog* log)
{
    SetConfigDefaults();
    *folder = new TempFolder();
    ASSERT_TRUE(CreateDirectoryA((*folder)->Sub("logs").c_str(), NULL));
    LogInitModule(log, LOG_MODULE_CLIENT);
    SysSnprintf(log->programDir, sizeof(log->programDir), "%s", (*folder)->Path().c_str());
    ASSERT_EQ(0, LogOpenFile(log));  // starts the writer thread
}

// The writer thread flushes: a line below ERROR reaches the disk without any
// further call.
TempFolder* g_flushedFolder = NULL;
ModuleLog g_flushedLog;

TEST(LogFlushTest, WriterThreadFlushesWrittenLines)
{
    OpenThreadedLog(&g_flushedFolder, &g_flushedLog);
    if (::testing::Test::HasFatalFailure()) return;
    LogWrite(&g_flushedLog, LOG_LEVEL_DEBUG, "s", 5, "waits for the timer");

    std::string path = g_flushedFolder->Sub("logs\\imclient\\" + DayFileName(0));
    std::string text;
    for (int i = 0; i < 200 && text.find("waits for the timer\r\n") == std::string::npos; i++) {
        Sleep(50);
        text = ReadShared(path);
    }
    EXPECT_NE(std::string::npos, text.find("\t[s]\t[DEBUG]\t[5]\twaits for the timer\r\n")) << text;
}

// The child side of the exit case: writes one line to the process's log in
// the folder the parent names, with no writer thread, and ends the process
// normally. Run only by LogExitTest.
TEST(LogExitChild, DISABLED_WritesALineAndExits)
{
    char folder[MAX_PATH];
    ASSERT_NE(0u, GetEnvironmentVariableA("VT_LOG_EXIT_FOLDER", folder, sizeof(folder)));
    SetConfigDefaults();
    LogInit();
    SysSnprintf(g_moduleLog.programDir, sizeof(g_moduleLog.programDir), "%s", folder);
    g_moduleLog.threadsStarted = 1;  // only the exit flush may write the line
    ASSERT_EQ(0, LogOpenFile(&g_moduleLog));
    LogWrite(&g_moduleLog, LOG_LEVEL_MESSAGE, NULL, 9, "last words");
    ASSERT_EQ(1, g_moduleLog.unflushed);
}

TEST(LogExitTest, LinesWaitingInTheBufferReachTheDiskAtExit)
{
    TempFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.Sub("logs").c_str(), NULL));
    SetEnvironmentVariableA("VT_LOG_EXIT_FOLDER", folder.Path().c_str());
    char self[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(NULL, self, sizeof(self)));
    std::string command = std::string("\"") + self +
                          "\" --gtest_also_run_disabled_tests --gtest_filter=LogExitChild.DISABLED_WritesALineAndExits";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child = {};
    ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child));
    SetEnvironmentVariableA("VT_LOG_EXIT_FOLDER", NULL);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(child.hProcess, 60000));
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(0u, code);
    std::string text = ReadShared(folder.Sub("logs\\imclient\\" + DayFileName(0)));
    EXPECT_NE(std::string::npos, text.find("\t[0]\t[MESSAGE]\t[9]\tlast words\r\n")) << text;
}

// The queued mode's writer thread keeps its log for the rest of the run.
TempFolder* g_queuedFolder = NULL;
ModuleLog g_queuedLog;

TEST(LogQueuedTest, WriterThreadWritesQueuedLinesInOrder)
{
    OpenThreadedLog(&g_queuedFolder, &g_queuedLog);
    if (::testing::Test::HasFatalFailure()) return;
    g_clientConfig.syncLogging = false;
    for (int i = 1; i <= 3; i++) LogWrite(&g_queuedLog, LOG_LEVEL_MESSAGE, "s", i, "queued %d", i);
    g_clientConfig.syncLogging = true;

    std::string path = g_queuedFolder->Sub("logs\\imclient\\" + DayFileName(0));
    std::string text;
    for (int i = 0; i < 200 && text.find("queued 3\r\n") == std::string::npos; i++) {
        Sleep(50);
        text = ReadShared(path);
    }
    std::regex lines("(.*\t\\[s\\]\t\\[MESSAGE\\]\t\\[(\\d)\\]\tqueued \\2\r\n){3}");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
    EXPECT_LT(text.find("queued 1"), text.find("queued 2"));
    EXPECT_LT(text.find("queued 2"), text.find("queued 3"));
    EXPECT_EQ(0, g_queuedLog.queued);
}

} // namespace
