/*
 * ole_callback.cpp - storage for embedded objects and the paste filter.
 */
#include "conversation/ole_callback.h"

#include <stdio.h>

// The same mode is used for the root file and for every sub-storage that GetNewStorage makes.
static const DWORD ROOT_MODE = STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// When StgCreateDocfile fails, m_root is set back to NULL, so GetNewStorage answers
// STG_E_INSUFFICIENTMEMORY instead of using a failed pointer.
COleRichEditCtrl::IExRichEditOleCallback::IExRichEditOleCallback()
{
    // No name: a temporary file that goes away with the last release.
    if (FAILED(::StgCreateDocfile(NULL, ROOT_MODE | STGM_DELETEONRELEASE, 0, &m_root)))
        m_root = NULL;
}

COleRichEditCtrl::IExRichEditOleCallback::~IExRichEditOleCallback()
{
    if (m_root != NULL)
        m_root->Release();
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::QueryInterface(REFIID iid, void** out)
{
    if (out == NULL)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRichEditOleCallback)) {
        *out = static_cast<IRichEditOleCallback*>(this);
        AddRef();
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

// m_refs starts at 0, so whoever creates the object must AddRef it once. PreSubclassWindow does
// this.
STDMETHODIMP_(ULONG) COleRichEditCtrl::IExRichEditOleCallback::AddRef()
{
    return (ULONG)::InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) COleRichEditCtrl::IExRichEditOleCallback::Release()
{
    // The object may already be deleted after the decrement, so only the local count is returned.
    LONG left = ::InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return (ULONG)left;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::GetNewStorage(LPSTORAGE* storage)
{
    if (storage == NULL)
        return E_POINTER;
    *storage = NULL;
    if (m_root == NULL)
        return STG_E_INSUFFICIENTMEMORY;
    // The counter goes up before the name is built, so the first storage is "REOLEStorage1". Names
    // are never reused, not even after DeleteObject.
    m_storageCount++;
    wchar_t name[32];
    swprintf(name, 32, L"REOLEStorage%d", m_storageCount);
    // The sub-storage goes back to the rich edit through *storage. On failure, CreateStorage's
    // HRESULT is passed on and *storage stays NULL.
    return m_root->CreateStorage(name, ROOT_MODE, 0, 0, storage);
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::GetInPlaceContext(LPOLEINPLACEFRAME* frame,
                                                                         LPOLEINPLACEUIWINDOW* doc,
                                                                         LPOLEINPLACEFRAMEINFO)
{
    // No in-place frame or document window is offered. Both outputs are set to NULL and the call
    // still reports S_OK.
    if (frame != NULL)
        *frame = NULL;
    if (doc != NULL)
        *doc = NULL;
    return S_OK;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::ShowContainerUI(BOOL)
{
    return S_OK;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::QueryInsertObject(LPCLSID, LPSTORAGE, LONG)
{
    return S_OK;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::DeleteObject(LPOLEOBJECT)
{
    return S_OK;
}

// Refuses the paste when the first format the data offers is one of the two
// refused numbers; data that offers no format is accepted.
STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::QueryAcceptData(LPDATAOBJECT data, CLIPFORMAT*, DWORD,
                                                                       BOOL, HGLOBAL)
{
    if (data == NULL)
        return S_OK;
    IEnumFORMATETC* formats = NULL;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || formats == NULL)
        return S_OK;
    FORMATETC first = {};
    ULONG fetched = 0;
    HRESULT answer = S_OK;
    // Only the first offered format is fetched. Next returns S_OK only when it filled all it was
    // asked for, and fetched is checked as well.
    if (formats->Next(1, &first, &fetched) == S_OK && fetched == 1) {
        if (first.cfFormat == REFUSED_PASTE_FORMAT_1 || first.cfFormat == REFUSED_PASTE_FORMAT_2)
            answer = S_FALSE;
        // A non-NULL target device in the fetched FORMATETC is task memory that the receiver
        // frees.
        if (first.ptd != NULL)
            ::CoTaskMemFree(first.ptd);
    }
    formats->Release();
    return answer;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::ContextSensitiveHelp(BOOL)
{
    return S_OK;
}

// The rich edit puts its own data on the clipboard.
STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::GetDragDropEffect(BOOL, DWORD, LPDWORD)
{
    return S_OK;
}

STDMETHODIMP COleRichEditCtrl::IExRichEditOleCallback::GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU* menu)
{
    // A NULL menu tells the rich edit to show no context menu for the selection.
    if (menu != NULL)
        *menu = NULL;
    return S_OK;
}
