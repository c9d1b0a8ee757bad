// Buffered files, whole-file reads, copy, folder wipe and enumeration, all in
// a private temporary folder.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <set>
#include <string>

#include "foundation/files.h"
#include "foundation/tests/temp_folder.h"
#include "foundation/thread_error.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::LastCode;

// Each test gets a fresh folder under the user's temporary path, and TearDown wipes it, so tests
// never see one another's files.
class FilesTest : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        char name[64];
        // Process id and tick count keep the name apart from parallel or earlier runs;
        // CreateDirectoryA fails on an existing folder, so a collision stops the test at SetUp.
        snprintf(name, sizeof(name), "vt_files_%lu_%lu", GetCurrentProcessId(), GetTickCount());
        folder = std::string(temp) + name;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL));
    }

    void TearDown() override
    {
        // WipeDirectory empties the folder but keeps it, as WipeEmptiesTheFolderAndKeepsIt checks,
        // so RemoveDirectoryA must follow.
        WipeDirectory(folder.c_str());
        RemoveDirectoryA(folder.c_str());
    }

    std::string PathOf(const std::string& name) const { return folder + "\\" + name; }

    // Size on disk as another reader sees it.
    long long DiskSize(const std::string& name) const
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        // A missing file gives -1; tests use this to prove that a file was never created or is
        // gone.
        if (!GetFileAttributesExA(PathOf(name).c_str(), GetFileExInfoStandard, &data))
            return -1;
        // The two 32-bit halves are joined into one 64-bit size.
        return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }

    // Whole content as another reader sees it; "(missing)" when it cannot be opened.
    std::string Contents(const std::string& name) const
    {
        // Sharing read and write lets this open succeed while the code under test still holds the
        // file, so it shows only what has reached the disk.
        HANDLE h = CreateFileA(PathOf(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return "(missing)";
        std::string result;
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(h, buffer, sizeof(buffer), &n, NULL) && n > 0)
            result.append(buffer, n);
        CloseHandle(h);
        return result;
    }

    void Write(const std::string& name, const std::string& data) const
    {
        // CREATE_ALWAYS truncates an existing file, so Write always leaves exactly the given
        // bytes.
        HANDLE h = CreateFileA(PathOf(name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << name;
        DWORD n = 0;
        WriteFile(h, data.data(), (DWORD)data.size(), &n, NULL);
        CloseHandle(h);
        // The ASSERTs here only leave this helper; the calling test goes on after a failure.
        ASSERT_EQ(data.size(), n);
    }
};

// A fixed seed makes the same bytes on every run, so a failing step can be repeated.
std::string SeededRandomBytes(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(length, 0);
    for (char& c : data)
        c = (char)(random() & 0xFF);
    return data;
}

TEST_F(FilesTest, SmallWritesAreGatheredUntilTheBufferWouldFill)
{
    std::string first = SeededRandomBytes(1000, 1), second = SeededRandomBytes(100, 2);
    BufferedFile* file = FileOpen(PathOf("log.txt").c_str(), true, true);
    ASSERT_NE(nullptr, file);
    // The first 1000 bytes are only buffered, so the disk still shows 0.
    EXPECT_EQ(1000, FileWrite(1000, file, first.data()));
    EXPECT_EQ(0, DiskSize("log.txt"));
    EXPECT_EQ(100, FileWrite(100, file, second.data()));
    // The next 100 would not fit beside the 1000, so the buffered 1000 are written out first and
    // the 100 wait in the buffer.
    EXPECT_EQ(1000, DiskSize("log.txt"));
    FileClose(file);
    EXPECT_TRUE(first + second == Contents("log.txt"));
}

TEST_F(FilesTest, LargeWriteLandsDirectlyAfterBufferedBytes)
{
    std::string head = "header", body = SeededRandomBytes(3000, 3);
    BufferedFile* file = FileOpen(PathOf("data.bin").c_str(), true, true);
    ASSERT_NE(nullptr, file);
    FileWrite((int)head.size(), file, head.data());
    // 3000 bytes exceed the buffer, so the 6 buffered bytes go out and the body follows them
    // directly: 6 + 3000 = 3006 on disk before any flush.
    EXPECT_EQ(3000, FileWrite(3000, file, body.data()));
    EXPECT_EQ(3006, DiskSize("data.bin"));
    EXPECT_TRUE(head + body == Contents("data.bin"));
    EXPECT_EQ(3006, FileTell(file));
    EXPECT_EQ(3006, FileSize(file));
    EXPECT_EQ(1, FileAtEnd(file));
    // A NULL format writes nothing and returns 0.
    EXPECT_EQ(0, FilePrintf(file, NULL));
    // "id:0042" is 7 characters; they stay buffered, so the disk size is still 3006 until
    // FileFlush brings it to 3013.
    EXPECT_EQ(7, FilePrintf(file, "%s:%04d", "id", 42));
    EXPECT_EQ(3006, DiskSize("data.bin"));
    EXPECT_EQ(0, FileFlush(file));
    EXPECT_EQ(3013, DiskSize("data.bin"));
    FileClose(file);
    EXPECT_TRUE(head + body + "id:0042" == Contents("data.bin"));
}

TEST_F(FilesTest, TruncateAndAppendModes)
{
    Write("mode.txt", "old content");
    // With the third argument false, the existing content is kept and the position starts at its
    // end (11), so the write appends.
    BufferedFile* file = FileOpen(PathOf("mode.txt").c_str(), false, false);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(11, FileTell(file));
    FileWrite(4, file, " new");
    FileClose(file);
    EXPECT_EQ("old content new", Contents("mode.txt"));

    // With the third argument true, the file is cut to 0 bytes on open.
    file = FileOpen(PathOf("mode.txt").c_str(), false, true);
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(0, DiskSize("mode.txt"));
    FileWrite(5, file, "fresh");
    FileClose(file);
    EXPECT_EQ("fresh", Contents("mode.txt"));

    // A missing file is created, even when nothing is written to it.
    file = FileOpen(PathOf("created.txt").c_str(), false, false);
    ASSERT_NE(nullptr, file);
    FileClose(file);
    EXPECT_EQ(0, DiskSize("created.txt"));
}

TEST_F(FilesTest, ReadNearTheEndReturnsWhatIsLeft)
{
    std::string data = SeededRandomBytes(500, 4);
    Write("read.bin", data);
    BufferedFile* file = FileOpenRead(PathOf("read.bin").c_str());
    ASSERT_NE(nullptr, file);
    char buffer[200];
    // 470 of 500 bytes leaves 30, so a 100-byte read returns 30 and a further read returns 0 and
    // sets the end flag.
    ASSERT_EQ(0, FileRawSeek(470, file));
    EXPECT_EQ(30, FileRead(100, file, buffer));
    EXPECT_EQ(data.substr(470), std::string(buffer, 30));
    EXPECT_EQ(0, FileRead(100, file, buffer));
    EXPECT_EQ(1, FileAtEnd(file));
    FileClose(file);
}

// Random read sizes across buffer refills and direct reads, with seeks in
// between, against the bytes that were written.
TEST_F(FilesTest, BufferedReadsMatchTheFile)
{
    std::string data = SeededRandomBytes(20000, 5);
    Write("random.bin", data);
    BufferedFile* file = FileOpenRead(PathOf("random.bin").c_str());
    ASSERT_NE(nullptr, file);
    std::mt19937 random(6);
    std::string buffer(5000, 0);
    long long position = 0;
    // About one step in ten seeks to a random point; read lengths are either 1024 to 4023 or 0 to
    // 1099, so reads are sometimes served from the buffer and sometimes done directly.
    for (int step = 0; step < 400; step++) {
        if (random() % 10 == 0) {
            position = random() % data.size();
            ASSERT_EQ(0, FileRawSeek(position, file));
        }
        int length = (random() % 4 == 0) ? (int)(1024 + random() % 3000) : (int)(random() % 1100);
        int got = FileRead(length, file, &buffer[0]);
        // A read near the end returns only what is left, never a negative count.
        long long expected = std::min<long long>(length, (long long)data.size() - position);
        ASSERT_EQ(expected, got) << "step " << step;
        ASSERT_TRUE(data.substr((size_t)position, (size_t)got) == buffer.substr(0, (size_t)got)) << "step " << step;
        position += got;
        // Both tell calls must agree with the position tracked here after every read, buffered or
        // not.
        ASSERT_EQ(position, FileTell(file));
        ASSERT_EQ(position, FileRawTell(file));
    }
    FileClose(file);
}

TEST_F(FilesTest, WriteThenReadBackThroughOneFile)
{
    BufferedFile* file = FileOpen(PathOf("rw.txt").c_str(), false, true);
    ASSERT_NE(nullptr, file);
    FileWrite(10, file, "0123456789");
    ASSERT_EQ(0, FileRawSeek(3, file)); // pending bytes reach the file first
    char buffer[8] = {0};
    EXPECT_EQ(4, FileRead(4, file, buffer));
    EXPECT_STREQ("3456", buffer);
    FileClose(file);
    // Reading back did not change the content the earlier write left on disk.
    EXPECT_EQ("0123456789", Contents("rw.txt"));
}

TEST_F(FilesTest, OpenFailures)
{
    EXPECT_EQ(nullptr, FileOpenRead(PathOf("missing.txt").c_str()));
    // A missing folder, a name longer than the path limit and a NULL path each give NULL instead
    // of a file.
    EXPECT_EQ(nullptr, FileOpen((folder + "\\no such folder\\x.txt").c_str(), false, true));
    std::string tooLong = folder + "\\" + std::string(300, 'x');
    EXPECT_EQ(nullptr, FileOpen(tooLong.c_str(), false, true));
    EXPECT_EQ(nullptr, FileOpen(NULL, false, true));

    SetError(ERR_OK, NULL);
    // A NULL file returns the error code and also records it as the thread's last error.
    EXPECT_EQ(ERR_FILE_WRITE, FileWrite(3, NULL, "abc"));
    EXPECT_EQ(ERR_FILE_WRITE, LastCode());
    char buffer[4];
    EXPECT_EQ(ERR_FILE_READ, FileRead(3, NULL, buffer));
    EXPECT_EQ(ERR_FILE_READ, LastCode());
    // Closing NULL must simply return.
    FileClose(NULL);

    // Writing through a read-only file fails and says so.
    Write("ro.txt", "abc");
    BufferedFile* file = FileOpenRead(PathOf("ro.txt").c_str());
    ASSERT_NE(nullptr, file);
    SetError(ERR_OK, NULL);
    // 2000 bytes cannot be buffered (1100 already could not), so the write reaches the read-only
    // handle at once and fails.
    EXPECT_EQ(ERR_FILE_WRITE, FileWrite(2000, file, SeededRandomBytes(2000, 7).data()));
    EXPECT_EQ(ERR_FILE_WRITE, LastCode());
    // The flush failure is kept in lastFailure as well as returned.
    EXPECT_EQ(ERR_FILE_SYNC, FileFlush(file));
    EXPECT_EQ(FILE_FAILURE_SYNC, file->lastFailure);
    FileClose(file);
    EXPECT_EQ("abc", Contents("ro.txt"));
}

TEST_F(FilesTest, WholeFileReads)
{
    // The bytes above 0x7F must come back unchanged; neither read converts text.
    std::string data = "<VantriClient>\xC4\xE3</VantriClient>";
    Write("conf.xml", data);
    char* text = ReadWholeFile(PathOf("conf.xml").c_str());
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(data, std::string(text));
    free(text);

    int size = -1;
    char* bytes = ReadFileData(PathOf("conf.xml").c_str(), &size);
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ((int)data.size(), size);
    EXPECT_EQ(data, std::string(bytes, size));
    free(bytes);

    Write("empty.xml", "");
    // An empty file gives NULL just as a missing one does; only the missing file is checked for
    // ERR_FILE_OPEN.
    EXPECT_EQ(nullptr, ReadWholeFile(PathOf("empty.xml").c_str()));
    SetError(ERR_OK, NULL);
    EXPECT_EQ(nullptr, ReadWholeFile(PathOf("missing.xml").c_str()));
    EXPECT_EQ(ERR_FILE_OPEN, LastCode());
    EXPECT_EQ(nullptr, ReadFileData(PathOf("missing.xml").c_str(), &size));
    // On failure the size is reset to 0, not left at the earlier 43 or the -1 it started from.
    EXPECT_EQ(0, size);
}

TEST_F(FilesTest, CopyAppendsToTheTarget)
{
    std::string source = SeededRandomBytes(5000, 8); // more than two copy chunks
    Write("source.bin", source);
    Write("target.bin", "existing");
    // The source is added after the target's existing bytes, not written over them.
    EXPECT_EQ(0, CopyFileData(PathOf("target.bin").c_str(), PathOf("source.bin").c_str()));
    EXPECT_TRUE("existing" + source == Contents("target.bin"));

    EXPECT_EQ(0, CopyFileData(PathOf("new.bin").c_str(), PathOf("source.bin").c_str()));
    EXPECT_TRUE(source == Contents("new.bin"));

    Write("exact.bin", SeededRandomBytes(2048, 9));
    // A target name with a space, and a source of 2048 bytes, must still copy byte for byte.
    EXPECT_EQ(0, CopyFileData(PathOf("exact copy.bin").c_str(), PathOf("exact.bin").c_str()));
    EXPECT_TRUE(Contents("exact.bin") == Contents("exact copy.bin"));

    struct Case {
        const char* name;
        std::string target;
        std::string source;
        int code;
    } failures[] = {
        {"missing source", PathOf("t1.bin"), PathOf("missing.bin"), ERR_FILE_OPEN},
        {"target folder missing", folder + "\\none\\t2.bin", PathOf("source.bin"), ERR_FILE_CREATE},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        SetError(ERR_OK, NULL);
        EXPECT_EQ(c.code, CopyFileData(c.target.c_str(), c.source.c_str()));
        EXPECT_EQ(c.code, LastCode());
    }
    // A copy whose source is missing leaves no target behind.
    EXPECT_EQ(-1, DiskSize("t1.bin"));
    EXPECT_EQ(ERR_FILE_OPEN, CopyFileData(NULL, PathOf("source.bin").c_str()));
}

TEST_F(FilesTest, WipeEmptiesTheFolderAndKeepsIt)
{
    std::string sub = PathOf("sub"), deeper = PathOf("sub\\deeper");
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(deeper.c_str(), NULL));
    Write("readonly.txt", "r");
    // A read-only file inside the folder must still be removed by the wipe.
    SetFileAttributesA(PathOf("readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Write("sub\\a.txt", "a");
    Write("sub\\deeper\\b.txt", "b");
    Write("sub\\\xd6\xd0\xce\xc4.txt", "gbk");  // a Chinese (GBK) file name

    EXPECT_EQ(0, WipeDirectory(folder.c_str()));
    DWORD attributes = GetFileAttributesA(folder.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    char name[FILE_PATH_MAX];
    DirHandle* dir = DirOpen(folder.c_str(), name);
    ASSERT_NE(nullptr, dir);
    std::set<std::string> left;
    // DirOpen already stands on the first entry, so the loop reads dir->name before calling
    // DirNext.
    do {
        left.insert(dir->name);
    } while (DirNext(dir));
    DirClose(dir);
    // Only the dot entries are left: files, read-only files, nested folders and the GBK-named file
    // are all gone.
    EXPECT_EQ((std::set<std::string>{".", ".."}), left);

    SetError(ERR_OK, NULL);
    // A missing folder gives a negative result and a negative last error code.
    EXPECT_LT(WipeDirectory(PathOf("missing").c_str()), 0);
    EXPECT_LT(LastCode(), 0);
}

TEST_F(FilesTest, DirOpenListsEntries)
{
    Write("one.txt", "1");
    Write("two.txt", "2");
    char name[FILE_PATH_MAX] = {0};
    // The path is kept as given, trailing backslash included, and the first entry's name is also
    // copied into the name buffer.
    DirHandle* dir = DirOpen((folder + "\\").c_str(), name);
    ASSERT_NE(nullptr, dir);
    EXPECT_EQ(folder + "\\", dir->path);
    std::set<std::string> names = {name};
    while (DirNext(dir))
        names.insert(dir->name);
    DirClose(dir);
    EXPECT_EQ((std::set<std::string>{".", "..", "one.txt", "two.txt"}), names);

    EXPECT_EQ(nullptr, DirOpen(PathOf("missing").c_str(), name));
    EXPECT_EQ(nullptr, DirOpen("", name)); // never the drive's root
    EXPECT_EQ(nullptr, DirOpen(NULL, name));
}

TEST_F(FilesTest, DeleteClearsReadOnly)
{
    Write("locked.txt", "x");
    SetFileAttributesA(PathOf("locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, FileDelete(PathOf("locked.txt").c_str()));
    EXPECT_EQ(-1, DiskSize("locked.txt"));
    // Deleting a file that is already gone still returns 0.
    EXPECT_EQ(0, FileDelete(PathOf("locked.txt").c_str()));
}

TEST(PathTest, AppendBackslash)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"", "\\"},
        {"C:\\logs", "C:\\logs\\"},
        {"C:\\logs\\", "C:\\logs\\"},
        {"C:\\\xC4\xE3", "C:\\\xC4\xE3\\"},
        {"C:\\\x81\x5C", "C:\\\x81\x5C\\"}, // a GBK character whose second byte is 0x5C
        {"C:\\\x81\x5C\\", "C:\\\x81\x5C\\"},
    };
    // The trailing byte 0x5C of a two-byte GBK character must not count as a backslash, so such a
    // path still gets one appended and a real trailing backslash is not doubled.
    for (const Case& c : cases) {
        char buffer[FILE_PATH_MAX];
        strcpy(buffer, c.path);
        EXPECT_STREQ(c.expected, AppendBackslash(buffer)) << c.path;
    }
    EXPECT_EQ(nullptr, AppendBackslash(NULL));
}

// The name a sent file is offered and shown under: never a folder of the
// sender's disk.
TEST(PathTest, PathFileNamePart)
{
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\docs\\plan.txt", "plan.txt"},
        {"Z:/work/gallery/source.bin", "source.bin"},
        {"C:\\docs/mixed\\last.doc", "last.doc"},
        {"plain.txt", "plain.txt"},
        {"C:\\docs\\", ""},
        {"C:\\\x81\x5C.txt", "\x81\x5C.txt"}, // a GBK character whose second byte is 0x5C
        {"C:\\\xC4\xE3\\\x81\x5C\x81\x5C", "\x81\x5C\x81\x5C"},
    };
    // Both '\\' and '/' end a folder; a path ending in a separator gives an empty name, and the
    // 0x5C trail byte of a GBK character is not a separator.
    for (const Case& c : cases)
        EXPECT_STREQ(c.expected, PathFileNamePart(c.path)) << c.path;
    EXPECT_EQ(nullptr, PathFileNamePart(NULL));
}

} // namespace

namespace {

// GetTempPathW's result already ends in a backslash, so a folder name can be appended directly;
// the returned length leaves out the NUL.
std::wstring WideTempFolder()
{
    wchar_t base[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, base);
    return std::wstring(base, length);
}

// A file with a Chinese name in folders whose names GBK holds, and does not
// hold ("ä", "€"): the file layer's GBK path names the very file that the
// wide name does, whatever the system's code page (the Western run of the
// tests holds this too).
TEST(WidePathTest, AChineseFileInFoldersOfAnyNameRoundTrips)
{
    const wchar_t* folders[] = {L"vt_\u6587\u4ef6\u5939", L"vt_\u00e4\u20ac_\u6587"}; // 文件夹; ä€_文
    const std::wstring fileName = L"\u62a5\u544a \u7b2c\u4e00\u671f.txt";            // 报告 第一期.txt
    for (const wchar_t* folderName : folders) {
        // The process id keeps runs apart; a folder left by an earlier run is accepted below.
        std::wstring folder = WideTempFolder() + folderName + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
        std::wstring wide = folder + L"\\" + fileName;
        // The GBK path is heap memory and is released with free at the end of the loop.
        char* path = FilePathFromWide(wide.c_str());
        ASSERT_NE(nullptr, path);
        BufferedFile* file = FileOpen(path, false, true);
        ASSERT_NE(nullptr, file) << path;
        EXPECT_EQ(5, FileWrite(5, file, "hello"));
        FileClose(file);
        // The file written through the GBK path is read back through the wide name, so both must
        // name the same file.
        EXPECT_EQ("hello", ReadTestFile(wide)) << "the wide name finds what the GBK path wrote";
        char* whole = ReadWholeFile(path);
        EXPECT_STREQ("hello", whole);
        free(whole);

        // The folder lists the file under its GBK name.
        char* gbkFolder = FilePathFromWide(folder.c_str());
        ASSERT_NE(nullptr, gbkFolder);
        char first[FILE_PATH_MAX];
        DirHandle* dir = DirOpen(gbkFolder, first);
        ASSERT_NE(nullptr, dir);
        bool listed = false;
        do
            listed = listed || strcmp(dir->name, "\xB1\xA8\xB8\xE6 \xB5\xDA\xD2\xBB\xC6\xDA.txt") == 0;
        while (DirNext(dir));
        DirClose(dir);
        EXPECT_TRUE(listed);
        EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, FileAttributes(gbkFolder) & FILE_ATTRIBUTE_DIRECTORY);

        FileDelete(path);
        // After deleting through the GBK path, the wide name no longer finds the file, and the
        // folder, now empty, can be removed.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(wide.c_str()));
        EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
        free(gbkFolder);
        free(path);
    }
}

TEST(WidePathTest, GbkPathsStayAsTheyAre)
{
    char* path = FilePathFromWide(L"C:\\\u6587\u4ef6\\a.txt"); // 文件
    // A path whose characters GBK can hold comes back as GBK bytes, with the ASCII parts
    // unchanged.
    EXPECT_STREQ("C:\\\xCE\xC4\xBC\xFE\\a.txt", path);
    free(path);
    EXPECT_EQ(nullptr, FilePathFromWide(NULL));
}

} // namespace
