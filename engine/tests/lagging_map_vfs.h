// A SQLite file system for tests whose memory maps lag behind its writes: a
// mapped range shows the file as it was when the range was first mapped,
// and a map is taken again only when the file has grown past it. That is
// what a file system without one cache for maps and writes does (a network
// share, the disk of some virtual machines, where Wine then copies the file
// into memory instead of mapping it).
#ifndef VANTRI_ENGINE_TESTS_LAGGING_MAP_VFS_H
#define VANTRI_ENGINE_TESTS_LAGGING_MAP_VFS_H

// Makes the lagging file system the default for every database opened after
// it; false when SQLite refused it. Undone by LaggingMapVfsRemove.
bool LaggingMapVfsInstall();

// Makes the platform's file system the default again.
void LaggingMapVfsRemove();

// How many times a database read a page through a map since the install.
int LaggingMapVfsFetches();

#endif
