// The resource script linked into a program: icons, the hand cursor, the
// bitmaps with the sizes their controls take, the logging-in GIF, the status
// menus with their Chinese texts, and the browser dialog template.
#include <windows.h>
#include <objbase.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "res/resource.h"
#include "res/tests/res_test_support.h"

namespace {

HINSTANCE Self()
{
    // The resources are looked up in the test program itself, the module the resource script is
    // linked into.
    return GetModuleHandleW(NULL);
}

struct IconCase {
    int id;
    const char* role;
};

TEST(ResourcesTest, IconsLoadInTheirSizes)
{
    const IconCase icons[] = {{IDR_MAINFRAME, "application"}, {IDI_VANTRI, "window"},
                              {IDI_TRAY_OFFLINE, "offline"},  {IDI_TRAY_ONLINE, "online"},
                              {IDI_TRAY_INVISIBLE, "invisible"}, {IDI_TRAY_BUSY, "busy"},
                              {IDI_TRAY_AWAY, "away"},        {IDI_TRAY_MESSAGE, "message"},
                              {IDI_STATE_OFFLINE, "offline peer"}};
    for (const IconCase& c : icons) {
        SCOPED_TRACE(c.role);
        // Each icon is loaded at the small and the large size, and the colour bitmap behind the
        // handle must be that exact square.
        for (int side : {16, 32}) {
            HICON icon = (HICON)LoadImageW(Self(), MAKEINTRESOURCEW(c.id), IMAGE_ICON, side, side, 0);
            ASSERT_NE(icon, nullptr) << side;
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap = {};
            // GetIconInfo hands back bitmaps that the caller owns, which is why both are deleted
            // before the icon is destroyed.
            GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
            EXPECT_EQ(bitmap.bmWidth, side);
            EXPECT_EQ(bitmap.bmHeight, side);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            DestroyIcon(icon);
        }
    }
}

// The tray icons must tell the states apart.
TEST(ResourcesTest, TrayIconsDiffer)
{
    const int ids[] = {IDI_TRAY_OFFLINE, IDI_TRAY_ONLINE, IDI_TRAY_INVISIBLE, IDI_TRAY_BUSY,
                       IDI_TRAY_AWAY, IDI_TRAY_MESSAGE};
    std::string pictures[6];
    for (int i = 0; i < 6; i++) {
        HICON icon = (HICON)LoadImageW(Self(), MAKEINTRESOURCEW(ids[i]), IMAGE_ICON, 16, 16, 0);
        ASSERT_NE(icon, nullptr);
        HDC dc = CreateCompatibleDC(NULL);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 16;
        // A negative height makes the section top-down, so the 16 x 16 x 4 = 1024 bytes copied
        // below are the rows in screen order.
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP target = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
        HGDIOBJ old = SelectObject(dc, target);
        RECT all = {0, 0, 16, 16};
        // Filling with white first gives the transparent parts of every icon the same colour, so
        // only drawn pixels can tell two pictures apart.
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        DrawIconEx(dc, 0, 0, icon, 16, 16, 0, NULL, DI_NORMAL);
        // GDI may hold back drawing; the flush makes sure the pixels are in the section's memory
        // before they are copied.
        GdiFlush();
        pictures[i].assign((const char*)bits, 16 * 16 * 4);
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        DestroyIcon(icon);
    }
    // Each pair is compared once, 15 pairs for the six icons.
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++)
            EXPECT_NE(pictures[i], pictures[j]) << ids[i] << " looks like " << ids[j];
}

TEST(ResourcesTest, CaptureCursorsLoadAsDistinctCursors)
{
    const int ids[] = {IDC_CAPTURE_CURSOR_NORMAL, IDC_CAPTURE_CURSOR_NWSE, IDC_CAPTURE_CURSOR_NESW,
                       IDC_CAPTURE_CURSOR_NS,     IDC_CAPTURE_CURSOR_WE,   IDC_CAPTURE_CURSOR_MOVE,
                       IDC_CAPTURE_CURSOR_DRAW};
    HCURSOR cursors[7];
    for (int i = 0; i < 7; i++) {
        cursors[i] = LoadCursorW(Self(), MAKEINTRESOURCEW(ids[i]));
        ASSERT_NE(cursors[i], nullptr) << ids[i];
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(cursors[i], &info)) << ids[i];
        // fIcon false means the resource is a cursor with a hot spot, not an icon.
        EXPECT_FALSE(info.fIcon) << ids[i];
        // A monochrome cursor has no colour bitmap, only a mask holding both halves, so hbmColor
        // may be null.
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // The comparison is of handles: it shows the seven ids load seven separate cursors, 21 pairs
    // in all, not that their pictures differ.
    for (int i = 0; i < 7; i++)
        for (int j = i + 1; j < 7; j++)
            EXPECT_NE(cursors[i], cursors[j]);
}

TEST(ResourcesTest, HandCursorLoads)
{
    HCURSOR cursor = LoadCursorW(Self(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    // The hot spot sits on the finger tip, inside the upper left quarter.
    EXPECT_GT(info.xHotspot, 0u);
    EXPECT_LT(info.xHotspot, 16u);
    EXPECT_LT(info.yHotspot, 16u);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

struct BitmapCase {
    int id;
    int width;
    int height;
};

TEST(ResourcesTest, BitmapsHaveTheSizesTheirControlsUse)
{
    const BitmapCase bitmaps[] = {
        {IDB_IENOTIFIER_SKIN, 236, 159}, {IDB_FRIEND_SEL_LEFT, 30, 21}, {IDB_FRIEND_SEL_TILE, 4, 21},
        {IDB_FRIEND_SEL_RIGHT, 4, 21},   {IDB_FRIEND_LEFT, 30, 21},     {IDB_FRIEND_TILE, 4, 21},
        {IDB_SLIDER_CHANNEL, 127, 5},    {IDB_SLIDER_THUMB, 18, 12},      {IDB_TREE_COLLAPSED, 9, 9},
        {IDB_TREE_EXPANDED, 9, 9},       {IDB_PERSON_OFFLINE, 16, 16},    {IDB_CONTACT_ONLINE, 27, 27},
        {IDB_CONTACT_OFFLINE, 27, 27},   {IDB_STATE_AWAY, 10, 10},        {IDB_STATE_BUSY, 10, 10},
    };
    for (const BitmapCase& c : bitmaps) {
        SCOPED_TRACE(c.id);
        // Each size is that of the table above, for example 18 for the slider thumb's three
        // 6-pixel frames.
        HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(c.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info = {};
        GetObjectW(bitmap, sizeof(info), &info);
        EXPECT_EQ(info.bmWidth, c.width);
        EXPECT_EQ(info.bmHeight, c.height);
        DeleteObject(bitmap);
    }
}

// The HTML notifier cuts its window out of this bitmap: magenta outside the
// rounded corners, the card itself not.
TEST(ResourcesTest, NotifierSkinIsMagentaOutsideItsCorners)
{
    HBITMAP bitmap = LoadBitmapW(Self(), MAKEINTRESOURCEW(IDB_IENOTIFIER_SKIN));
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF magenta = RGB(255, 0, 255);
    // For the 236 x 159 bitmap the corner pixels lie at 0 and 235 across and 0 and 158 down.
    EXPECT_EQ(GetPixel(dc, 0, 0), magenta);
    EXPECT_EQ(GetPixel(dc, 235, 0), magenta);
    EXPECT_EQ(GetPixel(dc, 0, 158), magenta);
    EXPECT_EQ(GetPixel(dc, 235, 158), magenta);
    // The middles of the left and top edges belong to the card and must not be cut out, and the
    // centre must be pure white.
    EXPECT_NE(GetPixel(dc, 0, 80), magenta);
    EXPECT_NE(GetPixel(dc, 118, 0), magenta);
    EXPECT_EQ(GetPixel(dc, 118, 80), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(ResourcesTest, LogonAnimationIsAnAnimatedGif)
{
    HRSRC found = FindResourceW(Self(), MAKEINTRESOURCEW(IDR_GIF_LOGON_WAIT), L"GIF");
    ASSERT_NE(found, nullptr);
    DWORD size = SizeofResource(Self(), found);
    const BYTE* data = (const BYTE*)LockResource(LoadResource(Self(), found));
    ASSERT_NE(data, nullptr);
    // Six signature bytes plus the seven-byte logical screen descriptor make 13 bytes, the least a
    // GIF header takes.
    ASSERT_GT(size, 13u);
    EXPECT_EQ(std::string((const char*)data, 6), "GIF89a");

    vt_res_test::StartGdiplus();
    // GDI+ reads the picture from a stream, so the resource bytes are copied into movable global
    // memory, the kind CreateStreamOnHGlobal takes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(memory), data, size);
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, which frees it on its last Release, so no GlobalFree
    // follows.
    ASSERT_EQ(CreateStreamOnHGlobal(memory, TRUE, &stream), S_OK);
    {
        Gdiplus::Bitmap picture(stream);
        ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(picture.GetWidth(), 136u);
        EXPECT_EQ(picture.GetHeight(), 16u);
        GUID dimension = Gdiplus::FrameDimensionTime;
        // More than one frame along the time dimension is what makes the GIF animated rather than
        // a still picture.
        EXPECT_GT(picture.GetFrameCount(&dimension), 1u);
    }
    stream->Release();
}

std::wstring MenuText(HMENU menu, UINT item, UINT flags)
{
    // A missing item leaves the zeroed buffer, which gives an empty string; a text longer than 127
    // characters comes back cut off.
    wchar_t text[128] = {};
    GetMenuStringW(menu, item, text, 128, flags);
    return text;
}

TEST(ResourcesTest, StatusMenuKeepsItsCommandsAndChineseTexts)
{
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(IDR_MENU_STATUS));
    ASSERT_NE(menu, nullptr);
    HMENU status = GetSubMenu(menu, 0);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(MenuText(status, ID_STATUS_ONLINE, MF_BYCOMMAND), L"上线");
    EXPECT_EQ(MenuText(status, ID_STATUS_BUSY, MF_BYCOMMAND), L"忙碌");
    EXPECT_EQ(MenuText(status, ID_STATUS_INVISIBLE, MF_BYCOMMAND), L"隐身");
    EXPECT_EQ(MenuText(status, ID_STATUS_OFFLINE, MF_BYCOMMAND), L"离线");
    EXPECT_EQ(MenuText(status, ID_STATUS_EXIT, MF_BYCOMMAND), L"退出");
    EXPECT_EQ(MenuText(status, ID_STATUS_SETTINGS, MF_BYCOMMAND), L"系统设置…");
    // The away item opens a submenu and has no command id of its own, so it is read by position.
    EXPECT_EQ(MenuText(status, 2, MF_BYPOSITION), L"离开");
    HMENU away = GetSubMenu(status, 2);
    ASSERT_NE(away, nullptr);
    const UINT awayCommands[] = {ID_STATUS_AWAY_NOT_HERE, ID_STATUS_AWAY_WORKING, ID_STATUS_AWAY_LUNCH,
                                 ID_STATUS_AWAY_NO_REPLY};
    // The four away commands must appear in exactly this order, not just be present.
    ASSERT_EQ(GetMenuItemCount(away), 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(GetMenuItemID(away, i), awayCommands[i]);
    EXPECT_EQ(MenuText(away, ID_STATUS_AWAY_LUNCH, MF_BYCOMMAND), L"我去吃饭了,一会再聊");
    // One separator, before the exit item.
    int separators = 0;
    for (int i = 0; i < GetMenuItemCount(status); i++)
        if (GetMenuState(status, i, MF_BYPOSITION) & MF_SEPARATOR)
            separators++;
    EXPECT_EQ(separators, 1);
    DestroyMenu(menu);
}

TEST(ResourcesTest, LogonStatusMenuOffersThreeStates)
{
    HMENU menu = LoadMenuW(Self(), MAKEINTRESOURCEW(IDR_MENU_LOGON_STATUS));
    ASSERT_NE(menu, nullptr);
    HMENU status = GetSubMenu(menu, 0);
    ASSERT_NE(status, nullptr);
    // Exactly three items, whose ids must be online, invisible and offline in that order.
    ASSERT_EQ(GetMenuItemCount(status), 3);
    EXPECT_EQ(GetMenuItemID(status, 0), (UINT)ID_LOGON_STATUS_ONLINE);
    EXPECT_EQ(GetMenuItemID(status, 1), (UINT)ID_LOGON_STATUS_INVISIBLE);
    EXPECT_EQ(GetMenuItemID(status, 2), (UINT)ID_LOGON_STATUS_OFFLINE);
    EXPECT_EQ(MenuText(status, 0, MF_BYPOSITION), L"在线");
    DestroyMenu(menu);
}

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    // Returning TRUE from WM_INITDIALOG lets the system set the default focus; every other message
    // is left to the default dialog handling.
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A skinned pop-up: no system caption, no controls (the view is added later).
TEST(ResourcesTest, BrowserDialogTemplateCreatesABarePopup)
{
    // The dialog is created modeless and without an owner, so its style and children can be read
    // straight away and the window destroyed after.
    HWND dialog = CreateDialogParamW(Self(), MAKEINTRESOURCEW(IDD_WEBVIEW), NULL, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    LONG style = GetWindowLongW(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    // No child window means the template itself holds no controls.
    EXPECT_EQ(GetWindow(dialog, GW_CHILD), nullptr);
    DestroyWindow(dialog);
}

} // namespace
