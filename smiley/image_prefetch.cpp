/*
 * Background decoding of picture files for the image cache (see
 * image_prefetch.h).
 */
#include "smiley/image_prefetch.h"

#include <new>
#include <string>
#include <vector>

#include "smiley/gdiplus_runtime.h"

namespace {

// An entry moves only forward: QUEUED, then DECODING, then DONE or FAILED. It stays in the table
// in every state until ImagePrefetchStop, so a FAILED file is not decoded again.
enum PrefetchState { PREFETCH_QUEUED, PREFETCH_DECODING, PREFETCH_DONE, PREFETCH_FAILED };

// One named file: waiting, being decoded, or its strip.
struct PrefetchEntry {
    std::wstring name;
    int height = 0;
    PrefetchState state = PREFETCH_QUEUED;
    ImageStrip strip = NULL;  // the table's once decoded
    int frameCount = 0;
    SIZE frameSize = {0, 0};
    int* delays = NULL;       // the table's; NULL for one frame
};

// The table and its worker. The lock guards everything below it; the
// condition wakes the worker (new work, stop) and the waiting taker (a
// decode ended).
struct PrefetchTable {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE changed;
    std::vector<PrefetchEntry*> entries;
    HANDLE worker = NULL;
    bool stopping = false;
};

// Created only through Table(), which only ImagePrefetchQueue calls. Take, Count, Pending and Stop
// read it directly, so before the first queue they find NULL and do nothing.
PrefetchTable* g_table = NULL;

// Returning FALSE on a failed allocation makes InitOnceExecuteOnce fail, so Table() returns NULL
// and the one-time initialisation is not marked done.
BOOL CALLBACK InitTable(PINIT_ONCE, PVOID, PVOID*)
{
    g_table = new (std::nothrow) PrefetchTable;
    if (g_table == NULL)
        return FALSE;
    InitializeCriticalSection(&g_table->lock);
    InitializeConditionVariable(&g_table->changed);
    return TRUE;
}

PrefetchTable* Table()
{
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    return InitOnceExecuteOnce(&once, InitTable, NULL, NULL) ? g_table : NULL;
}

// The entry of (name, height), or NULL; the lock is held.
PrefetchEntry* Find(PrefetchTable* table, const wchar_t* name, int height)
{
    // Linear scan: the height must be equal and the name is compared ignoring case, so "A.gif" and
    // "a.GIF" at height 20 are one entry.
    for (PrefetchEntry* entry : table->entries)
        if (entry->height == height && _wcsicmp(entry->name.c_str(), name) == 0)
            return entry;
    return NULL;
}

// Decodes entry (its state PREFETCH_DECODING, set under the lock by the
// caller) without the lock, then records the result under it and wakes the
// waiters.
void Decode(PrefetchTable* table, PrefetchEntry* entry)
{
    // Width 0 with the entry's height asks LoadImageStrip to scale by height alone, as the cache
    // does for the same (file, height).
    SIZE requested = {0, entry->height};
    SIZE natural = {0, 0};
    ImageStrip strip = NULL;
    int frameCount = 0;
    SIZE frameSize = {0, 0};
    int* delays = NULL;
    // The decode runs unlocked so that Queue, Take, Count and Pending are not held up by a slow
    // file. Only this caller touches the entry meanwhile, because its state is DECODING.
    bool ok = LoadImageStrip(entry->name.c_str(), requested, &strip, &frameCount, &frameSize, &delays, &natural);
    EnterCriticalSection(&table->lock);
    if (ok) {
        entry->strip = strip;
        entry->frameCount = frameCount;
        entry->frameSize = frameSize;
        entry->delays = delays;
    }
    entry->state = ok ? PREFETCH_DONE : PREFETCH_FAILED;
    // One condition serves the worker and every waiting taker, so all are woken and each rechecks
    // its own state.
    WakeAllConditionVariable(&table->changed);
    LeaveCriticalSection(&table->lock);
}

// Makes and drops one object storage as every smiley's insertion does, so
// that the first insertion does not pay for the storage code's first run.
void WarmStorage()
{
    ILockBytes* bytes = NULL;
    IStorage* storage = NULL;
    if (SUCCEEDED(CreateILockBytesOnHGlobal(NULL, TRUE, &bytes)) &&
        SUCCEEDED(StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                               &storage)))
        storage->Release();
    if (bytes != NULL)
        bytes->Release();
}

DWORD WINAPI WorkerProc(void* parameter)
{
    PrefetchTable* table = (PrefetchTable*)parameter;
    // Decoders may be COM objects.
    HRESULT com = CoInitializeEx(NULL, COINIT_MULTITHREADED);
    // Done once per worker, before the first decode.
    WarmStorage();
    EnterCriticalSection(&table->lock);
    while (!table->stopping) {
        PrefetchEntry* next = NULL;
        // Files are decoded in the order they were queued; entries taken early by
        // ImagePrefetchTake are no longer QUEUED and are passed over.
        for (PrefetchEntry* entry : table->entries) {
            if (entry->state == PREFETCH_QUEUED) {
                next = entry;
                break;
            }
        }
        if (next == NULL) {
            // Sleeping releases the lock. A queue, a take or a stop wakes the worker, and it
            // rescans from the start.
            SleepConditionVariableCS(&table->changed, &table->lock, INFINITE);
            continue;
        }
        // Marked under the lock before unlocking, so a concurrent ImagePrefetchTake waits instead
        // of decoding the same entry a second time.
        next->state = PREFETCH_DECODING;
        LeaveCriticalSection(&table->lock);
        Decode(table, next);
        EnterCriticalSection(&table->lock);
    }
    LeaveCriticalSection(&table->lock);
    // Uninitialised only when CoInitializeEx succeeded, including S_FALSE for an already
    // initialised thread, to keep the calls balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

} // namespace

int ImagePrefetchQueue(const wchar_t* const* files, int count, int height)
{
    PrefetchTable* table = Table();
    if (table == NULL || GdiplusUnavailable())
        return -1;
    int queued = 0;
    EnterCriticalSection(&table->lock);
    // The worker is started on the first queue, or the first one after a stop. stopping is cleared
    // so that the new worker does not exit at once.
    if (table->worker == NULL) {
        table->stopping = false;
        table->worker = CreateThread(NULL, 0, WorkerProc, table, 0, NULL);
        if (table->worker != NULL)
            SetThreadPriority(table->worker, THREAD_PRIORITY_BELOW_NORMAL);
    }
    if (table->worker == NULL) {
        LeaveCriticalSection(&table->lock);
        return -1;
    }
    for (int i = 0; i < count; i++) {
        // NULL and empty names are skipped, and so is any (name, height) already in the table
        // whatever its state. For example, queuing {"a.gif", "A.GIF"} adds one entry and returns
        // 1.
        if (files[i] == NULL || files[i][0] == 0 || Find(table, files[i], height) != NULL)
            continue;
        PrefetchEntry* entry = new (std::nothrow) PrefetchEntry;
        // On allocation failure queuing ends early, and the count of files added so far is
        // returned.
        if (entry == NULL)
            break;
        entry->name = files[i];
        entry->height = height;
        table->entries.push_back(entry);
        queued++;
    }
    WakeAllConditionVariable(&table->changed);
    LeaveCriticalSection(&table->lock);
    return queued;
}

bool ImagePrefetchTake(const wchar_t* name, int height, ImageStrip* strip, int* frameCount, SIZE* frameSize,
                       const int** delays)
{
    PrefetchTable* table = g_table;
    if (table == NULL || name == NULL)
        return false;
    EnterCriticalSection(&table->lock);
    PrefetchEntry* entry = Find(table, name, height);
    // The state is set before the lock is released, so the worker skips this entry.
    if (entry != NULL && entry->state == PREFETCH_QUEUED) {
        // Needed now: decoded here rather than after the worker's other files.
        entry->state = PREFETCH_DECODING;
        LeaveCriticalSection(&table->lock);
        Decode(table, entry);
        EnterCriticalSection(&table->lock);
    }
    // A loop, because the condition is also signalled for other entries and for stops.
    while (entry != NULL && entry->state == PREFETCH_DECODING)
        SleepConditionVariableCS(&table->changed, &table->lock, INFINITE);
    bool ok = entry != NULL && entry->state == PREFETCH_DONE;
    if (ok) {
        *strip = entry->strip;
        *frameCount = entry->frameCount;
        *frameSize = entry->frameSize;
        *delays = entry->delays;
    }
    LeaveCriticalSection(&table->lock);
    return ok;
}

int ImagePrefetchCount()
{
    PrefetchTable* table = g_table;
    if (table == NULL)
        return 0;
    EnterCriticalSection(&table->lock);
    int count = (int)table->entries.size();
    LeaveCriticalSection(&table->lock);
    return count;
}

int ImagePrefetchPending()
{
    PrefetchTable* table = g_table;
    if (table == NULL)
        return 0;
    int pending = 0;
    EnterCriticalSection(&table->lock);
    for (const PrefetchEntry* entry : table->entries)
        if (entry->state == PREFETCH_QUEUED || entry->state == PREFETCH_DECODING)
            pending++;
    LeaveCriticalSection(&table->lock);
    return pending;
}

void ImagePrefetchStop()
{
    PrefetchTable* table = g_table;
    if (table == NULL)
        return;
    EnterCriticalSection(&table->lock);
    // The handle is copied under the lock. The wait happens unlocked, because the worker must
    // retake the lock to see stopping and leave its loop.
    HANDLE worker = table->worker;
    table->stopping = true;
    WakeAllConditionVariable(&table->changed);
    LeaveCriticalSection(&table->lock);
    if (worker != NULL) {
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }
    EnterCriticalSection(&table->lock);
    table->worker = NULL;
    for (PrefetchEntry* entry : table->entries) {
        // Strips are disposed only while GDI+ is available. Delay tables and entries are freed
        // either way.
        if (entry->strip != NULL && !GdiplusUnavailable())
            g_gdip.GdipDisposeImage(entry->strip);
        delete[] entry->delays;
        delete entry;
    }
    table->entries.clear();
    LeaveCriticalSection(&table->lock);
}
