/*
 * ole_rich_edit_picture.cpp - BMP files inserted as static OLE pictures.
 * A picture is small: its file is read once for all the pictures made of it
 * (shared_pictures.h), and its storage is a sub-storage of one of the view's
 * compound files (kept on disk, a few dozen storages each), rather than a
 * compound file in memory of its own; the files start afresh when the
 * view's text is replaced as a whole and no object is left. A failing step
 * is logged and reported as its code; nothing is inserted and the program
 * goes on.
 */
#include "conversation/ole_rich_edit.h"

#include <stdio.h>

#include "conversation/bitmap_data_object.h"
#include "conversation/shared_pictures.h"
#include "foundation/log.h"
#include "foundation/log_codes.h"

static const DWORD PICTURE_ROOT_MODE =
    STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE | STGM_DELETEONRELEASE;
static const DWORD PICTURE_STORAGE_MODE = STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE;

// Storages per compound file: each new storage walks what its file holds,
// so a long conversation's marks go into a chain of small files.
static const int PICTURES_PER_FILE = 64;

HRESULT COleRichEditCtrl::NewPictureStorage(IStorage** storage)
{
    *storage = NULL;
    if (m_pictureRoots.empty() || m_pictureCount >= PICTURES_PER_FILE) {
        IStorage* root = NULL;
        HRESULT hr = ::StgCreateDocfile(NULL, PICTURE_ROOT_MODE, 0, &root);
        if (FAILED(hr))
            return hr;
        m_pictureRoots.push_back(root);
        m_pictureCount = 0;
    }
    wchar_t name[32];
    swprintf(name, 32, L"Picture%d", ++m_pictureCount);
    return m_pictureRoots.back()->CreateStorage(name, PICTURE_STORAGE_MODE, 0, 0, storage);
}

void COleRichEditCtrl::ReleasePictureRoots()
{
    for (IStorage* root : m_pictureRoots)
        root->Release();
    m_pictureRoots.clear();
    m_pictureCount = 0;
}

void COleRichEditCtrl::ForgetPictureStorageWhenEmpty()
{
    if (m_pictureRoots.empty() || m_hWnd == NULL)
        return;
    IRichEditOle* ole = GetIRichEditOle();
    LONG objects = ole != NULL ? ole->GetObjectCount() : 1;
    if (ole != NULL)
        ole->Release();
    if (objects > 0)
        return;
    ReleasePictureRoots();
}

HRESULT COleRichEditCtrl::InsertPicture(LPCWSTR bmpPath)
{
    HRESULT hr = E_FAIL;
    IStorage* storage = NULL;
    CBitmapDataObject* source = NULL;
    IOleClientSite* site = NULL;
    IOleObject* object = NULL;
    IRichEditOle* ole = NULL;
    FORMATETC format = CBitmapDataObject::BitmapFormat();
    REOBJECT reo;
    HBITMAP bitmap = SharedPictureLoad(bmpPath);
    if (bitmap == NULL) {
        hr = HRESULT_FROM_WIN32(::GetLastError() != 0 ? ::GetLastError() : ERROR_FILE_NOT_FOUND);
        goto cleanup;
    }
    source = new CBitmapDataObject(bitmap, false);
    hr = NewPictureStorage(&storage);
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
    m_placingPicture = true;
    hr = ole->InsertObject(&reo);
    m_placingPicture = false;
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
    if (source != NULL)
        source->Release();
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
