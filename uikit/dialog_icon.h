// The icon of a dialog's caption and task-bar button, from the program's
// resources. UI thread only.
#ifndef VANTRI_UIKIT_DIALOG_ICON_H
#define VANTRI_UIKIT_DIALOG_ICON_H

#include "classlib/classlib.h"

// Sets the big and small icon of dialog from icon resource iconId (sizes of
// the system); a missing resource leaves the window without icon.
void SetDialogIcon(CWnd* dialog, UINT iconId);

#endif
