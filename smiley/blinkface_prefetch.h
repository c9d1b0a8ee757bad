/*
 * IBlinkfacePrefetch: a smiley control's way to have picture files decoded
 * before any smiley shows them. Every control answers QueryInterface for it
 * (in process only: it is no automation interface and has no type library
 * entry). The files are decoded on the control module's background thread,
 * once for the process; a smiley that later loads one of them at that height
 * takes the decoded frames instead of decoding on its own thread.
 * Used by the client for its face pictures (conversation/face_files.h).
 */
#ifndef VT_SMILEY_BLINKFACE_PREFETCH_H
#define VT_SMILEY_BLINKFACE_PREFETCH_H

#include <objbase.h>

// {D9A8AE34-80D0-4D79-8504-8AD25737BE0C}
static const IID IID_IBlinkfacePrefetch = {0xd9a8ae34, 0x80d0, 0x4d79, {0x85, 0x04, 0x8a, 0xd2, 0x57, 0x37, 0xbe, 0x0c}};

struct IBlinkfacePrefetch : public IUnknown {
    // Queues count picture files (full paths) for decoding at height (0:
    // natural size, as InsertAniSmiley's cy). Files already queued are
    // skipped. S_OK (also when every file was known); E_POINTER for NULL
    // files with a count; E_FAIL when GDI+ or the background thread is
    // unavailable. Returns at once: the decoding runs behind.
    virtual HRESULT STDMETHODCALLTYPE PrefetchFiles(const wchar_t* const* files, int count, int height) = 0;
    // The number of named files not decoded yet (waiting or being decoded)
    // into *pending: 0 once the decoder has caught up. E_POINTER for NULL.
    virtual HRESULT STDMETHODCALLTYPE PendingFiles(int* pending) = 0;
};

#endif
