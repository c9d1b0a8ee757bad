/*
 * common_dialogs.h - the system's file, font and colour dialogs.
 *
 * DoModal shows the dialog owned by the parent (else the main window) and
 * returns IDOK or IDCANCEL; the choice is read afterwards. File filters are
 * written "name|pattern|name|pattern||". UI thread only.
 */
#ifndef VANTRI_CLASSLIB_COMMON_DIALOGS_H
#define VANTRI_CLASSLIB_COMMON_DIALOGS_H

#include <windows.h>
#include <commdlg.h>

#include "classlib/text.h"

class CWnd;

class CFileDialog {
public:
    CFileDialog(BOOL openFile, LPCWSTR defaultExt = NULL, LPCWSTR fileName = NULL,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = NULL, CWnd* parent = NULL);
    INT_PTR DoModal();
    CString GetPathName() const { return CString(m_path); }
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEW m_ofn;

private:
    BOOL m_open;
    CWnd* m_parent;
    CString m_filter; // '|' turned into NULs
    CString m_defaultExt;
    wchar_t m_path[MAX_PATH * 4];
};

class CFontDialog {
public:
    explicit CFontDialog(const LOGFONTW* initial = NULL, DWORD flags = CF_EFFECTS | CF_SCREENFONTS, HDC printer = NULL,
                         CWnd* parent = NULL);
    INT_PTR DoModal();
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; } // tenths of a point
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
    void GetCurrentFont(LOGFONTW* lf) const { *lf = m_lf; }

    CHOOSEFONTW m_cf;
    LOGFONTW m_lf;

private:
    CWnd* m_parent;
};

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = NULL);
    INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    CHOOSECOLORW m_cc;

private:
    CWnd* m_parent;
    COLORREF m_custom[16];
};

#endif
