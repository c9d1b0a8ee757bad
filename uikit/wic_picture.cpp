/*
 * wic_picture.cpp - a picture file into a 32-bit DIB section through the
 * imaging component's factory, decoder and (for unusual pixel formats) its
 * format converter.
 */
#include "uikit/wic_picture.h"

#include <wincodec.h>

#include "classlib/com/system_library.h"

#include <cstring>

#include "classlib/gdi.h"

typedef HRESULT(WINAPI* CreateFactoryFn)(UINT, IWICImagingFactory**);

// The factory entry of the imaging component, loaded from the system folder
// on first use (a copy beside the program is never loaded); NULL when the
// platform has none.
static CreateFactoryFn FactoryEntry()
{
    static CreateFactoryFn entry = NULL;
    static BOOL tried = FALSE;
    if (tried)
        return entry;
    tried = TRUE;
    HMODULE module = SystemLibraryLoad(L"windowscodecs.dll");
    if (module != NULL)
        entry = (CreateFactoryFn)(void*)::GetProcAddress(module, "WICCreateImagingFactory_Proxy");
    return entry;
}

// Spreads the 24-bit pixels at the start of each 32-bit row over the row,
// from the right so that nothing is overwritten before it is read.
static void Spread24To32(BYTE* bits, UINT width, UINT height)
{
    for (UINT y = 0; y < height; y++) {
        BYTE* row = bits + (size_t)y * width * 4;
        for (UINT x = width; x-- > 0;) {
            BYTE blue = row[x * 3], green = row[x * 3 + 1], red = row[x * 3 + 2];
            row[x * 4] = blue;
            row[x * 4 + 1] = green;
            row[x * 4 + 2] = red;
            row[x * 4 + 3] = 0;
        }
    }
}

HBITMAP WicDecodeToDib(LPCWSTR fileName)
{
    CreateFactoryFn create = FactoryEntry();
    IWICImagingFactory* factory = NULL;
    IWICBitmapDecoder* decoder = NULL;
    IWICBitmapFrameDecode* frame = NULL;
    IWICFormatConverter* converter = NULL;
    HBITMAP bitmap = NULL;
    BYTE* bits = NULL;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format;
    HRESULT hr;

    if (fileName == NULL || create == NULL || FAILED(create(WINCODEC_SDK_VERSION, &factory)))
        goto done;
    if (FAILED(factory->CreateDecoderFromFilename(fileName, NULL, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(frame->GetPixelFormat(&format)))
        goto done;
    // Sizes past 16384 would overflow the byte counts below.
    if (width == 0 || height == 0 || width > 0x4000 || height > 0x4000)
        goto done;
    bitmap = CreateDib32((int)width, (int)height, (void**)&bits);
    if (bitmap == NULL || bits == NULL)
        goto fail;
    if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        // The common photo case: the decoder's own pixels, no converter.
        hr = frame->CopyPixels(NULL, width * 4, width * height * 4, bits);
        if (FAILED(hr))
            goto fail;
        Spread24To32(bits, width, height);
    } else {
        if (FAILED(factory->CreateFormatConverter(&converter)) ||
            FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, NULL, 0.0,
                                         WICBitmapPaletteTypeCustom)) ||
            FAILED(converter->CopyPixels(NULL, width * 4, width * height * 4, bits)))
            goto fail;
        for (UINT i = 0; i < width * height; i++)
            bits[i * 4 + 3] = 0;
    }
    goto done;
fail:
    if (bitmap != NULL)
        ::DeleteObject(bitmap);
    bitmap = NULL;
done:
    if (converter != NULL)
        converter->Release();
    if (frame != NULL)
        frame->Release();
    if (decoder != NULL)
        decoder->Release();
    if (factory != NULL)
        factory->Release();
    return bitmap;
}
