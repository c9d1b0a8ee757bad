/*
 * tree_avatar.cpp - loading and scaling the contact tree's photos
 * (tree_avatar.h) with CEnBitmap.
 */
#include "shell/tree_avatar.h"

#include "uikit/en_bitmap.h"
#include "uikit/image_processors.h"

BOOL TreeAvatarLoad(const wchar_t* path, TreeAvatar* avatar)
{
    CEnBitmap colour, gray;
    if (path == NULL || colour.LoadFromFile(path, RGB(255, 255, 255)) == NULL)
        return FALSE;
    CSize size = colour.GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return FALSE;
    CImageResizer resizer((double)TREE_AVATAR_SIZE / (size.cx > size.cy ? size.cx : size.cy));
    CImageGrayer grayer;
    C32BitImageProcessorArray grayThenScale;
    grayThenScale.Add(&grayer);
    grayThenScale.Add(&resizer);
    CSize scaled = resizer.CalcDestSize(size);
    // The gray copy first: the colour photo is then scaled in place.
    if (scaled.cx <= 0 || scaled.cy <= 0 || !gray.CopyFromHandle((HBITMAP)colour.m_hObject) ||
        !gray.ProcessImage(grayThenScale) || !colour.ProcessImage(&resizer))
        return FALSE;
    avatar->colour.Attach(colour.Detach());
    avatar->gray.Attach(gray.Detach());
    avatar->width = scaled.cx;
    avatar->height = scaled.cy;
    return TRUE;
}
