// Contact tree, contact dialogs and chat input from outside (see
// client_e2e_contacts.h).
#include "shell/tests/app/client_e2e_contacts.h"

#include <stdio.h>

#include <vector>

#include "res/resource.h"
#include "shell/tests/app/client_e2e_ids.h"

namespace {

const int kAddFriendElement = 29016;
// The discussion-group dialog's elements: add the picked person, create.
const int kGroupAddElement = 19300;
const int kGroupCreateElement = 19500;
const wchar_t kGroupDialogTitle[] = L"\u521b\u5efa\u8ba8\u8bba\u7ec4"; // 创建讨论组
const int kContactPanel = 10040;
const int kContactTree = 6000;

}  // namespace

HTREEITEM Nth(HWND tree, HTREEITEM first, int n)
{
    // Walks n siblings forward; NULL when fewer than n follow, and first itself when n is 0 or
    // less.
    for (; first != NULL && n > 0; n--)
        first = TreeNext(tree, TVGN_NEXT, first);
    return first;
}

bool SelectTreeItem(HWND tree, HTREEITEM item)
{
    // A NULL item fails without sending; TVM_SELECTITEM answers nonzero only when the selection is
    // made.
    return item != NULL && SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item) != 0;
}

HWND MainContactTree(HWND main)
{
    HWND panel = GetDlgItem(main, kContactPanel);
    // The contact tree sits inside the contact panel, so a missing panel gives NULL.
    return panel != NULL ? GetDlgItem(panel, kContactTree) : NULL;
}

HWND MainGroupTree(HWND main)
{
    HWND frame = GetDlgItem(main, IDC_MAIN_GROUPS);
    HWND tree = TreeViewIn(frame);
    // When the frame holds no tree view, the frame itself is returned for the caller to use.
    return tree != NULL ? tree : frame;
}

HWND MainMailTree(HWND main)
{
    HWND frame = GetDlgItem(main, IDC_MAIN_MAIL);
    HWND tree = TreeViewIn(frame);
    return tree != NULL ? tree : frame;
}

bool OpenGroupEntry(HWND groupTree, HTREEITEM item)
{
    if (!SelectTreeItem(groupTree, item))
        return false;
    // The double-click goes to a fixed client point, not to the item's rectangle; true means the
    // messages were posted, not that the entry opened.
    PostMessageW(groupTree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 10));
    PostMessageW(groupTree, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    return true;
}

std::vector<std::wstring> WithoutCounts(const std::vector<std::wstring>& texts)
{
    std::vector<std::wstring> plain;
    for (const std::wstring& text : texts) {
        size_t open = text.rfind(L'[');
        // Drops a trailing "[...]" from the last '[': L"Friends[3]" gives L"Friends"; texts not
        // ending in ']' are kept whole.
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
    // Below the header by 6 pixels, which lands in the first row; with no header r stays zero and
    // the y is 6.
    return (r.bottom - r.top) + 6;
}

bool TickFirstRow(HWND list)
{
    // The click selects and focuses the first row, so the space that follows toggles that row's
    // check box.
    MouseClick(list, 200, FirstRowY(list));
    PostMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageW(list, WM_KEYUP, VK_SPACE, 0);
    // Bits 12 and up of the state hold the state image index; index 2, minus 1, means ticked.
    return PumpUntil([&] { return ((SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) >> 12) - 1) == 1; });
}

HWND OpenAddFriend(const ClientJob& job, HWND main)
{
    // Until the department structure is in, the button answers with a box:
    // it is closed and the button asked again, until the dialog comes.
    DWORD start = GetTickCount();
    int boxes = 0;
    do {
        Click(main, kAddFriendElement);
        HWND find = NULL;
        HWND box = NULL;
        // Both windows are looked for with no wait of their own, so PumpUntil keeps checking for
        // whichever of the two comes first.
        PumpUntil([&] {
            find = job.WaitWindow(L"添加好友", 0);
            box = find == NULL ? job.WaitMessageBox(L"部门结构尚未完全载入", 0) : NULL;
            return find != NULL || box != NULL;
        });
        if (find != NULL)
            return find;
        // The box is closed so the next click on the button is not blocked by it; the loop runs
        // until CLIENT_E2E_WAIT_MS has passed since the first click.
        if (box != NULL) {
            CloseMessageBox(box);
            boxes++;
        }
    } while (GetTickCount() - start < CLIENT_E2E_WAIT_MS);
    printf("OpenAddFriend: no dialog; %d boxes of the department structure\n", boxes);
    fflush(stdout);
    return NULL;
}

HWND OpenDeleteFriend(const ClientJob& job, HWND main, HTREEITEM item)
{
    // The contact has to be clicked first so the delete command has a contact to act on.
    if (!ClickContact(MainContactTree(main), item))
        return NULL;
    Command(main, ID_DELETE_FRIEND);
    return job.WaitWindow(L"删除好友");
}

bool CreateDiscussionGroup(const ClientJob& job, HWND main, const wchar_t* peerName, const wchar_t* peerJid,
                           const wchar_t* memberName, const std::wstring& name, std::string* why)
{
    HWND tree = MainContactTree(main);
    HTREEITEM peer = tree != NULL ? FindTreeItem(tree, peerName) : NULL;
    if (peer == NULL || !ClickContact(tree, peer, true))
        return *why = "the peer is not in the contact tree", false;
    // The chat window is found by its title, the peer's name followed by its jid in parentheses.
    const std::wstring title = std::wstring(peerName) + L"(" + peerJid + L")";
    HWND chat = job.WaitWindow(title.c_str());
    if (chat == NULL)
        return *why = "the peer's chat window does not open", false;
    Click(chat, kChatGroupElement);
    HWND dialog = job.WaitWindow(kGroupDialogTitle);
    if (dialog == NULL)
        return *why = "the dialog does not open", false;
    HWND picker = FindDescendant(dialog, IDC_GD_TREE, L"SysTreeView32");
    if (picker == NULL)
        return *why = "no directory tree", false;
    // The member has to be selected in the directory tree before the add button is clicked, or
    // there is no picked person to add.
    if (!SelectTreeItem(picker, FindTreeItem(picker, memberName)))
        return *why = "the member is not in the tree or cannot be picked", false;
    Click(dialog, kGroupAddElement);
    HWND nameEdit = FindDescendant(dialog, IDC_GD_NAME, L"Edit");
    if (nameEdit == NULL)
        return *why = "no name edit", false;
    SendMessageW(nameEdit, WM_SETTEXT, 0, (LPARAM)name.c_str());
    Click(dialog, kGroupCreateElement);
    // The dialog's closing is taken as the sign that the group was created.
    if (!job.WaitNoWindow(kGroupDialogTitle))
        return *why = "the dialog stays open", false;
    return true;
}

HWND ChatRichEdit(HWND chat, int id)
{
    // The newer rich edit class is tried first, then the older one under the same id.
    HWND edit = FindDescendant(chat, id, L"RICHEDIT50W");
    return edit != NULL ? edit : FindDescendant(chat, id, L"RichEdit20W");
}

void TypeText(HWND edit, const std::wstring& text, bool enter)
{
    for (wchar_t c : text)
        PostMessageW(edit, WM_CHAR, c, 1);
    if (enter)
        PressEnter(edit);
}

void PressEnter(HWND edit)
{
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    // 0xC0000001 sets the previous-state and transition bits with a repeat count of 1, as on a
    // real key release.
    PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}
