/*
 * GDI+ start, stop and loading on first use (see gdiplus_runtime.h).
 */
#include "smiley/gdiplus_runtime.h"

#include "classlib/com/system_library.h"

GdiplusApi g_gdip;

static HMODULE g_gdiplusModule;      // the loaded "gdiplus.dll"
static ULONG_PTR g_gdiplusToken;     // 0 when not started
static int g_gdiplusUsers;           // controls that started it
static bool g_gdiplusUnavailable = true;
static bool g_gdiplusLoadFailed;     // the library cannot be had in this process

// Loads the library and its functions; false when either is missing.
static bool LoadGdiplus()
{
    if (g_gdiplusModule)
        return true;
    HMODULE module = SystemLibraryLoad(L"gdiplus.dll");
    if (!module)
        return false;
    GdiplusApi api;
    bool complete = true;
    api.GdiplusStartup = (decltype(api.GdiplusStartup))(void*)GetProcAddress(module, "GdiplusStartup");
    api.GdiplusShutdown = (decltype(api.GdiplusShutdown))(void*)GetProcAddress(module, "GdiplusShutdown");
    complete = api.GdiplusStartup && api.GdiplusShutdown;
#define VT_GDIPLUS_LOAD(name)                                                  \
    api.name = (decltype(api.name))(void*)GetProcAddress(module, #name);       \
    complete = complete && api.name;
    VT_GDIPLUS_FUNCTIONS(VT_GDIPLUS_LOAD)
#undef VT_GDIPLUS_LOAD
    if (!complete) {
        FreeLibrary(module);
        return false;
    }
    g_gdip = api;
    g_gdiplusModule = module;
    return true;
}

int StartGdiplus()
{
    if (!g_gdiplusLoadFailed)
        g_gdiplusUnavailable = false;
    if (!g_gdiplusToken && !g_gdiplusUnavailable) {
        if (!LoadGdiplus()) {
            g_gdiplusUnavailable = true;
            g_gdiplusLoadFailed = true;
        } else {
            Gdiplus::GdiplusStartupInput input;
            input.GdiplusVersion = 1;
            input.DebugEventCallback = NULL;
            input.SuppressBackgroundThread = FALSE;
            input.SuppressExternalCodecs = FALSE;
            ULONG_PTR token = 0;
            // A start that fails leaves no token; the next start tries again.
            if (g_gdip.GdiplusStartup(&token, &input, NULL) == Gdiplus::Ok)
                g_gdiplusToken = token;
        }
    }
    if (!g_gdiplusUnavailable)
        g_gdiplusUsers++;
    return g_gdiplusUnavailable ? 0 : 1;
}

void StopGdiplus()
{
    if (g_gdiplusUsers > 0)
        g_gdiplusUsers--;
    if (g_gdiplusUsers == 0 && g_gdiplusToken) {
        g_gdip.GdiplusShutdown(g_gdiplusToken);
        g_gdiplusToken = 0;
        FreeLibrary(g_gdiplusModule);
        g_gdiplusModule = NULL;
    }
}

bool GdiplusUnavailable()
{
    return g_gdiplusUnavailable || !g_gdiplusModule;
}
