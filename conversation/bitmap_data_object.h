/*
 * bitmap_data_object.h - CBitmapDataObject: a minimal data object that
 * offers one bitmap as CF_BITMAP on TYMED_GDI, the data source from which a
 * static picture object is made. Each GetData hands out a copy, so the
 * object keeps its bitmap until it is destroyed. UI thread.
 */
#ifndef VANTRI_CONVERSATION_BITMAP_DATA_OBJECT_H
#define VANTRI_CONVERSATION_BITMAP_DATA_OBJECT_H

#include <windows.h>
#include <ole2.h>

class CBitmapDataObject : public IDataObject {
public:
    // Offers bitmap; takes ownership of it unless owns is false (a bitmap
    // shared by several pictures, which then outlives the object). Starts
    // with one reference.
    explicit CBitmapDataObject(HBITMAP bitmap, bool owns = true);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    STDMETHODIMP QueryGetData(FORMATETC* format) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
    STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP DUnadvise(DWORD connection) override;
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** advises) override;

    static FORMATETC BitmapFormat();

private:
    virtual ~CBitmapDataObject();
    LONG m_refs = 1;
    HBITMAP m_bitmap;
    bool m_owns;
};

#endif
