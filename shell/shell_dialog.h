// CShellDialog: what the logon dialog and the main window share. Each is
// made from a template built in memory (the program carries no dialog
// resources), shows the program icon, ignores Enter and Escape as dialog
// keys (each window handles its own keys), and, while it owns the tray icon,
// applies the tray tip and icon that engine threads post to it. UI thread.
#ifndef VANTRI_SHELL_SHELL_DIALOG_H
#define VANTRI_SHELL_SHELL_DIALOG_H

#include "classlib/classlib.h"

class CShellDialog : public CDialog {
public:
    // title, window style and size in dialog units of the template.
    CShellDialog(const wchar_t* title, DWORD style, int width, int height);
    ~CShellDialog() override;

    // Runs the dialog modally from its template.
    INT_PTR DoModal() override;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    // Sets the program icon as the big and small window icon.
    void SetWindowIcons();
    // WM_SHELL_TRAY_TIP (lparam: heap GBK tip, freed here) and
    // WM_SHELL_TRAY_ICON (wparam: icon resource).
    LRESULT OnTrayTip(WPARAM, LPARAM lParam);
    LRESULT OnTrayIcon(WPARAM wParam, LPARAM);
    DECLARE_MESSAGE_MAP()

    HICON m_icon = NULL;

private:
    CDialogTemplate m_template;
};

#endif
