// Skin files as the shell's windows use them: the full path of a file below
// the skin folder, held for one call, and an image loaded from there. A
// missing file gives an empty image, which draws nothing. UI thread.
#ifndef VANTRI_SHELL_SKIN_FILE_H
#define VANTRI_SHELL_SKIN_FILE_H

#include <stdlib.h>

#include "classlib/classlib.h"
#include "engine/client_context.h"

// The skin folder + relative name for as long as the object lives; an empty
// text when the path cannot be made.
class SkinPathText {
public:
    explicit SkinPathText(const wchar_t* relativeName) : m_path(GetSkinPath(relativeName)) {}
    ~SkinPathText() { free(m_path); }
    SkinPathText(const SkinPathText&) = delete;
    SkinPathText& operator=(const SkinPathText&) = delete;
    operator const wchar_t*() const { return m_path != NULL ? m_path : L""; }

private:
    wchar_t* m_path;
};

// Loads the skin file relativeName into image; FALSE (image empty) when it
// is missing or does not load.
inline BOOL LoadSkinImage(CImage& image, const wchar_t* relativeName)
{
    SkinPathText path(relativeName);
    return SUCCEEDED(image.Load(path));
}

#endif
