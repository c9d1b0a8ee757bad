/*
 * GDI+ for the smiley control: "gdiplus.dll" is loaded on first use, started
 * once for all controls of the process and shut down and unloaded with the last
 * user. Calls go through the function table g_gdip, filled when the library is
 * loaded. Used by the image cache (loading strips) and by drawing; UI thread only.
 */
#ifndef VT_SMILEY_GDIPLUS_RUNTIME_H
#define VT_SMILEY_GDIPLUS_RUNTIME_H

#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

// The flat GDI+ functions the control uses.
#define VT_GDIPLUS_FUNCTIONS(X)            \
    X(GdipCreateBitmapFromFile)            \
    X(GdipCreateBitmapFromScan0)           \
    X(GdipGetImageWidth)                   \
    X(GdipGetImageHeight)                  \
    X(GdipImageGetFrameCount)              \
    X(GdipImageSelectActiveFrame)          \
    X(GdipGetPropertyItemSize)             \
    X(GdipGetPropertyItem)                 \
    X(GdipGetImageGraphicsContext)         \
    X(GdipCreateFromHDC)                   \
    X(GdipDeleteGraphics)                  \
    X(GdipDisposeImage)                    \
    X(GdipCreateImageAttributes)           \
    X(GdipSetImageAttributesGamma)         \
    X(GdipDisposeImageAttributes)          \
    X(GdipSetInterpolationMode)            \
    X(GdipSetPixelOffsetMode)              \
    X(GdipGraphicsClear)                   \
    X(GdipDrawImageRectRectI)              \
    X(GdipDrawImageRectI)                  \
    X(GdipCreateSolidFill)                 \
    X(GdipFillRectangleI)                  \
    X(GdipDeleteBrush)

struct GdiplusApi {
    decltype(&Gdiplus::GdiplusStartup) GdiplusStartup;
    decltype(&Gdiplus::GdiplusShutdown) GdiplusShutdown;
#define VT_GDIPLUS_MEMBER(name) decltype(&Gdiplus::DllExports::name) name;
    VT_GDIPLUS_FUNCTIONS(VT_GDIPLUS_MEMBER)
#undef VT_GDIPLUS_MEMBER
};

// Valid while StartGdiplus has answered 1 and StopGdiplus has not ended it.
extern GdiplusApi g_gdip;

// Starts GDI+ for one more user: 1 when it is usable, 0 when it is unavailable
// (the library could not be loaded; it then stays unavailable for the process).
int StartGdiplus();

// Ends one user; the last one shuts GDI+ down and unloads the library.
void StopGdiplus();

// True when GDI+ cannot be used (never started, or failed to load).
bool GdiplusUnavailable();

#endif
