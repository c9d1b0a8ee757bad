// Benchmark of the engine core: message-database figures on a messagelog of
// 1,000,000 rows over 100 conversations, each beside the plain single query
// on the same file, and the transport's loopback throughput beside a bare
// Winsock send. Prints one figure a line as "name: value unit". Not a test.
// RunCoreBench is called by bench_main.cpp.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include <sqlite3.h>
#include <winsock2.h>
#include <windows.h>

#include "engine/bench/bench.h"
#include "engine/message_db.h"
#include "engine/xmpp_transport.h"
#include "foundation/foundation.h"
#include "foundation/precise_clock.h"

namespace {

// 100 conversations of 10,000 rows each make the 1,000,000-row fixture.
const int kConversations = 100;
const int kRowsPerConversation = 10000;
// Each timed query runs 20 times after one unmeasured warm-up call, and the mean is reported.
const int kRepeats = 20;

std::string Peer(int conversation) { return "peer" + std::to_string(conversation) + "@example.org"; }

// One bulk transaction of the fixture rows (every tenth row holds "needle"),
// with a page cache large enough to build the indexes without spilling.
bool FillMessageLog(MessageLogDb* db)
{
    // A negative cache_size is in KiB, so -262144 asks for a 256 MiB page cache on this
    // connection.
    sqlite3_exec(db->db, "PRAGMA cache_size=-262144", NULL, NULL, NULL);
    sqlite3_exec(db->db, "BEGIN", NULL, NULL, NULL);
    sqlite3_stmt* insert = NULL;
    if (sqlite3_prepare_v2(db->db, db->messageInsertSql, -1, &insert, NULL) != SQLITE_OK)
        return false;
    long long ttime = 1300000000;
    // Rows are written round-robin over the conversations, so one conversation's rows are spread
    // through the table rather than stored together.
    for (int row = 0; row < kRowsPerConversation; row++) {
        for (int c = 0; c < kConversations; c++) {
            std::string peer = Peer(c);
            // Even rows are sent by me and odd rows are received, so each conversation holds 5,000
            // rows in each direction.
            bool outgoing = row % 2 == 0;
            // Rows 0, 10, 20 and so on contain " needle", which gives 1,000 matching rows per
            // conversation.
            std::string text = "message " + std::to_string(row) + (row % 10 == 0 ? " needle" : " hay") + " text";
            // Loop-local strings are bound with SQLITE_TRANSIENT so SQLite copies them before they
            // are destroyed, while literals can be bound with SQLITE_STATIC.
            sqlite3_bind_text(insert, 1, outgoing ? "me@example.org" : peer.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "VantriClient", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, outgoing ? peer.c_str() : "me@example.org", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, "VantriClient", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, "S1", -1, SQLITE_STATIC);
            // Rows 0 to 2 share ttime 1300000000, and rows 3 to 5 share the next second.
            sqlite3_bind_int64(insert, 6, ttime + row / 3); // several rows share a second
            sqlite3_bind_text(insert, 7, text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 8, "{\\rtf1 body}", -1, SQLITE_STATIC);
            sqlite3_bind_int(insert, 9, 1);
            sqlite3_bind_text(insert, 10, "message", -1, SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                return false;
            // Resetting lets the same prepared statement run again with the next row's bindings.
            sqlite3_reset(insert);
        }
    }
    sqlite3_finalize(insert);
    return sqlite3_exec(db->db, "COMMIT", NULL, NULL, NULL) == SQLITE_OK;
}

// Counts each row handed to it by incrementing the int behind userData. Returning 0 lets delivery
// go on.
int CountRows(void* userData, int, char**, char**)
{
    (*(int*)userData)++;
    return 0;
}

// The plain query of a page: both directions OR-ed, ordered by ttime,
// limit/offset; or the plain count.
int NaivePage(MessageLogDb* db, const char* a, const char* b, const char* search, int limit, int offset)
{
    // Both directions of the pair are OR-ed. ?3 and ?4 are the limit and offset, and ?5 is bound
    // only when searching.
    std::string sql = "SELECT tfrom,tfrom_resource,tto,tto_resource,tsessionid,ttime,txml,tbody,tbodytype,ttype "
                      "FROM messagelog WHERE ((tfrom=?1 AND tto=?2) OR (tfrom=?2 AND tto=?1))";
    if (search != NULL)
        sql += " AND txml LIKE ?5";
    sql += " ORDER BY ttime LIMIT ?3 OFFSET ?4";
    sqlite3_stmt* s = NULL;
    sqlite3_prepare_v2(db->db, sql.c_str(), -1, &s, NULL);
    sqlite3_bind_text(s, 1, a, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, b, -1, SQLITE_STATIC);
    sqlite3_bind_int(s, 3, limit);
    sqlite3_bind_int(s, 4, offset);
    // The pattern lives until the statement is finalized, as SQLITE_STATIC binding does not copy
    // it. For example, "needle" becomes "%needle%".
    std::string pattern = search != NULL ? std::string("%") + search + "%" : "";
    if (search != NULL)
        sqlite3_bind_text(s, 5, pattern.c_str(), -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        rows++;
    sqlite3_finalize(s);
    return rows;
}

int NaiveCount(MessageLogDb* db, const char* a, const char* b, const char* search)
{
    // Here the search pattern is parameter ?3, because this query has no limit or offset.
    std::string sql = "SELECT COUNT(*) FROM messagelog WHERE ((tfrom=?1 AND tto=?2) OR (tfrom=?2 AND tto=?1))";
    if (search != NULL)
        sql += " AND txml LIKE ?3";
    sqlite3_stmt* s = NULL;
    sqlite3_prepare_v2(db->db, sql.c_str(), -1, &s, NULL);
    sqlite3_bind_text(s, 1, a, -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, b, -1, SQLITE_STATIC);
    std::string pattern = search != NULL ? std::string("%") + search + "%" : "";
    if (search != NULL)
        sqlite3_bind_text(s, 3, pattern.c_str(), -1, SQLITE_STATIC);
    int count = 0;
    if (sqlite3_step(s) == SQLITE_ROW)
        count = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return count;
}

template <typename F> double MeanMs(F work)
{
    // The warm-up result is not timed, so the mean covers only the 20 repeats.
    work(); // warm the page cache
    double start = SysPreciseMs();
    for (int i = 0; i < kRepeats; i++)
        work();
    return (SysPreciseMs() - start) / kRepeats;
}

void Compare(const std::string& name, double ours, double naive)
{
    BenchFigure(name.c_str(), ours, "ms", 3);
    BenchFigure((name + "_naive").c_str(), naive, "ms", 3);
    // For example, naive 6 ms against ours 2 ms gives 3x. A zero time for ours reports 0 instead
    // of dividing by zero.
    BenchFigure((name + "_speedup").c_str(), ours > 0 ? naive / ours : 0, "x", 3);
}

void DatabaseFigures(const std::string& folder)
{
    MessageLogDb db;
    memset(&db, 0, sizeof(db));
    // The fixture is filled on the first open.
    if (MessageLogOpen(folder.c_str(), &db) != 0 || !FillMessageLog(&db)) {
        fprintf(stderr, "message database fixture failed\n");
        return;
    }
    // The figures are taken as the client sees its file: opened at login.
    MessageLogClose(&db);
    if (MessageLogOpen(folder.c_str(), &db) != 0) {
        fprintf(stderr, "message database fixture cannot be opened again\n");
        return;
    }
    const char* me = "me@example.org";
    std::string peer = Peer(42);
    std::string insertPeer = Peer(7);

    // The 2,000 inserted rows go to peer 7, so the counts and pages timed for peer 42 are
    // unchanged. For example, 500 ms gives 4,000 rows/s.
    double start = SysPreciseMs();
    for (int i = 0; i < 2000; i++) {
        std::string text = "inserted " + std::to_string(i);
        MessageLogEntry e = {me, "VantriClient", insertPeer.c_str(), "VantriClient", "S1", text.c_str(), "{\\rtf1}", 1};
        MessageLogInsert(&e, &db);
    }
    BenchFigure("MessageLogInsert", 2000.0 / ((SysPreciseMs() - start) / 1000.0), "rows/s", 3);

    for (int withSearch = 0; withSearch < 2; withSearch++) {
        const char* search = withSearch ? "needle" : NULL;
        std::string suffix = withSearch ? "_search" : "";
        // Without a search, MessageLogCount is compared with the naive count. With a search,
        // MessageLogCountPages is compared instead.
        Compare("MessageLogCount" + suffix,
                MeanMs([&] { withSearch ? MessageLogCountPages(&db, me, peer.c_str(), search)
                                        : MessageLogCount(peer.c_str(), me, &db); }),
                MeanMs([&] { NaiveCount(&db, me, peer.c_str(), search); }));
        if (withSearch == 0)
            Compare("MessageLogCountPages", MeanMs([&] { MessageLogCountPages(&db, me, peer.c_str(), NULL); }),
                    MeanMs([&] { NaiveCount(&db, me, peer.c_str(), NULL); }));
        // Peer 42 holds 10,000 rows, or 1,000 when searching for "needle".
        int count = NaiveCount(&db, me, peer.c_str(), search);
        // Pages is count divided by the page size, rounded up.
        int pages = (count + MESSAGE_LOG_PAGE_ROWS - 1) / MESSAGE_LOG_PAGE_ROWS;
        int remainder = count % MESSAGE_LOG_PAGE_ROWS;
        struct {
            const char* name;
            int page;
        } which[] = {{"first", 1}, {"middle", pages / 2}, {"last", pages}};
        for (auto& w : which) {
            int limit = w.page == 1 && remainder > 0 ? remainder : MESSAGE_LOG_PAGE_ROWS;
            // Page 1 holds the remainder when the count is not a multiple of the page size. For
            // example, count 120 with 50-row pages gives 3 pages and remainder 20, so page 1 is
            // limit 20 at offset 0, page 2 is at offset 20 and page 3 is at offset 70.
            int offset = w.page == 1 ? 0 : (remainder > 0 ? (w.page - 2) * 50 + remainder : (w.page - 1) * 50);
            int rows = 0;
            double ours = MeanMs([&] {
                // The counter restarts on each call, so it holds only the current run's rows.
                rows = 0;
                MessageLogLoadPage(w.page, me, &db, &rows, CountRows, peer.c_str(), search);
            });
            double naive = MeanMs([&] { NaivePage(&db, me, peer.c_str(), search, limit, offset); });
            Compare(std::string("MessageLogLoadPage_") + w.name + suffix, ours, naive);
        }
    }
    MessageLogClose(&db);
}

// Reads and drops everything from the accepted socket until it closes.
void Drain(SOCKET listener, long long* total)
{
    // Exactly one connection is accepted, and the 64 KiB buffer is reused for every read.
    SOCKET s = accept(listener, NULL, NULL);
    static char buffer[1 << 16];
    int n;
    // recv returns 0 when the sender closes and a negative value on error, and either one ends the
    // loop.
    while ((n = recv(s, buffer, sizeof(buffer), 0)) > 0)
        *total += n;
    closesocket(s);
}

SOCKET Listen(int* port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The port is zero from the memset, so the system picks a free port, and getsockname reads it
    // back.
    bind(s, (sockaddr*)&a, sizeof(a));
    listen(s, 1);
    int size = sizeof(a);
    getsockname(s, (sockaddr*)&a, &size);
    *port = ntohs(a.sin_port);
    return s;
}

void TransportFigures()
{
    // 100 MiB is 104,857,600 bytes.
    const int size = 100 * 1024 * 1024;
    std::string payload(size, 'x');
    int port = 0;

    SOCKET listener = Listen(&port);
    long long received = 0;
    // The drain thread accepts the single connection and reads while the sender writes.
    std::thread drain([&] { Drain(listener, &received); });
    XMPPTransport transport;
    XMPPTransportInit(&transport);
    XMPPTransportConnect(&transport, L"127.0.0.1", port);
    XMPPTransportSetNonBlocking(&transport, 1);
    double start = SysPreciseMs();
    XMPPTransportSend(size, &transport, payload.data());
    XMPPTransportClose(&transport);
    drain.join();
    // The time includes Close and the join, so it ends only when the receiver has read everything
    // and seen the close.
    double transportMs = SysPreciseMs() - start;
    closesocket(listener);

    listener = Listen(&port);
    received = 0;
    std::thread drain2([&] { Drain(listener, &received); });
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    a.sin_port = htons((u_short)port);
    connect(s, (sockaddr*)&a, sizeof(a));
    start = SysPreciseMs();
    int done = 0;
    // send may take fewer bytes than asked for, so the loop continues from the number already sent
    // and stops on an error or a zero return.
    while (done < size) {
        int n = send(s, payload.data() + done, size - done, 0);
        if (n <= 0)
            break;
        done += n;
    }
    closesocket(s);
    drain2.join();
    double bareMs = SysPreciseMs() - start;
    closesocket(listener);

    // For example, 100 MiB in 500 ms is reported as 200 MB/s.
    BenchFigure("XMPPTransportSend_100MB", size / 1048576.0 / (transportMs / 1000.0), "MB/s", 3);
    BenchFigure("winsock_send_100MB", size / 1048576.0 / (bareMs / 1000.0), "MB/s", 3);
    // A ratio above 1 means the transport finished faster than the bare socket loop.
    BenchFigure("XMPPTransportSend_vs_winsock", bareMs / transportMs, "x", 3);
}

} // namespace

void RunCoreBench(void)
{
    char base[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, base);
    // The process id in the folder name keeps concurrent runs apart.
    std::string folder = std::string(base) + "vantri-core-bench-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), NULL);
    DatabaseFigures(folder);
    // RemoveDirectoryA removes only an empty folder, so the database file is deleted first.
    DeleteFileA((folder + "\\messagelog.db").c_str());
    RemoveDirectoryA(folder.c_str());
    // The transport figures run after the database folder has been cleaned up.
    TransportFigures();
}
