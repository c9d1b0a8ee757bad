/*
 * office_xp_menu.cpp - COfficeXPMenu: building the owner-drawn menu tree
 * from a menu resource, aligning accelerators and measuring items. The
 * drawing is in office_xp_menu_draw.cpp. UI thread only.
 */
#include "uikit/office_xp_menu.h"

#include <new>

static BOOL g_flatWhenColoursDiffer = TRUE;
static BOOL g_flatWhenColoursEqual = FALSE;

void COfficeXPMenu::SetFlatLook(BOOL whenColoursDiffer, BOOL whenColoursEqual)
{
    g_flatWhenColoursDiffer = whenColoursDiffer;
    g_flatWhenColoursEqual = whenColoursEqual;
}

BOOL COfficeXPMenu::IsFlatLookWanted()
{
    BOOL equal = ::GetSysColor(COLOR_MENU) == ::GetSysColor(COLOR_3DFACE);
    return equal ? g_flatWhenColoursEqual : g_flatWhenColoursDiffer;
}

static int FindWindowsFamily()
{
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!::GetVersionExW(&info))
        return 2;
    if (info.dwPlatformId == VER_PLATFORM_WIN32s)
        return 0;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return 1;
    return info.dwMajorVersion < 4 ? 2 : 3;
}

int COfficeXPMenu::GetWindowsFamily()
{
    static const int family = FindWindowsFamily();
    return family;
}

HFONT COfficeXPMenu::CreateSystemMenuFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return NULL;
    return ::CreateFontIndirectW(&metrics.lfMenuFont);
}

COLORREF COfficeXPMenu::LightenColour(COLORREF colour, double factor)
{
    if (factor <= 0.0 || factor > 1.0)
        return colour;
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    r = (int)(r + (255 - r) * factor);
    g = (int)(g + (255 - g) * factor);
    b = (int)(b + (255 - b) * factor);
    return RGB(r, g, b);
}

COfficeXPMenu::~COfficeXPMenu()
{
    FreeMenuData();
}

void COfficeXPMenu::FreeMenuData()
{
    // Destroying this level's handle takes the attached sub-menu handles with
    // it; each sub-menu object then finds its handle gone.
    HMENU own = Detach();
    if (own != NULL)
        ::DestroyMenu(own);
    for (COfficeXPMenu* sub : m_subMenus)
        delete sub;
    m_subMenus.clear();
    for (COfficeXPMenuData* item : m_items)
        delete item;
    m_items.clear();
    if (!m_isSubMenu && m_checkImages != NULL)
        ::ImageList_Destroy(m_checkImages);
    m_checkImages = NULL;
}

BOOL COfficeXPMenu::LoadMenu(UINT id)
{
    return LoadMenu(MAKEINTRESOURCEW(id));
}

BOOL COfficeXPMenu::LoadMenu(LPCWSTR name)
{
    FreeMenuData();
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(instance, name, (LPCWSTR)RT_MENU);
    if (found == NULL)
        return FALSE;
    HGLOBAL loaded = ::LoadResource(instance, found);
    const BYTE* data = loaded != NULL ? (const BYTE*)::LockResource(loaded) : NULL;
    if (data == NULL)
        return FALSE;
    if (!BuildFromTemplate(data, ::SizeofResource(instance, found))) {
        FreeMenuData();
        return FALSE;
    }
    return TRUE;
}

static WORD ReadWord(const BYTE* data, DWORD at)
{
    return (WORD)(data[at] | (data[at + 1] << 8));
}

// Reads a NUL-terminated wide text at *pos into text; FALSE when the
// template ends before the terminator.
static BOOL ReadText(const BYTE* data, DWORD size, DWORD* pos, CString* text)
{
    DWORD at = *pos;
    while (at + 2 <= size && ReadWord(data, at) != 0)
        at += 2;
    if (at + 2 > size)
        return FALSE;
    std::wstring chars;
    for (DWORD i = *pos; i < at; i += 2)
        chars += (wchar_t)ReadWord(data, i);
    *text = chars.c_str();
    *pos = at + 2;
    return TRUE;
}

// Reads the standard menu template: a header (version 0, offset to the
// items), then per item an option word, a command id unless MF_POPUP, and a
// wide text; MF_END marks the last item of a level. Levels in progress are
// kept on a stack, each with whether it ends its parent's level too.
BOOL COfficeXPMenu::BuildFromTemplate(const BYTE* data, DWORD size)
{
    struct Level {
        COfficeXPMenu* menu;
        BOOL lastInParent;
    };
    if (size < 4 || ReadWord(data, 0) != 0)
        return FALSE;
    DWORD pos = 4 + ReadWord(data, 2);
    if (!CreateMenu())
        return FALSE;
    std::vector<Level> stack = {{this, TRUE}};
    while (!stack.empty()) {
        if (pos + 2 > size)
            return FALSE;
        UINT option = ReadWord(data, pos);
        pos += 2;
        UINT_PTR id = 0;
        if (!(option & MF_POPUP)) {
            if (pos + 2 > size)
                return FALSE;
            id = ReadWord(data, pos);
            pos += 2;
        }
        CString text;
        if (!ReadText(data, size, &pos, &text))
            return FALSE;
        COfficeXPMenu* level = stack.back().menu;
        if (option & MF_POPUP) {
            COfficeXPMenu* sub = new (std::nothrow) COfficeXPMenu;
            if (sub == NULL)
                return FALSE;
            sub->m_checkImageOn = m_checkImageOn;
            sub->m_checkImageOff = m_checkImageOff;
            sub->m_checkImages = m_checkImages;
            sub->m_isSubMenu = TRUE;
            level->m_subMenus.push_back(sub);
            if (!sub->CreatePopupMenu() || level->AppendItem(option, (UINT_PTR)sub->m_hMenu, text) == NULL)
                return FALSE;
            stack.push_back({sub, (option & MF_END) != 0});
            continue;
        }
        if (level->AppendItem(option, id, text) == NULL)
            return FALSE;
        BOOL finished = (option & MF_END) != 0;
        while (finished && !stack.empty()) {
            Level done = stack.back();
            stack.pop_back();
            if (done.menu != this)
                done.menu->AlignAccelerators();
            finished = done.lastInParent;
        }
    }
    MakeTopLevelStrings();
    return TRUE;
}

COfficeXPMenuData* COfficeXPMenu::AppendItem(UINT option, UINT_PTR idOrPopup, const wchar_t* text)
{
    COfficeXPMenuData* item = new (std::nothrow) COfficeXPMenuData;
    if (item == NULL)
        return NULL;
    option &= ~(UINT)MF_END;
    if (!(option & MF_POPUP) && idOrPopup == 0)
        item->flags = MF_SEPARATOR | MF_OWNERDRAW | (option & MF_BYPOSITION);
    else
        item->flags = option | MF_OWNERDRAW;
    item->text = text;
    item->id = idOrPopup;
    m_items.push_back(item);
    if (!AppendMenu(item->flags, idOrPopup, (LPCWSTR)item))
        return NULL;
    return item;
}

// Only the items inside pop-ups are owner-drawn: the top level goes back to
// ordinary string items.
void COfficeXPMenu::MakeTopLevelStrings()
{
    for (size_t i = 0; i < m_items.size(); i++) {
        COfficeXPMenuData* item = m_items[i];
        UINT flags = MF_BYPOSITION | MF_STRING | (item->flags & MF_POPUP);
        ModifyMenu((UINT)i, flags, item->id, item->text);
        item->flags = flags;
    }
}

static int TextWidth(HDC dc, const CString& text)
{
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    return size.cx;
}

// Pads the part before the tab of every item with blanks to the widest
// "part before the first tab + one blank" of the level, in the menu font.
void COfficeXPMenu::AlignAccelerators()
{
    CWnd* main = AfxGetMainWnd();
    HWND window = main != NULL ? main->m_hWnd : NULL;
    HDC dc = ::GetDC(window);
    if (dc == NULL)
        return;
    HFONT font = CreateSystemMenuFont();
    HGDIOBJ oldFont = font != NULL ? ::SelectObject(dc, font) : NULL;
    int target = 0;
    for (COfficeXPMenuData* item : m_items) {
        int tab = item->text.Find(L'\t');
        CString left = tab >= 0 ? item->text.Left(tab) : item->text;
        int width = TextWidth(dc, left + L" ");
        if (width > target)
            target = width;
    }
    for (COfficeXPMenuData* item : m_items) {
        int tab = item->text.Find(L'\t');
        if (tab < 0)
            continue;
        CString left = item->text.Left(tab);
        // A blank always has a width; the bound only guards a broken font.
        for (int guard = 0; TextWidth(dc, left) < target && guard < 4096; guard++)
            left += L' ';
        item->text = left + item->text.Mid(tab);
    }
    if (oldFont != NULL)
        ::SelectObject(dc, oldFont);
    if (font != NULL)
        ::DeleteObject(font);
    ::ReleaseDC(window, dc);
}

void COfficeXPMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    const COfficeXPMenuData* item = (const COfficeXPMenuData*)mis->itemData;
    if (item == NULL)
        return;
    int menuHeight = ::GetSystemMetrics(SM_CYMENU);
    if (item->flags & MF_SEPARATOR) {
        mis->itemWidth = 0;
        mis->itemHeight = menuHeight / 2;
        return;
    }
    HDC dc = ::GetDC(NULL);
    int family = GetWindowsFamily();
    HFONT font = family == 1 || family == 3 ? CreateSystemMenuFont() : NULL;
    HGDIOBJ oldFont = font != NULL ? ::SelectObject(dc, font) : NULL;
    int width = TextWidth(dc, item->text);
    if (oldFont != NULL)
        ::SelectObject(dc, oldFont);
    if (font != NULL)
        ::DeleteObject(font);
    ::ReleaseDC(NULL, dc);
    mis->itemWidth = width + 2 * ICON_WIDTH + 1;
    mis->itemHeight = menuHeight > ICON_HEIGHT + 4 ? menuHeight : ICON_HEIGHT + 4;
}
