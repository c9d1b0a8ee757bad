/*
 * skin_picture_cache.h - skin pictures decoded once per file.
 *
 * Every skinned window loads the same button, frame and tab pictures; GDI+
 * decoding them again for each window is most of the cost of opening one.
 * The cache keeps one decoded copy per file (by full path, size and time of
 * last change, so a file replaced on disk is decoded afresh) and gives each
 * caller its own copy of the pixels. Any thread (one lock).
 */
#ifndef VANTRI_UIKIT_SKIN_PICTURE_CACHE_H
#define VANTRI_UIKIT_SKIN_PICTURE_CACHE_H

#include "classlib/image.h"

// Fills image with the picture in the file at path: decoded on the first
// request for that file, copied from the decoded picture after. S_OK, or
// E_FAIL with image left empty for a NULL path or a file that is missing or
// does not decode (a failure is not remembered). The caller owns image.
HRESULT SkinPictureLoad(CImage& image, const wchar_t* path);

// Drops every decoded picture (the copies already given out stay valid).
void SkinPictureCacheClear(void);

// Number of decodes done since the start (a test reads it to see a second
// request is served from the cache).
int SkinPictureDecodeCount(void);

#endif
