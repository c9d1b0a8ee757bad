/*
 * dialog.h - CDialog: modal and modeless dialogs from templates, and
 * CDialogTemplate, a template built in memory.
 *
 * DoModal creates the dialog from its template with the owner disabled and
 * runs the layer's modal loop (so PreTranslateMessage and IsDialogMessage see
 * every message) until EndDialog; the window is then destroyed and DoModal
 * returns the code given to EndDialog, -1 when the template is missing or
 * WM_QUIT came. Create makes a modeless dialog; the layer's loops pass its
 * keyboard and mouse messages through IsDialogMessage. OnInitDialog runs
 * during creation (WM_INITDIALOG); IDOK and IDCANCEL call OnOK and OnCancel.
 * UI thread only.
 */
#ifndef VANTRI_CLASSLIB_DIALOG_H
#define VANTRI_CLASSLIB_DIALOG_H

#include <windows.h>
#include <vector>

#include "classlib/wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() {}
    explicit CDialog(UINT templateId, CWnd* parent = NULL) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

    // Modeless creation from a resource or a memory template; FALSE on failure.
    BOOL Create(UINT templateId, CWnd* parent = NULL);
    BOOL CreateIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = NULL);
    // Makes DoModal use a memory template (kept by the caller) instead of a resource.
    BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = NULL);
    virtual INT_PTR DoModal();
    // Ends a modal dialog's loop with result; a modeless dialog is hidden.
    void EndDialog(int result);

    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    BOOL PreTranslateMessage(MSG* msg) override;

    void GotoDlgCtrl(CWnd* control) { SendMessage(WM_NEXTDLGCTL, (WPARAM)control->m_hWnd, TRUE); }
    void NextDlgCtrl() { SendMessage(WM_NEXTDLGCTL, 0, 0); }
    void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = NULL;
    LPCDLGTEMPLATE m_lpDialogTemplate = NULL;

protected:
    DECLARE_MESSAGE_MAP()

private:
    friend INT_PTR CALLBACK ClassLibDialogProc(HWND, UINT, WPARAM, LPARAM);
    LPCDLGTEMPLATE FindTemplate() const;
    BOOL CreateFromTemplate(LPCDLGTEMPLATE dialogTemplate, HWND owner);
    BOOL m_bModal = FALSE;
};

// A dialog template assembled in memory (programs without a resource script,
// tests). Units are dialog units; the font is set with the header.
class CDialogTemplate {
public:
    CDialogTemplate(LPCWSTR title, DWORD style, int x, int y, int cx, int cy, LPCWSTR font = L"MS Shell Dlg",
                    WORD pointSize = 9);
    // Adds a control by class name ("BUTTON", "EDIT", ... or any registered class).
    void AddControl(LPCWSTR className, LPCWSTR text, WORD id, DWORD style, int x, int y, int cx, int cy,
                    DWORD exStyle = 0);
    LPCDLGTEMPLATE Get() { return (LPCDLGTEMPLATE)&m_words[0]; }

private:
    void AddText(LPCWSTR text);
    void Align();
    std::vector<WORD> m_words;
};

#endif
