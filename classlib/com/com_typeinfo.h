/*
 * Type information from the type library embedded in a vt_com module, and
 * IDispatch answered from it (GetIDsOfNames and Invoke through ITypeInfo).
 * Used by the dispatch and control helpers on the objects' thread; the cached
 * type information is released when the module may unload.
 */
#ifndef VT_CLASSLIB_COM_TYPEINFO_H
#define VT_CLASSLIB_COM_TYPEINFO_H

#include <windows.h>
#include <oaidl.h>

// Type information for guid (an interface or class id) from the type library
// in the module's own file. Fails with E_FAIL when the file name cannot be had
// or takes 260 characters, else with LoadTypeLib's or GetTypeInfoOfGuid's
// failure. The caller releases *info.
HRESULT LoadTypeInfoFromModule(HINSTANCE module, REFGUID guid, ITypeInfo** info);

// Lazily loaded type information of one interface or class of the module.
class CComTypeInfoHolder {
public:
    explicit CComTypeInfoHolder(const GUID* guid);

    // The type information (no reference added; valid until released), or NULL.
    ITypeInfo* Get();

    HRESULT GetTypeInfoCount(UINT* count);
    HRESULT GetTypeInfo(UINT index, ITypeInfo** info);
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids);
    // Calls a member of self (an interface of this type, dual or dispatch-only).
    HRESULT Invoke(IDispatch* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argError);

    void Release();

private:
    friend void ComTypeInfoHolderReleaseAll();

    const GUID* m_guid;
    ITypeInfo* m_info;        // as registered (the dispatch side of a dual interface)
    ITypeInfo* m_invokeInfo;  // the vtable side, for Invoke
    CComTypeInfoHolder* m_next;
};

// Releases the type information of every holder (the module is about to go).
void ComTypeInfoHolderReleaseAll();

#endif
