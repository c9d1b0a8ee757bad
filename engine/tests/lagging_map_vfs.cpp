// The lagging-map file system: every call goes to the platform's, but for
// the map, which hands out copies of the file taken when it was last mapped.
#include "engine/tests/lagging_map_vfs.h"

#include <stdlib.h>
#include <string.h>

#include <sqlite3.h>

namespace {

// One block per open file. szOsFile is sizeof(LaggingFile) plus the platform's szOsFile, so SQLite
// allocates both records together, and real points at the platform's record placed right after
// this one.
struct LaggingFile {
    sqlite3_file base;
    sqlite3_file* real; // the platform's file, right behind this record
    char* map;          // the copy handed out, NULL until the first fetch
    // Bytes in map. A fetch whose range ends past this size makes a new copy.
    sqlite3_int64 mapSize;
    // Replaced copies are kept until close because SQLite may still hold pages inside them. There
    // is no realloc of map in place for the same reason.
    char** retired; // earlier copies: pages fetched from them may still be read
    int retiredCount;
};

// Copy of the default file system taken at install. Its xOpen opens the real files, and its name
// is used to find it again on removal.
sqlite3_vfs g_laggingPlatform;
sqlite3_vfs g_laggingVfs;
// One methods table shared by every lagging file.
sqlite3_io_methods g_laggingMethods;
// Counts fetches of all files together; it is reset on each install.
int g_laggingFetches;

sqlite3_file* LaggingReal(sqlite3_file* file) { return ((LaggingFile*)file)->real; }

// Closes the platform's file only when its open gave it methods, then frees the current copy and
// every retired copy.
int LaggingClose(sqlite3_file* file)
{
    LaggingFile* f = (LaggingFile*)file;
    int rc = f->real->pMethods != NULL ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    free(f->map);
    for (int i = 0; i < f->retiredCount; i++)
        free(f->retired[i]);
    free(f->retired);
    return rc;
}

// This method and the ones below pass straight to the platform's file. Only xFetch and xUnfetch
// behave differently.
int LaggingRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return LaggingReal(f)->pMethods->xRead(LaggingReal(f), buffer, amount, offset);
}
int LaggingWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return LaggingReal(f)->pMethods->xWrite(LaggingReal(f), buffer, amount, offset);
}
int LaggingTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return LaggingReal(f)->pMethods->xTruncate(LaggingReal(f), size);
}
int LaggingSync(sqlite3_file* f, int flags) { return LaggingReal(f)->pMethods->xSync(LaggingReal(f), flags); }
int LaggingFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return LaggingReal(f)->pMethods->xFileSize(LaggingReal(f), size);
}
int LaggingLock(sqlite3_file* f, int level) { return LaggingReal(f)->pMethods->xLock(LaggingReal(f), level); }
int LaggingUnlock(sqlite3_file* f, int level) { return LaggingReal(f)->pMethods->xUnlock(LaggingReal(f), level); }
int LaggingCheckReservedLock(sqlite3_file* f, int* out)
{
    return LaggingReal(f)->pMethods->xCheckReservedLock(LaggingReal(f), out);
}
int LaggingFileControl(sqlite3_file* f, int op, void* arg)
{
    return LaggingReal(f)->pMethods->xFileControl(LaggingReal(f), op, arg);
}
int LaggingSectorSize(sqlite3_file* f) { return LaggingReal(f)->pMethods->xSectorSize(LaggingReal(f)); }
int LaggingDeviceCharacteristics(sqlite3_file* f)
{
    return LaggingReal(f)->pMethods->xDeviceCharacteristics(LaggingReal(f));
}

// A page of the copy taken when the file was last mapped; the map is taken
// again only when the range lies past it.
int LaggingFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** page)
{
    LaggingFile* f = (LaggingFile*)file;
    *page = NULL;
    // A copy is made only when there is none yet or the range ends past it. For example, with an
    // 8192-byte copy, a fetch at offset 4096 for 4096 bytes reuses the old bytes even after
    // writes; a fetch at offset 8192 for 4096 ends at 12288 and copies the file again.
    if (f->map == NULL || offset + amount > f->mapSize) {
        sqlite3_int64 size = 0;
        // When the size cannot be read, or the file is still too short, *page stays NULL and
        // SQLITE_OK tells SQLite to read the page with xRead.
        if (LaggingFileSize(file, &size) != SQLITE_OK || offset + amount > size)
            return SQLITE_OK; // past the end: the database reads the page instead
        char* copy = (char*)malloc((size_t)size);
        // The whole file is read in one call from offset 0. On failure the fetch again falls back
        // to xRead.
        if (copy == NULL || LaggingRead(file, copy, (int)size, 0) != SQLITE_OK) {
            free(copy);
            return SQLITE_OK;
        }
        // The old copy is retired, not freed, since pages handed out from it may still be read.
        if (f->map != NULL) {
            f->retired = (char**)realloc(f->retired, sizeof(char*) * (size_t)(f->retiredCount + 1));
            f->retired[f->retiredCount++] = f->map;
        }
        f->map = copy;
        f->mapSize = size;
    }
    // Counts only fetches that hand out a page.
    g_laggingFetches++;
    *page = f->map + offset;
    return SQLITE_OK;
}

// Nothing to release: copies live until the file is closed.
int LaggingUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

int LaggingOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    LaggingFile* f = (LaggingFile*)file;
    memset(f, 0, sizeof(*f));
    // The platform's file record lies directly after this one in the block SQLite allocated.
    f->real = (sqlite3_file*)(f + 1);
    int rc = g_laggingPlatform.xOpen(&g_laggingPlatform, name, f->real, flags, outFlags);
    // Without the platform's file there is nothing to close: no methods.
    f->base.pMethods = f->real->pMethods != NULL ? &g_laggingMethods : NULL;
    return rc;
}

} // namespace

// Registers a copy of the current default file system, with open and map replaced, as the new
// default.
bool LaggingMapVfsInstall()
{
    sqlite3_vfs* platform = sqlite3_vfs_find(NULL);
    if (platform == NULL)
        return false;
    // Already installed as the default: copying it again would overwrite g_laggingPlatform with
    // the lagging file system itself.
    if (platform == &g_laggingVfs)
        return true;
    g_laggingPlatform = *platform;
    g_laggingVfs = *platform;
    g_laggingVfs.zName = "lagging-map";
    // sqlite3_vfs_register links the structure into its own list, so the pNext copied from the
    // platform is cleared.
    g_laggingVfs.pNext = NULL;
    g_laggingVfs.szOsFile = (int)sizeof(LaggingFile) + platform->szOsFile;
    g_laggingVfs.xOpen = LaggingOpen;
    memset(&g_laggingMethods, 0, sizeof(g_laggingMethods));
    // Version 3 of sqlite3_io_methods is the one with xFetch and xUnfetch. The shared-memory
    // methods stay NULL from the memset.
    g_laggingMethods.iVersion = 3;
    g_laggingMethods.xClose = LaggingClose;
    g_laggingMethods.xRead = LaggingRead;
    g_laggingMethods.xWrite = LaggingWrite;
    g_laggingMethods.xTruncate = LaggingTruncate;
    g_laggingMethods.xSync = LaggingSync;
    g_laggingMethods.xFileSize = LaggingFileSize;
    g_laggingMethods.xLock = LaggingLock;
    g_laggingMethods.xUnlock = LaggingUnlock;
    g_laggingMethods.xCheckReservedLock = LaggingCheckReservedLock;
    g_laggingMethods.xFileControl = LaggingFileControl;
    g_laggingMethods.xSectorSize = LaggingSectorSize;
    g_laggingMethods.xDeviceCharacteristics = LaggingDeviceCharacteristics;
    g_laggingMethods.xFetch = LaggingFetch;
    g_laggingMethods.xUnfetch = LaggingUnfetch;
    g_laggingFetches = 0;
    return sqlite3_vfs_register(&g_laggingVfs, 1) == SQLITE_OK;
}

// Finds the platform's file system again by its saved name, unregisters the lagging one and makes
// the platform's the default.
void LaggingMapVfsRemove()
{
    sqlite3_vfs* platform = sqlite3_vfs_find(g_laggingPlatform.zName);
    sqlite3_vfs_unregister(&g_laggingVfs);
    if (platform != NULL)
        sqlite3_vfs_register(platform, 1);
}

int LaggingMapVfsFetches() { return g_laggingFetches; }
