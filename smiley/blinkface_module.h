/*
 * CBlinkfaceModule, the module object of Blinkface.dll: what its exports
 * (DllMain, DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
 * DllUnregisterServer) do, on top of the vt_com module object. Registration
 * writes the AppID script (REGISTRY 101), the class script (REGISTRY 102) and
 * the type library (TYPELIB 1), per user when the caller may not write the
 * machine's classes. Called by COM and regsvr32 on the calling thread.
 */
#ifndef VT_SMILEY_BLINKFACE_MODULE_H
#define VT_SMILEY_BLINKFACE_MODULE_H

#include <windows.h>

#define IDR_BLINKFACE_APPID 101
#define IDR_BLINKFACE_CTRL 102
#define IDS_BLINKFACE_PROJNAME 100

class CBlinkfaceModule {
public:
    BOOL DllMain(HINSTANCE instance, DWORD reason);
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
    HRESULT DllCanUnloadNow();
    HRESULT DllRegisterServer();
    HRESULT DllUnregisterServer();

private:
    HRESULT UpdateRegistry(bool reg);
};

#endif
