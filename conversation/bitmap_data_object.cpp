/*
 * Implements IDataObject over one GDI bitmap so it can be handed out as CF_BITMAP on TYMED_GDI.
 * COM lifetime uses an interlocked count that starts at one, and the object deletes itself when
 * the count reaches zero. Only reading is supported: QueryGetData checks a request, GetData checks
 * it the same way and then hands out a duplicate, and EnumFormatEtc lists the single format.
 * Setting data, GetDataHere and advise connections are refused.
 */
#include "conversation/bitmap_data_object.h"

#include <shlobj.h>

CBitmapDataObject::CBitmapDataObject(HBITMAP bitmap, bool owns) : m_bitmap(bitmap), m_owns(owns) {}

CBitmapDataObject::~CBitmapDataObject()
{
    // A bitmap passed with owns false stays with the caller and is not deleted here.
    if (m_owns && m_bitmap != NULL)
        ::DeleteObject(m_bitmap);
}

FORMATETC CBitmapDataObject::BitmapFormat()
{
    // This is the single format offered. It has no target device, the content aspect, index -1 for
    // all pages, and the GDI medium. EnumFormatEtc builds its enumerator from this value.
    FORMATETC format = {CF_BITMAP, NULL, DVASPECT_CONTENT, -1, TYMED_GDI};
    return format;
}

STDMETHODIMP CBitmapDataObject::QueryInterface(REFIID iid, void** out)
{
    if (out == NULL)
        return E_POINTER;
    // Both interfaces resolve to the same pointer because IDataObject derives from IUnknown.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
        *out = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBitmapDataObject::AddRef()
{
    return (ULONG)::InterlockedIncrement(&m_refs);
}

STDMETHODIMP_(ULONG) CBitmapDataObject::Release()
{
    // The decremented value is kept in a local because m_refs must not be read after delete this.
    LONG left = ::InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return (ULONG)left;
}

STDMETHODIMP CBitmapDataObject::QueryGetData(FORMATETC* format)
{
    if (format == NULL)
        return E_POINTER;
    if (format->cfFormat != CF_BITMAP)
        return DV_E_FORMATETC;
    // tymed is a bit mask, so a request passes when TYMED_GDI is one of the media it allows.
    if ((format->tymed & TYMED_GDI) == 0)
        return DV_E_TYMED;
    return S_OK;
}

STDMETHODIMP CBitmapDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (medium == NULL)
        return E_POINTER;
    HRESULT hr = QueryGetData(format);
    if (FAILED(hr))
        return hr;
    // The receiver gets a fresh bitmap that it owns. pUnkForRelease is NULL, so ReleaseStgMedium
    // deletes that copy, and m_bitmap stays with this object.
    HANDLE copy = ::OleDuplicateData(m_bitmap, CF_BITMAP, 0);
    if (copy == NULL)
        return E_OUTOFMEMORY;
    medium->tymed = TYMED_GDI;
    medium->hBitmap = (HBITMAP)copy;
    medium->pUnkForRelease = NULL;
    return S_OK;
}

STDMETHODIMP CBitmapDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBitmapDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    // Clearing ptd and returning DATA_S_SAMEFORMATETC tells the caller its format is already
    // canonical.
    if (out != NULL)
        out->ptd = NULL;
    return DATA_S_SAMEFORMATETC;
}

STDMETHODIMP CBitmapDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBitmapDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats)
{
    if (formats == NULL)
        return E_POINTER;
    *formats = NULL;
    // Only the GET direction has formats, which matches SetData returning E_NOTIMPL.
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    FORMATETC format = BitmapFormat();
    return ::SHCreateStdEnumFmtEtc(1, &format, formats);
}

STDMETHODIMP CBitmapDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP CBitmapDataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP CBitmapDataObject::EnumDAdvise(IEnumSTATDATA**)
{
    return OLE_E_ADVISENOTSUPPORTED;
}
