// The shell's dialogs' common part (see shell_dialog.h).
#include "shell/shell_dialog.h"

#include <stdlib.h>

#include "res/resource.h"
#include "shell/app_tray.h"
#include "shell/shell_messages.h"

CShellDialog::CShellDialog(const wchar_t* title, DWORD style, int width, int height)
    : m_template(title, style | DS_SETFONT, 0, 0, width, height, L"宋体", 9)
{
}

CShellDialog::~CShellDialog()
{
    if (m_icon != NULL)
        DestroyIcon(m_icon);
}

INT_PTR CShellDialog::DoModal()
{
    // InitModalIndirect points the base dialog at the template built in memory before
    // CDialog::DoModal runs it; there is no dialog resource to fall back on.
    InitModalIndirect(m_template.Get(), NULL);
    return CDialog::DoModal();
}

BEGIN_MESSAGE_MAP(CShellDialog, CDialog)
    ON_MESSAGE(WM_SHELL_TRAY_TIP, OnTrayTip)
    ON_MESSAGE(WM_SHELL_TRAY_ICON, OnTrayIcon)
END_MESSAGE_MAP()

void CShellDialog::SetWindowIcons()
{
    // The icon is loaded once per object; later calls reuse the same handle, which the destructor
    // destroys.
    if (m_icon == NULL)
        m_icon = (HICON)LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON, 0, 0,
                                   LR_DEFAULTSIZE);
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
}

LRESULT CShellDialog::OnTrayTip(WPARAM, LPARAM lParam)
{
    // The poster allocated the tip text, and it is freed here after use, so each posted message
    // must carry its own heap copy.
    TraySetTipGbk((const char*)lParam);
    free((char*)lParam);
    return 0;
}

LRESULT CShellDialog::OnTrayIcon(WPARAM wParam, LPARAM)
{
    TraySetIconResource((int)wParam);
    return 0;
}
