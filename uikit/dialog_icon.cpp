/*
 * Loads one icon resource twice, once at the default large size and once at the system's
 * small-icon size, and sets them as the dialog's big and small icons.
 */
#include "uikit/dialog_icon.h"

void SetDialogIcon(CWnd* dialog, UINT iconId)
{
    HINSTANCE resources = AfxGetResourceHandle();
    HICON big = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(iconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
    HICON small = (HICON)::LoadImageW(resources, MAKEINTRESOURCEW(iconId), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                      ::GetSystemMetrics(SM_CYSMICON), 0);
    dialog->SetIcon(big, TRUE);
    dialog->SetIcon(small, FALSE);
}
