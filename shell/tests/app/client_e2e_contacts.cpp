// Contact tree, contact dialogs and chat input from outside (see
// client_e2e_contacts.h).
#include "shell/tests/app/client_e2e_contacts.h"

#include <vector>

#include "res/resource.h"

namespace {

const int kAddFriendElement = 29016;
const int kContactPanel = 10040;
const int kContactTree = 6000;
const int kGroupFrame = 1014;

// EnumChildWindows callback: the first tree view into *(HWND*)lParam.
BOOL CALLBACK FindTreeView(HWND child, LPARAM lParam)
{
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (wcscmp(name, WC_TREEVIEWW) != 0)
        return TRUE;
    *(HWND*)lParam = child;
    return FALSE;
}

}  // namespace

HTREEITEM Nth(HWND tree, HTREEITEM first, int n)
{
    for (; first != NULL && n > 0; n--)
        first = TreeNext(tree, TVGN_NEXT, first);
    return first;
}

bool SelectTreeItem(HWND tree, HTREEITEM item)
{
    return item != NULL && SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item) != 0;
}

HWND MainContactTree(HWND main)
{
    HWND panel = GetDlgItem(main, kContactPanel);
    return panel != NULL ? GetDlgItem(panel, kContactTree) : NULL;
}

HWND MainGroupTree(HWND main)
{
    HWND frame = GetDlgItem(main, kGroupFrame);
    HWND found = NULL;
    if (frame != NULL)
        EnumChildWindows(frame, FindTreeView, (LPARAM)&found);
    return found != NULL ? found : frame;
}

bool OpenGroupEntry(HWND groupTree, HTREEITEM item)
{
    if (!SelectTreeItem(groupTree, item))
        return false;
    PostMessageW(groupTree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 10));
    PostMessageW(groupTree, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    return true;
}

std::vector<std::wstring> WithoutCounts(const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> plain;
    for (const std::wstring& text : texts) {
        size_t open = text.rfind(L'[');
        plain.push_back(open != std::wstring::npos && !text.empty() && text.back() == L']' ? text.substr(0, open)
                                                                                             : text);
    }
    return plain;
}

int ListRows(HWND list)
{
    return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
}

int FirstRowY(HWND list)
{
    HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
    RECT r = {};
    if (header != NULL)
        GetWindowRect(header, &r);
    return (r.bottom - r.top) + 6;
}

bool TickFirstRow(HWND list)
{
    MouseClick(list, 200, FirstRowY(list));
    PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(list, WM_KEYUP, VK_SPACE, 0);
    return WaitFor([&] { return ((SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; });
}

HWND OpenAddFriend(const ClientJob& job, HWND main)
{
    HWND find = NULL;
    for (int attempt = 0; attempt < 3 && find == NULL; attempt++) {
        Click(main, kAddFriendElement);
        find = job.WaitWindow(L"添加好友", 3000);
        HWND early = find == NULL ? job.WaitMessageBox(L"部门结构尚未完全载入", 1000) : NULL;
        if (early != NULL)
            CloseMessageBox(early);
    }
    return find;
}

HWND OpenDeleteFriend(const ClientJob& job, HWND main, HTREEITEM item)
{
    if (!ClickContact(MainContactTree(main), item))
        return NULL;
    Command(main, ID_DELETE_FRIEND);
    return job.WaitWindow(L"删除好友");
}

HWND ChatRichEdit(HWND chat, int id)
{
    HWND edit = FindDescendant(chat, id, L"RICHEDIT50W");
    return edit != NULL ? edit : FindDescendant(chat, id, L"RichEdit20W");
}

void TypeText(HWND edit, const std::wstring& text, bool enter)
{
    for (wchar_t c : text)
        PostMessageW(edit, WM_CHAR, c, 1);
    if (enter)
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
}
