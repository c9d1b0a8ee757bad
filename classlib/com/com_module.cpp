/*
 * The module object of a vt_com in-process server, its class factory and the
 * table-driven QueryInterface (see com_module.h and com_object.h).
 */
#include "classlib/com/com_module.h"

#include <oleauto.h>

#include "classlib/com/com_object.h"
#include "classlib/com/com_registrar.h"
#include "classlib/com/com_typeinfo.h"

CComServerModule& ComGetModule()
{
    static CComServerModule module;
    return module;
}

CComServerModule::CComServerModule()
    : m_instance(NULL), m_lockCount(0), m_classes(NULL), m_classCount(0), m_libid(NULL), m_perUser(false)
{
}

void CComServerModule::Init(HINSTANCE instance, const ComClassEntry* classes, int classCount, const GUID* libid)
{
    m_instance = instance;
    m_classes = classes;
    m_classCount = classCount;
    // Stores the pointers as given. The class table must outlive the module, because
    // GetClassObject reads it on every call.
    m_libid = libid;
}

LONG CComServerModule::Lock()
{
    return ++m_lockCount;
}

LONG CComServerModule::Unlock()
{
    return --m_lockCount;
}

HRESULT CComServerModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = NULL;
    // Searches the class table in order, so the first entry with a matching class id wins.
    for (int i = 0; i < m_classCount; i++) {
        if (!IsEqualCLSID(clsid, *m_classes[i].clsid))
            continue;
        // Each call makes a new factory. Through CComObjectRoot, the factory holds a module lock
        // for as long as it lives.
        CComClassFactory* factory = new (std::nothrow) CComClassFactory(m_classes[i].create);
        if (!factory)
            return E_OUTOFMEMORY;
        // Holds one reference around QueryInterface. If the query fails, InternalRelease drops the
        // count to 0 and deletes the factory. If it succeeds, the caller owns the only remaining
        // reference.
        factory->InternalAddRef();
        HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->InternalRelease();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CComServerModule::CanUnloadNow()
{
    // Any living object, factory or LockServer(TRUE) keeps the count above 0, so unloading is
    // refused.
    if (m_lockCount != 0)
        return S_FALSE;
    // Cached type information is released only once nothing holds the module.
    ComTypeInfoHolderReleaseAll();
    return S_OK;
}

bool CComServerModule::GetModulePath(wchar_t* buffer, DWORD size) const
{
    DWORD length = GetModuleFileNameW(m_instance, buffer, size);
    // GetModuleFileNameW returns size when it truncates. For example, with size 260 and a longer
    // path it returns 260 and the result is false, so a cut-off path is never used.
    return length != 0 && length < size;
}

HRESULT CComServerModule::UpdateRegistryFromResource(UINT resourceId, bool reg, const ComReplacement* replacements,
                                                     int count)
{
    wchar_t path[MAX_PATH];
    if (!GetModulePath(path, MAX_PATH))
        return E_FAIL;
    HRSRC found = FindResourceW(m_instance, MAKEINTRESOURCEW(resourceId), L"REGISTRY");
    if (!found)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(m_instance, found);
    const char* bytes = loaded ? (const char*)LockResource(loaded) : NULL;
    DWORD size = SizeofResource(m_instance, found);
    if (!bytes || size == 0)
        return E_FAIL;

    // Slot 0 is reserved for MODULE, which leaves room for at most 15 caller replacements (indices
    // 1 to 15).
    ComReplacement all[16];
    if (count > 15)
        return E_INVALIDARG;
    // %MODULE% expands to this module's full file path, which fills the script's module path.
    all[0].name = L"MODULE";
    all[0].value = path;
    for (int i = 0; i < count; i++)
        all[i + 1] = replacements[i];
    return ComRegistryScriptRun(bytes, (int)size, all, count + 1, reg, m_perUser);
}

// Per-user type library registration exists from Windows Vista SP1 on; older
// systems register for the machine.
typedef HRESULT(WINAPI* RegisterForUserFunc)(ITypeLib*, OLECHAR*, OLECHAR*);
typedef HRESULT(WINAPI* UnregisterForUserFunc)(REFGUID, WORD, WORD, LCID, SYSKIND);

// Uses GetModuleHandleW, so the function is found only if oleaut32.dll is already loaded in the
// process. Otherwise it returns NULL and callers fall back to machine-wide registration.
static FARPROC OleAutFunction(const char* name)
{
    HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll");
    return oleaut ? GetProcAddress(oleaut, name) : NULL;
}

// Loads the type library embedded in the module and its registered identity.
static HRESULT LoadModuleTypeLib(HINSTANCE instance, wchar_t* path, ITypeLib** lib)
{
    DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return E_FAIL;
    // REGKIND_NONE loads the library without registering it, so registration stays with the
    // caller's choice of per-user or machine-wide.
    return LoadTypeLibEx(path, REGKIND_NONE, lib);
}

HRESULT CComServerModule::RegisterTypeLib()
{
    wchar_t path[MAX_PATH];
    ITypeLib* lib = NULL;
    HRESULT hr = LoadModuleTypeLib(m_instance, path, &lib);
    if (FAILED(hr))
        return hr;
    RegisterForUserFunc forUser =
        m_perUser ? (RegisterForUserFunc)(void*)OleAutFunction("RegisterTypeLibForUser") : NULL;
    hr = forUser ? forUser(lib, path, NULL) : ::RegisterTypeLib(lib, path, NULL);
    lib->Release();
    return hr;
}

HRESULT CComServerModule::UnregisterTypeLib()
{
    wchar_t path[MAX_PATH];
    ITypeLib* lib = NULL;
    HRESULT hr = LoadModuleTypeLib(m_instance, path, &lib);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attr = NULL;
    // The library's attributes supply the guid, version, lcid and syskind that identify the
    // registration to remove.
    hr = lib->GetLibAttr(&attr);
    if (SUCCEEDED(hr)) {
        UnregisterForUserFunc forUser =
            m_perUser ? (UnregisterForUserFunc)(void*)OleAutFunction("UnRegisterTypeLibForUser") : NULL;
        if (forUser)
            hr = forUser(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
        else
            hr = UnRegisterTypeLib(attr->guid, attr->wMajorVerNum, attr->wMinorVerNum, attr->lcid, attr->syskind);
        lib->ReleaseTLibAttr(attr);
    }
    lib->Release();
    return hr;
}

bool ComCanWriteMachineClasses()
{
    HKEY key = NULL;
    // Probes for write access by opening the key with create and set rights, then closing it at
    // once without writing anything.
    LONG err = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes", 0, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key);
    if (err != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

HRESULT ComQueryInterfaceTable(void* object, const ComInterfaceEntry* table, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = NULL;
    // The table ends at the first entry whose iid is NULL.
    for (const ComInterfaceEntry* entry = table; entry->iid; entry++) {
        // Only the first entry also answers IID_IUnknown, so every query for IUnknown returns the
        // same pointer.
        if (entry == table ? (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, *entry->iid))
                           : IsEqualIID(riid, *entry->iid)) {
            // Adds the entry's offset to the object's start to reach that interface's pointer
            // within the object.
            IUnknown* unknown = (IUnknown*)((char*)object + entry->offset);
            unknown->AddRef();
            *ppv = unknown;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

const ComInterfaceEntry* CComClassFactory::GetInterfaceTable()
{
    static const ComInterfaceEntry table[] = {
        {&IID_IClassFactory, VT_COM_OFFSET(CComClassFactory, IClassFactory)},
        {NULL, 0},
    };
    return table;
}

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = NULL;
    // Aggregation is refused, which is why creators are only ever called without an outer object.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return m_create(riid, ppv);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL lock)
{
    // LockServer raises or lowers the module lock count that CanUnloadNow checks.
    if (lock)
        ComGetModule().Lock();
    else
        ComGetModule().Unlock();
    return S_OK;
}
