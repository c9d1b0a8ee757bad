/*
 * Loading libraries of the system from the system folder (see
 * system_library.h).
 */
#include "classlib/com/system_library.h"

#include <wchar.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

BOOL SystemLibraryPath(const wchar_t* name, wchar_t* path, size_t capacity)
{
    if (path == NULL || capacity == 0)
        return FALSE;
    path[0] = 0;
    if (name == NULL || name[0] == 0 || wcspbrk(name, L"\\/:") != NULL)
        return FALSE;
    wchar_t folder[MAX_PATH];
    UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return FALSE;
    size_t nameLength = wcslen(name);
    if ((size_t)length + 1 + nameLength + 1 > capacity)
        return FALSE;
    wmemcpy(path, folder, length);
    path[length] = L'\\';
    wmemcpy(path + length + 1, name, nameLength + 1);
    return TRUE;
}

// Whether LoadLibraryEx takes the LOAD_LIBRARY_SEARCH_* flags: Windows 8 on,
// and Windows 7 with its update that brought AddDllDirectory.
static bool SearchFlagsKnown()
{
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel != NULL && ::GetProcAddress(kernel, "AddDllDirectory") != NULL;
}

HMODULE SystemLibraryLoad(const wchar_t* name, DWORD flags)
{
    wchar_t path[MAX_PATH + 64];
    if (!SystemLibraryPath(name, path, sizeof(path) / sizeof(path[0]))) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (SearchFlagsKnown())
        return ::LoadLibraryExW(name, NULL, flags | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The full path; the altered search finds what the library needs beside it.
    return ::LoadLibraryExW(path, NULL, flags | LOAD_WITH_ALTERED_SEARCH_PATH);
}
