/*
 * image_list.h - CImageList owns an image list (ImageList_Destroy when it goes).
 * UI thread only.
 */
#ifndef VANTRI_CLASSLIB_IMAGE_LIST_H
#define VANTRI_CLASSLIB_IMAGE_LIST_H

#include <windows.h>
#include <commctrl.h>

#include "classlib/object.h"

// Holds at most one image list. It is destroyed with the object or when Attach replaces it, and
// handed over intact by Detach.
class CImageList : public CObject {
public:
    // Writing this public handle directly skips the destruction of the list it held.
    HIMAGELIST m_hImageList = NULL;

    CImageList() {}
    ~CImageList() override { DeleteImageList(); }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Answers FALSE for a NULL list, which is how Create reports a failed ImageList_Create.
    BOOL Attach(HIMAGELIST list) { DeleteImageList(); m_hImageList = list; return list != NULL; }
    // The caller now owns the list and must destroy it.
    HIMAGELIST Detach() { HIMAGELIST list = m_hImageList; m_hImageList = NULL; return list; }
    BOOL DeleteImageList()
    {
        if (m_hImageList == NULL)
            return FALSE;
        BOOL done = ImageList_Destroy(m_hImageList);
        // The handle is cleared even when ImageList_Destroy fails, so it is never destroyed twice.
        m_hImageList = NULL;
        return done;
    }
    // flags: ILC_COLOR32, ILC_MASK, ...
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow) { return Attach(ImageList_Create(cx, cy, flags, initial, grow)); }
    int Add(HBITMAP image, HBITMAP mask) { return ImageList_Add(m_hImageList, image, mask); }
    int Add(HBITMAP image, COLORREF maskColor) { return ImageList_AddMasked(m_hImageList, image, maskColor); }
    // Index -1 appends the icon. The answer is the new index, or -1 on failure.
    int Add(HICON icon) { return ImageList_ReplaceIcon(m_hImageList, -1, icon); }
    BOOL Replace(int index, HBITMAP image, HBITMAP mask) { return ImageList_Replace(m_hImageList, index, image, mask); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
    BOOL GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
    COLORREF SetBkColor(COLORREF color) { return ImageList_SetBkColor(m_hImageList, color); }
    BOOL Draw(HDC dc, int index, POINT at, UINT style) { return ImageList_Draw(m_hImageList, index, dc, at.x, at.y, style); }
    // The icon made here is new and belongs to the caller.
    HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
};

#endif
