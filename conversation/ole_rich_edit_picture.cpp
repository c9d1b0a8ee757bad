/*
 * ole_rich_edit_picture.cpp - BMP files inserted as static OLE pictures.
 * A failing step is logged and reported as its code; nothing is inserted
 * and the program goes on.
 */
#include "conversation/ole_rich_edit.h"

#include "conversation/bitmap_data_object.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"

// Log code of a picture that could not be inserted.

HRESULT COleRichEditCtrl::InsertPicture(LPCWSTR bmpPath)
{
    HRESULT hr = E_FAIL;
    ILockBytes* bytes = NULL;
    IStorage* storage = NULL;
    CBitmapDataObject* source = NULL;
    IOleClientSite* site = NULL;
    IOleObject* object = NULL;
    IRichEditOle* ole = NULL;
    FORMATETC format = CBitmapDataObject::BitmapFormat();
    REOBJECT reo;
    HBITMAP bitmap = (HBITMAP)::LoadImageW(NULL, bmpPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (bitmap == NULL) {
        hr = HRESULT_FROM_WIN32(::GetLastError() != 0 ? ::GetLastError() : ERROR_FILE_NOT_FOUND);
        goto cleanup;
    }
    source = new CBitmapDataObject(bitmap);
    hr = ::CreateILockBytesOnHGlobal(NULL, TRUE, &bytes);
    if (FAILED(hr))
        goto cleanup;
    hr = ::StgCreateDocfileOnILockBytes(bytes, STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, &storage);
    if (FAILED(hr))
        goto cleanup;
    ole = GetIRichEditOle();
    if (ole == NULL) {
        hr = E_NOINTERFACE;
        goto cleanup;
    }
    hr = ole->GetClientSite(&site);
    if (FAILED(hr))
        goto cleanup;
    hr = ::OleCreateStaticFromData(source, IID_IOleObject, OLERENDER_FORMAT, &format, site, storage,
                                   (void**)&object);
    if (FAILED(hr))
        goto cleanup;
    memset(&reo, 0, sizeof(reo));
    reo.cbStruct = sizeof(reo);
    hr = object->GetUserClassID(&reo.clsid);
    if (FAILED(hr))
        goto cleanup;
    reo.cp = REO_CP_SELECTION;
    reo.poleobj = object;
    reo.pstg = storage;
    reo.polesite = site;
    reo.dvaspect = DVASPECT_CONTENT;
    hr = ole->InsertObject(&reo);
cleanup:
    if (FAILED(hr))
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_RICH_EDIT_PICTURE, "fail to insert picture(err:0x%08lX)",
                 (unsigned long)hr);
    if (object != NULL)
        object->Release();
    if (site != NULL)
        site->Release();
    if (ole != NULL)
        ole->Release();
    if (storage != NULL)
        storage->Release();
    if (bytes != NULL)
        bytes->Release();
    if (source != NULL)
        source->Release();
    else if (bitmap != NULL)
        ::DeleteObject(bitmap);
    return hr;
}

HRESULT COleRichEditCtrl::InsertPictureAt(int pos, LPCWSTR bmpPath)
{
    if (pos < 0)
        return S_FALSE;
    SetSel(pos, pos);
    HRESULT hr = InsertPicture(bmpPath);
    SetSel(-1, -1);
    return hr;
}
