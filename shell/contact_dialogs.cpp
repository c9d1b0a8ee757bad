// Shared pieces of the contact dialogs.
#include "shell/contact_dialogs.h"

#include "res/resource.h"
#include "uikit/skin_app_state.h"

void AddContactButton(CSkinDlg& skin, int id, int x, int y, int height, LPCWSTR caption)
{
    // Each contact button is 61 pixels wide with the shared pictures. The last argument is 6 for a
    // height above 22, else 5: a height of 23 gives 6.
    skin.AddImageButton(id, x, y, 61, height, CONTACT_BUTTON_NORMAL, CONTACT_BUTTON_HOVER, CONTACT_BUTTON_DOWN,
                        CONTACT_BUTTON_DISABLED, caption, 15, height > 22 ? 6 : 5);
}

void SetContactDialogIcon(CWnd* dialog)
{
    HINSTANCE resources = AfxGetResourceHandle();
    HICON big = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    // The small icon is loaded at the system's small-icon size, and the big one at the default
    // size.
    HICON small = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(IDI_VANTRI), IMAGE_ICON,
                                      ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0);
    dialog->SetIcon(big, TRUE);
    dialog->SetIcon(small, FALSE);
}

void CloseSkinnedDialog(CWnd* dialog, CSkinDlg& skin)
{
    // The skin is marked closing and the role is handed back while m_hWnd is still valid.
    // DestroyWindow may delete the dialog, so it comes last.
    skin.m_closing = 1;
    ReturnAppMainWindow(dialog->m_hWnd);
    dialog->DestroyWindow();
}
