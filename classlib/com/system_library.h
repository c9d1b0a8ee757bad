/*
 * Libraries of the system loaded from the system folder only: a library
 * asked for by its bare name is searched for in the program's folder and the
 * working folder first, where anyone who can leave a file there could put
 * one of the same name. Used wherever a system library is loaded at run time
 * (the rich edit, GDI+, the imaging component, the browser's strings); any
 * thread.
 */
#ifndef VT_CLASSLIB_COM_SYSTEM_LIBRARY_H
#define VT_CLASSLIB_COM_SYSTEM_LIBRARY_H

#include <windows.h>

// Writes the full path of the system folder's file name ("riched20.dll")
// into path (capacity characters with the terminating zero). FALSE, and an
// empty path, when name is NULL, empty or holds a path separator, or the
// path does not fit.
BOOL SystemLibraryPath(const wchar_t* name, wchar_t* path, size_t capacity);

// Loads the system folder's library name (a bare file name) with the
// LoadLibraryEx flags (0, or LOAD_LIBRARY_AS_DATAFILE and the like); what
// it needs besides itself comes from the system folder too. The module
// (FreeLibrary releases it), or NULL with the system's last error when
// there is no such library there or name is no bare file name.
HMODULE SystemLibraryLoad(const wchar_t* name, DWORD flags = 0);

#endif
