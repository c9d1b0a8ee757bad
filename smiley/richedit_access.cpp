/*
 * Host rich-edit helpers of the smiley control (see richedit_access.h).
 */
#include "smiley/richedit_access.h"

const IID SMILEY_IID_ITEXTDOCUMENT = {0x8cc497c0, 0xa1df, 0x11ce, {0x80, 0x98, 0x00, 0xaa, 0x00, 0x47, 0xbe, 0x5d}};

bool RichEditIsOwnWindow(HWND window)
{
    // Requires a live window whose thread is the caller's, so later SendMessageW calls with
    // pointers stay within this thread.
    return window && IsWindow(window) && GetWindowThreadProcessId(window, NULL) == GetCurrentThreadId();
}

IRichEditOle* RichEditGetOle(HWND host)
{
    if (!RichEditIsOwnWindow(host))
        return NULL;
    IRichEditOle* ole = NULL;
    // EM_GETOLEINTERFACE returns nonzero on success and gives out a referenced interface.
    if (!SendMessageW(host, EM_GETOLEINTERFACE, 0, (LPARAM)&ole))
        return NULL;
    return ole;
}

ITextDocument* RichEditGetTextDocument(IRichEditOle* ole)
{
    ITextDocument* doc = NULL;
    if (!ole || FAILED(ole->QueryInterface(SMILEY_IID_ITEXTDOCUMENT, (void**)&doc)))
        return NULL;
    return doc;
}

// Walks every embedded object. Each GetObject with REO_GETOBJ_POLEOBJ returns a referenced object.
// Those at other positions are released, and the first one at cp is returned with its reference,
// so the cost grows with the object count.
IUnknown* RichEditObjectAt(IRichEditOle* ole, LONG cp)
{
    if (!ole || cp < 0)
        return NULL;
    LONG count = ole->GetObjectCount();
    for (LONG i = 0; i < count; i++) {
        REOBJECT reo;
        ZeroMemory(&reo, sizeof(reo));
        reo.cbStruct = sizeof(reo);
        if (FAILED(ole->GetObject(i, &reo, REO_GETOBJ_POLEOBJ)))
            continue;
        if (reo.cp == cp && reo.poleobj)
            return reo.poleobj;
        if (reo.poleobj)
            reo.poleobj->Release();
    }
    return NULL;
}

bool RichEditCharPoint(HWND host, LONG cp, bool bottom, int height, POINT* screen)
{
    POINTL at = {0, 0};
    // The rich-edit form of EM_POSFROMCHAR fills the POINTL passed in wParam with client
    // coordinates.
    SendMessageW(host, EM_POSFROMCHAR, (WPARAM)&at, cp);
    RECT client;
    GetClientRect(host, &client);
    POINT point = {at.x, at.y};
    if (!PtInRect(&client, point))
        return false;
    if (bottom)
        point.y += height;
    ClientToScreen(host, &point);
    *screen = point;
    return true;
}
