/*
 * The module object of an in-process COM server built on vt_com: the module's
 * instance handle, its lock count (living objects plus IClassFactory locks), the
 * table of classes it serves, and the answers behind DllGetClassObject,
 * DllCanUnloadNow, DllRegisterServer and DllUnregisterServer.
 * One module object per binary (ComGetModule); a server sets it up in DllMain.
 * Apartment-threaded servers touch it on their UI thread; the lock count is kept
 * atomically so that COM may ask DllCanUnloadNow from any thread.
 */
#ifndef VT_CLASSLIB_COM_MODULE_H
#define VT_CLASSLIB_COM_MODULE_H

#include <atomic>

#include <windows.h>
#include <objbase.h>

// Makes a new object of one class and queries it for riid (NULL outer only).
typedef HRESULT (*ComCreatorFunc)(REFIID riid, void** ppv);

// One class the module serves.
struct ComClassEntry {
    const CLSID* clsid;     // the class id
    ComCreatorFunc create;  // makes an instance
};

// A %NAME% replacement for registry scripts (name without the percent signs).
struct ComReplacement {
    const wchar_t* name;
    const wchar_t* value;
};

class CComServerModule {
public:
    CComServerModule();

    // Sets the module up: instance handle, classes (the table must outlive the
    // module) and the type library id (NULL when the module has none).
    void Init(HINSTANCE instance, const ComClassEntry* classes, int classCount, const GUID* libid);

    // Chooses where registration goes: true = the user's classes root
    // (HKCU\Software\Classes, type library through RegisterTypeLibForUser),
    // false = HKEY_CLASSES_ROOT.
    void SetPerUserRegistration(bool perUser) { m_perUser = perUser; }
    bool IsPerUserRegistration() const { return m_perUser; }

    HINSTANCE GetInstance() const { return m_instance; }

    // Lock count: every living object and every IClassFactory::LockServer(TRUE).
    LONG Lock();
    LONG Unlock();
    LONG GetLockCount() const { return m_lockCount; }

    // DllGetClassObject: a class factory for a served class id, else
    // CLASS_E_CLASSNOTAVAILABLE.
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv);

    // DllCanUnloadNow: S_OK when the lock count is 0 (cached type information is
    // released then), else S_FALSE.
    HRESULT CanUnloadNow();

    // Full path of the module's file into buffer (MAX_PATH characters). Returns
    // false when it cannot be had or fills the buffer completely.
    bool GetModulePath(wchar_t* buffer, DWORD size) const;

    // Runs the registry script held in resource type "REGISTRY", id resourceId,
    // with %MODULE% and the given replacements; reg = true registers, false
    // removes. Returns S_OK or the first failure.
    HRESULT UpdateRegistryFromResource(UINT resourceId, bool reg, const ComReplacement* replacements, int count);

    // Registers or removes the type library embedded in the module (TYPELIB 1).
    HRESULT RegisterTypeLib();
    HRESULT UnregisterTypeLib();

private:
    HINSTANCE m_instance;
    std::atomic<LONG> m_lockCount; // any thread: the objects' and class factories' locks
    const ComClassEntry* m_classes;
    int m_classCount;
    const GUID* m_libid;
    bool m_perUser;
};

// The module object of this binary.
CComServerModule& ComGetModule();

// True when this process may create keys in HKEY_LOCAL_MACHINE\Software\Classes
// (an administrator, or a system without that restriction).
bool ComCanWriteMachineClasses();

#endif
