// foundation_bench - throughput of the foundation's hot paths, so later
// changes can be compared: base64 encode/decode, MD5 and GBK to UTF-8 on a few
// MB, the hash table's put/get on 100,000 keys, and one log line written to
// disk at once (beside the same line written without the log's mutex, and
// the mutex's lock and release alone). Prints one figure a line
// as "name: value unit". Not a test; run it by hand under Wine.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/codecs.h"
#include "foundation/digest.h"
#include "foundation/client_config.h"
#include "foundation/hash_table.h"
#include "foundation/log.h"
#include "foundation/precise_clock.h"
#include "foundation/threads.h"
#include "foundation/log_codes.h"
#include "tests/support/median.h"

namespace {

const int DATA_SIZE = 4 << 20;
const int HASH_KEYS = 100000;
const int ROUNDS = 5;

// The median of ROUNDS runs of work, in seconds.
template <typename Work> double MedianOf(Work work)
{
    std::vector<double> runs;
    for (int round = 0; round < ROUNDS; round++) {
        double start = SysPreciseMs();
        work();
        runs.push_back((SysPreciseMs() - start) / 1000.0);
    }
    return Median(runs);
}

void PrintRate(const char* name, double bytes, double seconds)
{
    printf("%s: %.1f MB/s\n", name, bytes / (1024.0 * 1024.0) / seconds);
}

const int LOG_LINES = 1000;

// A trace line as the contact tree writes them, LOG_LINES times, in
// microseconds a line.
double LineMicros(ModuleLog* log)
{
    return MedianOf([&] {
               for (int i = 0; i < LOG_LINES; i++)
                   LogWrite(log, LOG_LEVEL_MESSAGE, NULL, LOG_CODE_BENCH, "SysLockMutex %d b", i);
           }) *
           1e6 / LOG_LINES;
}

// The log's per-line cost and its mutex's share, in a log folder of its own
// below the temporary folder. false when the log cannot be opened.
bool LogLines()
{
    ModuleLog log;
    LogInitModule(&log, LOG_MODULE_CLIENT);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    snprintf(log.programDir, sizeof(log.programDir), "%svantri_log_bench_%lu", temp, GetCurrentProcessId());
    CreateDirectoryA(log.programDir, NULL);
    CreateDirectoryA((std::string(log.programDir) + "\\logs").c_str(), NULL);
    if (LogOpenFile(&log) != 0) return false;
    g_clientConfig.logLevel = 5;
    g_clientConfig.syncLogging = true;
    double lock = MedianOf([&] {
        for (int i = 0; i < LOG_LINES; i++)
            if (SysLockMutex(-1, log.mutex) == 0) ReleaseMutex(log.mutex);
    }) * 1e6 / LOG_LINES;
    // Taken in turns, so that the disk's moods fall on both alike.
    std::vector<double> lines, unlockedLines;
    HANDLE mutex = log.mutex;
    for (int turn = 0; turn < 3; turn++) {
        lines.push_back(LineMicros(&log));
        log.mutex = NULL; // unlocked, as with a mutex that could not be made
        unlockedLines.push_back(LineMicros(&log));
        log.mutex = mutex;
    }
    double line = Median(lines), unlocked = Median(unlockedLines);
    printf("log_line_written: %.1f us\n", line);
    printf("log_line_written_without_mutex: %.1f us\n", unlocked);
    printf("log_mutex_lock_release: %.1f us\n", lock);
    printf("log_mutex_share_of_line: %.0f %%\n", 100.0 * lock / line);
    return true;
}

} // namespace

int main()
{
    SysInit();
    std::vector<char> bytes(DATA_SIZE);
    srand(1);
    for (char& c : bytes) c = (char)(rand() & 0xFF);

    std::vector<char> text(Base64EncodeRoom(DATA_SIZE, true) + 1);
    int textLength = 0;
    PrintRate("base64_encode", DATA_SIZE,
              MedianOf([&] { textLength = Base64Encode(bytes.data(), DATA_SIZE, text.data(), true); }));
    std::vector<char> decoded(Base64DecodeRoom(textLength));
    PrintRate("base64_decode", DATA_SIZE,
              MedianOf([&] { Base64Decode(text.data(), textLength, decoded.data()); }));

    char hex[DIGEST_HEX_SIZE];
    PrintRate("md5", DATA_SIZE, MedianOf([&] { Md5Hex(bytes.data(), DATA_SIZE, hex); }));

    // chat-like GBK text: Chinese characters with some ASCII between them
    std::string gbk;
    while ((int)gbk.size() < DATA_SIZE) {
        gbk += "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";
        gbk += " message 42, ";
    }
    PrintRate("gbk_to_utf8", (double)gbk.size(), MedianOf([&] { free(GbkToUtf8(gbk.c_str())); }));

    std::vector<std::string> keys(HASH_KEYS);
    for (int i = 0; i < HASH_KEYS; i++) keys[i] = "user" + std::to_string(i * 7919) + "@example.org";
    HashTable* table = NULL;
    double put = MedianOf([&] {
        HashDestroy(table);
        table = HashCreate(10);
        for (int i = 0; i < HASH_KEYS; i++) HashPut(table, keys[i].c_str(), &keys[i], table->flags);
    });
    int found = 0;
    double get = MedianOf([&] {
        found = 0;
        for (int i = 0; i < HASH_KEYS; i++) found += HashGet(table, keys[i].c_str(), table->flags) == &keys[i];
    });
    HashDestroy(table);
    printf("hash_put_100k: %.0f ops/s\n", HASH_KEYS / put);
    printf("hash_get_100k: %.0f ops/s\n", HASH_KEYS / get);
    return found == HASH_KEYS && LogLines() ? 0 : 1;
}
