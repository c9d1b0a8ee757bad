// The log writer: line format, level filter, day files, a folder that cannot
// be made, the queued mode and the seven-day clean-up, on real files.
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
#include "tests/support/wait.h"

using testsupport::LastCode;
using testsupport::ReadShared;
using testsupport::TempFolder;

namespace {

// "imclient" + local date of days ago + ".log"
std::string DayFileName(int daysAgo)
{
    // Steps back whole days of 86400 seconds and formats the local date; for daysAgo 1 this gives
    // yesterday's file name.
    time_t when = time(NULL) - (time_t)daysAgo * 86400;
    // Copied at once because localtime returns shared static storage that a later call overwrites.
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
        // Only logs is made; the imclient folder below it, where TodayPath looks, is left for
        // LogOpenFile to create.
        ASSERT_TRUE(CreateDirectoryA(folder_.Sub("logs").c_str(), NULL));
        LogInitModule(&log_, LOG_MODULE_CLIENT);
        SysSnprintf(log_.programDir, sizeof(log_.programDir), "%s", folder_.Path().c_str());
        log_.threadsStarted = 1;  // this test writes synchronously; no writer or clean-up threads
    }

    void TearDown() override
    {
        // Closes the file and the handles held in log_ so none outlasts the temporary folder, then
        // undoes config changes such as logLevel and logRetentionDays.
        FileClose(log_.file);
        log_.file = NULL;
        CloseHandle(log_.mutex);
        CloseHandle(log_.event);
        SetConfigDefaults();
    }

    std::string TodayPath() const { return folder_.Sub("logs\\imclient\\" + DayFileName(0)); }
    // ReadShared lets the test read the day file while the log still holds it open.
    std::string Today() const { return ReadShared(TodayPath()); }

    TempFolder folder_;
    ModuleLog log_;
};

TEST_F(LogTest, WritesTheLineFormatAndFlushesEachLine)
{
    ASSERT_EQ(0, LogOpenFile(&log_));
    // A line holds date and time, then tab-separated [tag], [LEVEL] and [number] fields and the
    // text, ending in CRLF; the second write shows that a NULL tag is written as [0].
    LogWrite(&log_, LOG_LEVEL_ERROR, "5A3F", 831, "text %s %d", "value", 42);
    LogWrite(&log_, LOG_LEVEL_DEBUG, NULL, 7, "second");
    std::string text = Today();  // read while the file is still open
    std::regex line("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\\[5A3F\\]\t\\[ERROR\\]\t\\[831\\]\ttext value 42\r\n"
                    "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\t\\[0\\]\t\\[DEBUG\\]\t\\[7\\]\tsecond\r\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char date[16];
    SysSnprintf(date, sizeof(date), "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    // The line must begin with today's local date, at offset 0.
    EXPECT_EQ(0u, text.find(date));
}

struct LevelCase {
    int configured;
    const char* expected;  // level texts written for levels 1..4 and 7, in order
};

TEST_F(LogTest, WritesOnlyLevelsUpToTheConfiguredOne)
{
    // With level 2 configured, only levels 1 and 2 are written (ERROR, MESSAGE); 5 adds levels 3
    // and 4; 9 also passes level 7; 0 passes none.
    const LevelCase cases[] = {
        {0, ""},
        {2, "ERROR,MESSAGE,"},
        {5, "ERROR,MESSAGE,LOWLEVEL,DEBUG,"},
        {9, "ERROR,MESSAGE,LOWLEVEL,DEBUG,MESSAGE,"},  // level 7 is written as MESSAGE
    };
    ASSERT_EQ(0, LogOpenFile(&log_));
    for (const LevelCase& c : cases) {
        g_clientConfig.logLevel = c.configured;
        // Only the lines after this size are compared, so earlier cases do not count.
        size_t before = Today().size();
        for (int level : {1, 2, 3, 4, 7}) LogWrite(&log_, level, NULL, level, "L");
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
    // The stored date is set to yesterday in struct tm form, so LogDateChanged sees that it
    // differs from today.
    log_.year = day.tm_year;
    log_.month = day.tm_mon;
    log_.day = day.tm_mday;
    ASSERT_TRUE(LogDateChanged(&log_));

    // This write notices the new day, closes yesterday's file and opens today's, after which the
    // stored date matches today.
    LogWrite(&log_, LOG_LEVEL_MESSAGE, NULL, 1, "after midnight");
    EXPECT_FALSE(LogDateChanged(&log_));
    EXPECT_EQ("", ReadShared(yesterday));
    EXPECT_NE(std::string::npos, Today().find("after midnight"));
    EXPECT_TRUE(DeleteFileA(yesterday.c_str()));  // yesterday's file was closed
}

TEST_F(LogTest, FolderThatCannotBeMadeLeavesLoggingOff)
{
    // The program folder does not exist, so its logs subfolder cannot be created.
    SysSnprintf(log_.programDir, sizeof(log_.programDir), "%s", folder_.Sub("missing").c_str());
    SetError(ERR_OK, NULL);
    // The failure returns 1, records ERR_DIR_CREATE and leaves the file NULL; later writes are
    // dropped and create no folders.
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
    // Under the default retention, files 0 and 6 days old stay and those 8 and 30 days old go;
    // names outside the imclient date pattern are never touched.
    const Entry entries[] = {
        {DayFileName(0), true},     {DayFileName(6), true},     {DayFileName(8), false},
        {DayFileName(30), false},   {"other2001-01-01.log", true}, {"imclient-notes.txt", true},
    };
    for (const Entry& e : entries) ASSERT_TRUE(testsupport::WriteWhole(dir + "\\" + e.name, "x"));
    // Marked read-only, yet the 8-day-old file is still expected to be deleted.
    SetFileAttributesA((dir + "\\" + DayFileName(8)).c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(0, LogCleanupProc(&log_));
    for (const Entry& e : entries) EXPECT_EQ(e.kept, testsupport::Exists(dir + "\\" + e.name)) << e.name;

    // With retention cut to 3 days, the 6-day-old file goes too, while today's stays.
    g_clientConfig.logRetentionDays = 3;
    LogCleanupProc(&log_);
    EXPECT_FALSE(testsupport::Exists(dir + "\\" + DayFileName(6)));
    EXPECT_TRUE(testsupport::Exists(dir + "\\" + DayFileName(0)));
}

// The queued mode's writer thread keeps its log for the rest of the run.
TempFolder* g_queuedFolder = NULL;
// Global because the writer thread goes on using this log after the test ends.
ModuleLog g_queuedLog;

TEST(LogQueuedTest, WriterThreadWritesQueuedLinesInOrder)
{
    SetConfigDefaults();
    g_queuedFolder = new TempFolder();
    ASSERT_TRUE(CreateDirectoryA(g_queuedFolder->Sub("logs").c_str(), NULL));
    LogInitModule(&g_queuedLog, LOG_MODULE_CLIENT);
    SysSnprintf(g_queuedLog.programDir, sizeof(g_queuedLog.programDir), "%s", g_queuedFolder->Path().c_str());
    ASSERT_EQ(0, LogOpenFile(&g_queuedLog));  // starts the writer thread
    // With syncLogging off, LogWrite queues the lines for the writer thread; it is set back on
    // once all three are queued.
    g_clientConfig.syncLogging = false;
    for (int i = 1; i <= 3; i++) LogWrite(&g_queuedLog, LOG_LEVEL_MESSAGE, "s", i, "queued %d", i);
    g_clientConfig.syncLogging = true;

    std::string path = g_queuedFolder->Sub("logs\\imclient\\" + DayFileName(0));
    std::string text;
    // Polls for up to 10000 ms until the third line reaches the file.
    PumpUntil([&] {
        text = ReadShared(path);
        return text.find("queued 3\r\n") != std::string::npos;
    }, 10000);
    // Exactly three lines, each tagged s at MESSAGE level, whose number field repeats in the text
    // through the backreference.
    std::regex lines("(.*\t\\[s\\]\t\\[MESSAGE\\]\t\\[(\\d)\\]\tqueued \\2\r\n){3}");
    EXPECT_TRUE(std::regex_match(text, lines)) << text;
    EXPECT_LT(text.find("queued 1"), text.find("queued 2"));
    EXPECT_LT(text.find("queued 2"), text.find("queued 3"));
    // The writer thread has emptied the queue.
    EXPECT_EQ(0, g_queuedLog.queued);
}

} // namespace
