// The shell's pop-up menus (see popup_menu.h).
#include "shell/popup_menu.h"

#include "classlib/classlib.h"
#include "uikit/office_xp_menu.h"

UINT TrackResourceMenu(CWnd* owner, UINT menuId, int x, int y, UINT flags)
{
    COfficeXPMenu menu;
    // A missing resource or an empty menu returns 0, the same value as a tracking that chose
    // nothing.
    if (!menu.LoadMenu(menuId) || menu.GetSubMenus().empty())
        return 0;
    // The flat look is set class-wide before each tracking.
    COfficeXPMenu::SetFlatLook(TRUE, TRUE);
    return (UINT)menu.GetSubMenus()[0]->TrackPopupMenu(flags, x, y, owner);
}
