/*
 * Counterpart of com_types.idl for C++: headers that widl generates from our
 * IDL files include this one for the COM base types. Include-only.
 */
#ifndef VT_CLASSLIB_COM_TYPES_H
#define VT_CLASSLIB_COM_TYPES_H

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

#endif
