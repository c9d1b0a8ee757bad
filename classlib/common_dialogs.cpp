/*
 * common_dialogs.cpp - the common dialogs over the comdlg32 calls.
 */
#include "classlib/common_dialogs.h"

#include "classlib/app.h"
#include "classlib/wnd.h"

// Picks the owner handle for a common dialog. A non-null parent is used even if its handle is
// NULL. Otherwise the main window is used, and NULL when there is none, leaving the dialog without
// an owner.
static HWND OwnerOf(CWnd* parent)
{
    if (parent != NULL)
        return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    return main != NULL ? main->m_hWnd : NULL;
}

CFileDialog::CFileDialog(BOOL openFile, LPCWSTR defaultExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent)
    : m_open(openFile), m_parent(parent), m_filter(filter), m_defaultExt(defaultExt)
{
    // The structure and path buffer are zeroed so that every OPENFILENAMEW field the constructor
    // does not set starts at zero and the path starts empty.
    memset(&m_ofn, 0, sizeof(m_ofn));
    memset(m_path, 0, sizeof(m_path));
    // lstrcpynW copies at most MAX_PATH * 4 characters, terminator included, so a longer initial
    // name is cut short.
    if (fileName != NULL)
        lstrcpynW(m_path, fileName, MAX_PATH * 4);
    // Turns the "name|pattern|...||" form into NUL-separated text in place. The trailing "||"
    // becomes the closing pair of NULs that lpstrFilter reads.
    m_filter.Replace(L'|', L'\0');
    m_ofn.lStructSize = sizeof(m_ofn);
    // OFN_EXPLORER and OFN_ENABLESIZING are always added to whatever flags the caller passed.
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal()
{
    // The buffer pointers are set on each call rather than in the constructor, so they always
    // point at this object's own fields. An empty filter or extension is passed as NULL.
    m_ofn.hwndOwner = OwnerOf(m_parent);
    m_ofn.lpstrFile = m_path;
    m_ofn.nMaxFile = MAX_PATH * 4;
    m_ofn.lpstrFilter = m_filter.IsEmpty() ? NULL : m_filter.GetString();
    m_ofn.lpstrDefExt = m_defaultExt.IsEmpty() ? NULL : m_defaultExt.GetString();
    // The system writes the chosen path into m_path, which GetPathName and the other getters read
    // afterwards.
    BOOL chosen = m_open ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // Cancel and any failure both map to IDCANCEL.
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    CString path(m_path);
    // Only a backslash counts as a separator: for "C:\docs\a.txt" the last one is at 7, so Mid(8)
    // gives "a.txt".
    int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    // Searches only the file name, so a dot in a directory is ignored; "a.tar.gz" gives "gz" and a
    // name without a dot gives an empty string.
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CFontDialog::CFontDialog(const LOGFONTW* initial, DWORD flags, HDC printer, CWnd* parent) : m_parent(parent)
{
    memset(&m_cf, 0, sizeof(m_cf));
    memset(&m_lf, 0, sizeof(m_lf));
    m_cf.lStructSize = sizeof(m_cf);
    m_cf.Flags = flags;
    m_cf.hDC = printer;
    // CF_INITTOLOGFONTSTRUCT is set only when an initial font was supplied. Otherwise m_lf stays
    // zeroed and only receives the result.
    if (initial != NULL) {
        m_lf = *initial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    m_cf.lpLogFont = &m_lf;
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = OwnerOf(m_parent);
    m_cf.lpLogFont = &m_lf;
    return ::ChooseFontW(&m_cf) ? IDOK : IDCANCEL;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent)
{
    memset(&m_cc, 0, sizeof(m_cc));
    for (COLORREF& c : m_custom)
        c = RGB(255, 255, 255);
    m_cc.lStructSize = sizeof(m_cc);
    m_cc.rgbResult = initial;
    // CC_RGBINIT is set only for a nonzero colour, so an initial value of 0 selects nothing in
    // advance. The 16 custom colours start white.
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
    m_cc.lpCustColors = m_custom;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = OwnerOf(m_parent);
    m_cc.lpCustColors = m_custom;
    return ::ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}
