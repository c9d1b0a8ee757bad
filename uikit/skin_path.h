/*
 * skin_path.h - skin file paths from the window code's text class.
 */
#ifndef VANTRI_UIKIT_SKIN_PATH_H
#define VANTRI_UIKIT_SKIN_PATH_H

#include "classlib/text.h"

// New wide text: the skin folder followed by relativeName (as GetSkinPath).
// The argument is taken by value and released when the call returns. NULL
// with ERR_MEMORY; the caller frees the result with free().
wchar_t* GetSkinPathFromString(CString relativeName);

// The same as a CString (empty when memory runs out).
CString SkinFilePath(const wchar_t* relativeName);

#endif
