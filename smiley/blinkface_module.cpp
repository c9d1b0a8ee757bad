/*
 * Blinkface.dll's module object and its five exports (see blinkface_module.h).
 */
#include "smiley/blinkface_module.h"

#include "classlib/com/com_module.h"
#include "classlib/com/com_object.h"
#include "smiley/blinkface.h"
#include "smiley/blinkface_ctrl.h"

// The one class the module serves: the control's CLSID paired with its creator, handed to the
// module object on process attach together with the type library's ID.
static const ComClassEntry g_classes[] = {
    {&CLSID_BlinkfaceCtrl, ComCreateInstance<CBlinkfaceCtrl>},
};

static CBlinkfaceModule g_module;

BOOL CBlinkfaceModule::DllMain(HINSTANCE instance, DWORD reason)
{
    // Only process attach does work: thread attach and detach notices are switched off, then the
    // module object learns the instance, the class table and the type library. Every reason
    // answers TRUE.
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        ComGetModule().Init(instance, g_classes, sizeof(g_classes) / sizeof(g_classes[0]), &LIBID_Blinkface);
    }
    return TRUE;
}

HRESULT CBlinkfaceModule::DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return ComGetModule().GetClassObject(clsid, riid, ppv);
}

HRESULT CBlinkfaceModule::DllCanUnloadNow()
{
    return ComGetModule().CanUnloadNow();
}

HRESULT CBlinkfaceModule::UpdateRegistry(bool reg)
{
    CComServerModule& module = ComGetModule();
    // A user without rights to the machine's classes gets the control registered
    // for himself (the client registers it at every start).
    module.SetPerUserRegistration(!ComCanWriteMachineClasses());
    // The scripts and the type library are written under the system default locale; the caller's
    // locale is put back before returning, on success and on failure alike.
    LCID locale = GetThreadLocale();
    SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
    HRESULT hr;
    // Registering runs in order AppID script, class script, type library, and stops at the first
    // failure, returning its HRESULT.
    if (reg) {
        hr = module.UpdateRegistryFromResource(IDR_BLINKFACE_APPID, true, NULL, 0);
        if (SUCCEEDED(hr))
            hr = module.UpdateRegistryFromResource(IDR_BLINKFACE_CTRL, true, NULL, 0);
        if (SUCCEEDED(hr))
            hr = module.RegisterTypeLib();
    } else {
        // Unregistering runs all three steps even after one fails and returns the first failure,
        // or the last step's success when none failed.
        hr = module.UpdateRegistryFromResource(IDR_BLINKFACE_APPID, false, NULL, 0);
        HRESULT next = module.UpdateRegistryFromResource(IDR_BLINKFACE_CTRL, false, NULL, 0);
        if (SUCCEEDED(hr))
            hr = next;
        next = module.UnregisterTypeLib();
        if (SUCCEEDED(hr))
            hr = next;
    }
    SetThreadLocale(locale);
    return hr;
}

HRESULT CBlinkfaceModule::DllRegisterServer()
{
    return UpdateRegistry(true);
}

HRESULT CBlinkfaceModule::DllUnregisterServer()
{
    return UpdateRegistry(false);
}

// The exports only forward to the single module object.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    return g_module.DllMain(instance, reason);
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return g_module.DllGetClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow()
{
    return g_module.DllCanUnloadNow();
}

STDAPI DllRegisterServer()
{
    return g_module.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    return g_module.DllUnregisterServer();
}
