/*
 * Type information from the module's own type library (see com_typeinfo.h).
 */
#include "classlib/com/com_typeinfo.h"

#include "classlib/com/com_module.h"

// Holders fetch type information from the module's own file on the first Get and keep it, together
// with the vtable-side type information of a dual interface, which Invoke uses. Every IDispatch
// method goes through Get, so a failed load shows up as E_FAIL or a count of zero, and the next
// call tries to load again. A holder that loaded links itself into g_holders, and
// ComTypeInfoHolderReleaseAll drops every reference before the module goes. No locking guards the
// list or the cached pointers.
static CComTypeInfoHolder* g_holders;  // every holder that has loaded something

HRESULT LoadTypeInfoFromModule(HINSTANCE module, REFGUID guid, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = NULL;
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    // A length of MAX_PATH means the name was cut short.
    if (length == 0 || length == MAX_PATH)
        return E_FAIL;
    ITypeLib* lib = NULL;
    HRESULT hr = LoadTypeLib(path, &lib);
    if (FAILED(hr))
        return hr;
    hr = lib->GetTypeInfoOfGuid(guid, info);
    lib->Release();
    return hr;
}

CComTypeInfoHolder::CComTypeInfoHolder(const GUID* guid) : m_guid(guid), m_info(NULL), m_invokeInfo(NULL), m_next(NULL)
{
}

ITypeInfo* CComTypeInfoHolder::Get()
{
    if (m_info)
        return m_info;
    if (FAILED(LoadTypeInfoFromModule(ComGetModule().GetInstance(), *m_guid, &m_info)))
        return NULL;
    // A dual interface is registered by its dispatch side; Invoke needs the
    // vtable side to call the methods.
    m_invokeInfo = m_info;
    // m_invokeInfo holds its own reference, so Release releases it separately even when it is the
    // same object as m_info.
    m_invokeInfo->AddRef();
    TYPEATTR* attr = NULL;
    if (SUCCEEDED(m_info->GetTypeAttr(&attr))) {
        bool dual = attr->typekind == TKIND_DISPATCH && (attr->wTypeFlags & TYPEFLAG_FDUAL);
        m_info->ReleaseTypeAttr(attr);
        HREFTYPE ref;
        ITypeInfo* vtable = NULL;
        // Index -1 asks a dual dispinterface for its paired vtable interface; if that lookup
        // fails, Invoke keeps using m_info.
        if (dual && SUCCEEDED(m_info->GetRefTypeOfImplType((UINT)-1, &ref)) &&
            SUCCEEDED(m_info->GetRefTypeInfo(ref, &vtable))) {
            m_invokeInfo->Release();
            m_invokeInfo = vtable;
        }
    }
    // A holder is linked only after a successful load.
    m_next = g_holders;
    g_holders = this;
    return m_info;
}

HRESULT CComTypeInfoHolder::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = Get() ? 1 : 0;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetTypeInfo(UINT index, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = NULL;
    if (index != 0)
        return DISP_E_BADINDEX;
    ITypeInfo* ti = Get();
    if (!ti)
        return E_FAIL;
    ti->AddRef();
    *info = ti;
    return S_OK;
}

HRESULT CComTypeInfoHolder::GetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids)
{
    ITypeInfo* ti = Get();
    if (!ti)
        return E_FAIL;
    return ti->GetIDsOfNames(names, count, ids);
}

HRESULT CComTypeInfoHolder::Invoke(IDispatch* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argError)
{
    if (!Get())
        return E_FAIL;
    return m_invokeInfo->Invoke(self, id, flags, params, result, excep, argError);
}

void CComTypeInfoHolder::Release()
{
    if (m_invokeInfo)
        m_invokeInfo->Release();
    if (m_info)
        m_info->Release();
    m_invokeInfo = NULL;
    m_info = NULL;
}

void ComTypeInfoHolderReleaseAll()
{
    while (g_holders) {
        CComTypeInfoHolder* holder = g_holders;
        // Each holder is unlinked before it is released, so the list ends up empty.
        g_holders = holder->m_next;
        holder->m_next = NULL;
        holder->Release();
    }
}
