/*
 * window_map.cpp - the window-to-object map: a hash map under a slim
 * reader/writer lock, so that lookups from the window procedure stay in the
 * process.
 */
#include "classlib/window_map.h"

#include <unordered_map>

namespace {

struct WindowMap {
    SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_map<HWND, CWnd*> objects;
};

// Made on first use and never destroyed: windows may still be detached
// while static objects are torn down.
WindowMap& TheMap()
{
    static WindowMap* map = new WindowMap();
    return *map;
}

}  // namespace

CWnd* WindowMapFind(HWND window)
{
    if (window == NULL)
        return NULL;
    WindowMap& map = TheMap();
    AcquireSRWLockShared(&map.lock);
    auto found = map.objects.find(window);
    CWnd* object = found != map.objects.end() ? found->second : NULL;
    ReleaseSRWLockShared(&map.lock);
    return object;
}

BOOL WindowMapAdd(HWND window, CWnd* object)
{
    if (window == NULL || object == NULL)
        return FALSE;
    WindowMap& map = TheMap();
    BOOL added = FALSE;
    AcquireSRWLockExclusive(&map.lock);
    added = map.objects.emplace(window, object).second ? TRUE : FALSE;
    ReleaseSRWLockExclusive(&map.lock);
    return added;
}

void WindowMapRemove(HWND window, CWnd* object)
{
    WindowMap& map = TheMap();
    AcquireSRWLockExclusive(&map.lock);
    auto found = map.objects.find(window);
    if (found != map.objects.end() && found->second == object)
        map.objects.erase(found);
    ReleaseSRWLockExclusive(&map.lock);
}
