/*
 * window_map.cpp - the window-to-object map: a hash map under a critical
 * section (the client's one lock kind where no mutex is asked for), so that
 * lookups from the window procedure stay in the process.
 */
#include "classlib/window_map.h"

#include <unordered_map>

namespace {

struct WindowMap {
    WindowMap() { ::InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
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
    ::EnterCriticalSection(&map.lock);
    auto found = map.objects.find(window);
    CWnd* object = found != map.objects.end() ? found->second : NULL;
    ::LeaveCriticalSection(&map.lock);
    return object;
}

BOOL WindowMapAdd(HWND window, CWnd* object)
{
    if (window == NULL || object == NULL)
        return FALSE;
    WindowMap& map = TheMap();
    BOOL added = FALSE;
    ::EnterCriticalSection(&map.lock);
    added = map.objects.emplace(window, object).second ? TRUE : FALSE;
    ::LeaveCriticalSection(&map.lock);
    return added;
}

void WindowMapRemove(HWND window, CWnd* object)
{
    WindowMap& map = TheMap();
    ::EnterCriticalSection(&map.lock);
    auto found = map.objects.find(window);
    if (found != map.objects.end() && found->second == object)
        map.objects.erase(found);
    ::LeaveCriticalSection(&map.lock);
}
