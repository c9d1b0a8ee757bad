/*
 * skin_path.h - skin file paths from the window code's text class.
 */
#ifndef VANTRI_UIKIT_SKIN_PATH_H
#define VANTRI_UIKIT_SKIN_PATH_H

#include "classlib/text.h"

// New wide text: the skin folder (the program folder followed by
// PROGRAM_SKIN_SUBFOLDER, the folder the ClientContext names) followed by
// relativeName (NULL: the folder alone). NULL with ERR_MEMORY; the caller
// frees the result with free(). Any thread.
wchar_t* SkinPath(const wchar_t* relativeName);

// SkinPath of a CString. The argument is taken by value and released when
// the call returns.
wchar_t* GetSkinPathFromString(CString relativeName);

// The same as a CString (empty when memory runs out).
CString SkinFilePath(const wchar_t* relativeName);

#endif
