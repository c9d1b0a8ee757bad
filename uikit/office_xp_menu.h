/*
 * office_xp_menu.h - COfficeXPMenu: the flat, owner-drawn look of every
 * pop-up menu of the client.
 *
 * LoadMenu reads a menu resource itself and builds the menu tree: one
 * COfficeXPMenu per level, every item inside a pop-up owner-drawn with a
 * COfficeXPMenuData record as its item data, accelerator texts (after a tab)
 * aligned per pop-up, and the top level left as ordinary string items. The
 * owning window's WM_MEASUREITEM and WM_DRAWITEM reach MeasureItem and
 * DrawItem through the class library's menu routing (menu.h). Callers make
 * one object on the stack, load it, take a sub-menu and track it; the object
 * frees every level when it goes. UI thread only.
 */
#ifndef VANTRI_UIKIT_OFFICE_XP_MENU_H
#define VANTRI_UIKIT_OFFICE_XP_MENU_H

#include <vector>

#include "classlib/classlib.h"
#include "uikit/skin_mem_dc.h"

// One menu item: owned by the menu level that holds the item.
struct COfficeXPMenuData {
    CString text;          // shown text; accelerators after a tab
    int iconIndex = -1;    // no icon
    int imageIndex = -1;   // no second image
    UINT flags = 0;        // menu flags the item was appended with
    UINT_PTR id = 0;       // command id, or the sub-menu handle of a pop-up item
    HIMAGELIST imageList = NULL; // none
};

// Off-screen drawing over one rectangle of a target context: what is drawn at
// the rectangle's coordinates is copied back (SRCCOPY) when the object goes.
// Over a printing context it draws straight to the target.
class COfficeXPMenuMemDC : public CSkinMemDC {
public:
    COfficeXPMenuMemDC(CDC* target, const RECT& rect) : CSkinMemDC(target, rect) {}
};

class COfficeXPMenu : public CMenu {
public:
    COfficeXPMenu() {}
    // Frees every level (FreeMenuData).
    ~COfficeXPMenu() override;

    // Owner-draw callbacks for items whose item data is a COfficeXPMenuData;
    // items of other menus (no data) are left alone.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    // Builds the menu tree from the program's RT_MENU resource (a menu held
    // before is freed first). FALSE when the resource is missing, cannot be
    // loaded, is not a standard menu template or a menu cannot be created;
    // the object then holds no menu.
    virtual BOOL LoadMenu(UINT id);
    virtual BOOL LoadMenu(LPCWSTR name);
    // Unregisters and frees this level's sub-menu objects, item records and
    // menu handle. Safe to call again.
    virtual void FreeMenuData();

    // The records of this level's items, in menu order.
    const std::vector<COfficeXPMenuData*>& GetItemData() const { return m_items; }
    // The sub-menu objects of this level, in menu order.
    const std::vector<COfficeXPMenu*>& GetSubMenus() const { return m_subMenus; }
    BOOL IsSubMenu() const { return m_isSubMenu; }

    // The look switches: flat look when the menu colour differs from the 3-D
    // face colour, and when they are equal. Process-wide; callers switch both
    // on right after LoadMenu.
    static void SetFlatLook(BOOL whenColoursDiffer, BOOL whenColoursEqual);
    // Whether the switches ask for the flat look with the current system colours.
    static BOOL IsFlatLookWanted();
    // The operating-system family, found once: 0 Win32s, 1 Windows 9x,
    // 2 Windows NT 3.x, 3 Windows NT 4 or later.
    static int GetWindowsFamily();
    // The system's menu font (SPI_GETNONCLIENTMETRICS); the caller frees it
    // with DeleteObject. NULL when it cannot be made.
    static HFONT CreateSystemMenuFont();
    // A colour moved towards white: each channel c becomes c + (255 - c) * f,
    // cut to an integer; a factor outside (0, 1] leaves it unchanged.
    static COLORREF LightenColour(COLORREF colour, double factor);

    // Item geometry and colours of the flat look.
    static constexpr int ICON_WIDTH = 16;
    static constexpr int ICON_HEIGHT = 15;
    static constexpr COLORREF BAND_COLOUR = 0xD7B780;
    static constexpr COLORREF SELECT_FRAME_COLOUR = 0xC6A684;
    static constexpr COLORREF SELECT_FILL_COLOUR = 0xFFE7CE;

private:
    BOOL BuildFromTemplate(const BYTE* data, DWORD size);
    COfficeXPMenuData* AppendItem(UINT option, UINT_PTR idOrPopup, const wchar_t* text);
    void AlignAccelerators();
    void MakeTopLevelStrings();
    void DrawFlat(LPDRAWITEMSTRUCT dis, const COfficeXPMenuData* data);
    void Draw3D(LPDRAWITEMSTRUCT dis, const COfficeXPMenuData* data);

    std::vector<COfficeXPMenuData*> m_items; // owned
    std::vector<COfficeXPMenu*> m_subMenus;  // owned
    COLORREF m_iconBackColour = 0xC0C0C0;    // reserved for icon drawing
    BOOL m_reservedSwitch1 = FALSE;
    BOOL m_reservedSwitch2 = FALSE;
    int m_checkImageOn = -1;                 // check-mark images: none used
    int m_checkImageOff = -1;
    HIMAGELIST m_checkImages = NULL;         // shared with the sub-menus
    BOOL m_isSubMenu = FALSE;                // a sub-menu does not free the image list
};

#endif
