/*
 * Sets up fresh global state for the tree tests and supplies helpers around it. TreesTestReset
 * sets up the process-wide context once, then on each call gives a new temp program folder, the
 * own jid TEST_OWN_JID and a newly set up main roster store, so it must run before contacts are
 * added. AddTestContact fills that store. FillTreeFromStore copies the store into a
 * CDifferentHighTreeCtrl between a fixed first root and a fixed last root. ItemOfPath and
 * ItemOfJid find rows again. ClickAt and DoubleClickAt post input and pump it, so the handlers
 * have run when they return.
 */
#include "shell/tests/trees/trees_test_support.h"

#include <direct.h>

#include "classlib/tests/test_windows.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/list.h"
#include "foundation/strings.h"
#include "foundation/threads.h"
#include "uikit/tests/controls/controls_test_util.h"

// This holds the folder made by the latest reset.
static std::string g_programDir;

std::string Gbk(const wchar_t* text)
{
    // DupGbk returns a malloc'd copy that is freed here; a NULL result becomes an empty string.
    char* gbk = CString(text).DupGbk();
    std::string out = gbk != NULL ? gbk : "";
    free(gbk);
    return out;
}

std::wstring WindowText(HWND window)
{
    // Titles longer than the 512-character buffer come back cut short.
    wchar_t text[512] = L"";
    ::GetWindowTextW(window, text, 512);
    return text;
}

static std::string NewTempFolder()
{
    // The counter keeps names apart within one process, and the loop moves on only when the name
    // already exists.
    static int counter = 0;
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Wine gives a later run the same process id, and the temp folder keeps
    // what an earlier run left there: a name already taken is passed over.
    std::string path;
    do {
        path = std::string(base) + "vantri_trees_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++counter);
    } while (!CreateDirectoryA(path.c_str(), NULL) && GetLastError() == ERROR_ALREADY_EXISTS);
    return path;
}

void TreesTestReset()
{
    // SysInit, the context and the globals are set up once per process; later calls reset only
    // per-test state.
    static bool started = false;
    if (!started) {
        started = true;
        SysInit();
        g_clientContext = new ClientContext();
        InitGlobals();
    }
    g_programDir = NewTempFolder();
    strncpy(g_clientContext->exeDir, g_programDir.c_str(), sizeof(g_clientContext->exeDir) - 1);
    strncpy(g_exeDir, g_programDir.c_str(), sizeof(g_exeDir) - 1);
    Account* account = g_clientContext->account;
    // The jid and its parsed parts are set anew on each reset, so a test may change them without
    // affecting the next one.
    account->jid = StrDup(TEST_OWN_JID);
    account->jidParts = JidParse(TEST_OWN_JID);
    RosterStoreInit(&MainRosterStore);
}

std::string TreesTestProgramDir() { return g_programDir; }

RosterContact* AddTestContact(const char* jid, const char* name, const char* groupPath)
{
    // The contact goes both into the group named by its path and into the user list.
    RosterContact* contact = RosterNewContact();
    contact->jid = StrDup(jid);
    contact->name = StrDup(name);
    contact->groupPath = StrDup(groupPath);
    RosterAddContactToGroup(contact);
    RosterAddUser(contact);
    return contact;
}

// Members come first, then child groups in turn, recursively. The own contact gets a marked text
// and is set online, and group counts are updated after each user row. A child group left without
// rows gets a placeholder that carries its path, so it stays expandable.
static void FillGroup(CDifferentHighTreeCtrl* tree, RosterGroup* group, HTREEITEM item)
{
    for (ListNode* node = group->members; node != NULL; node = node->next) {
        RosterContact* contact = (RosterContact*)node->value;
        CString name = CString::FromGbk(contact->name);
        BOOL own = _stricmp(contact->jid, TEST_OWN_JID) == 0;
        CString text = own ? name + L"(\x6211)" : name;
        HTREEITEM user = tree->InsertItem(text, item, group->fullPath, contact->jid, name, TRUE);
        if (own)
            tree->SetUserState(contact->jid, TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
        tree->UpdateGroupCounts(TRUE, user);
    }
    for (ListNode* node = group->children; node != NULL; node = node->next) {
        RosterGroup* child = (RosterGroup*)node->value;
        HTREEITEM childItem = tree->InsertItem(CString::FromGbk(child->name), item, child->fullPath, NULL, NULL, FALSE);
        FillGroup(tree, child, childItem);
        if (tree->GetChildItem(childItem) == NULL)
            tree->InsertItem(TREE_PLACEHOLDER_TEXT, childItem, child->fullPath, NULL, NULL, TRUE);
    }
}

void FillTreeFromStore(CDifferentHighTreeCtrl* tree)
{
    // The first root's key is the GBK form of its text behind a slash; the row is kept as
    // m_friendsRoot.
    std::string friends = Gbk(L"/\x6211\x7684\x597D\x53CB");
    tree->m_friendsRoot = tree->InsertItem(L"\x6211\x7684\x597D\x53CB", NULL, friends.c_str(), NULL, NULL, FALSE);
    RosterGroup* root = MainRosterStore.root;
    for (ListNode* node = root->children; node != NULL; node = node->next) {
        RosterGroup* group = (RosterGroup*)node->value;
        HTREEITEM item = tree->InsertItem(CString::FromGbk(group->name), NULL, group->fullPath, NULL, NULL, FALSE);
        FillGroup(tree, group, item);
    }
    // The last root, added after the store's groups, has its GBK text as key, with no slash.
    std::string other = Gbk(L"\x5176\x4ED6\x90E8\x95E8");
    tree->InsertItem(L"\x5176\x4ED6\x90E8\x95E8", NULL, other.c_str(), NULL, NULL, FALSE);
}

// The search is depth-first with an explicit stack: each sibling chain is walked and every first
// child is pushed. Only group rows whose path matches count; user rows are skipped. The result is
// NULL when nothing matches.
HTREEITEM ItemOfPath(CDifferentHighTreeCtrl* tree, const char* path)
{
    std::vector<HTREEITEM> stack = {tree->GetRootItem()};
    while (!stack.empty()) {
        HTREEITEM item = stack.back();
        stack.pop_back();
        for (; item != NULL; item = tree->GetNextSiblingItem(item)) {
            ContactTreeItem* record = tree->FindItem(item);
            if (record != NULL && !record->isUser && record->path == path)
                return item;
            if (tree->GetChildItem(item) != NULL)
                stack.push_back(tree->GetChildItem(item));
        }
    }
    return NULL;
}

HTREEITEM ItemOfJid(CDifferentHighTreeCtrl* tree, const char* jid)
{
    ContactTreeItem* record = tree->FindItemByJid(TRUE, jid);
    // A missing record gives NULL instead of a row.
    return record != NULL ? record->item : NULL;
}

LRESULT MenuOwner::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Menu requests are recorded with both parameters instead of showing a menu; every other
    // message goes to RecordingParent.
    if (message == WM_TREE_CONTACT_MENU) {
        menus.push_back({wParam, lParam});
        return 0;
    }
    return RecordingParent::WindowProc(message, wParam, lParam);
}

BOOL CreatePanel(MenuOwner* owner, CUserTreeCtrl* panel, int width, int height)
{
    // The owner is 20 px larger each way than the panel.
    if (!owner->CreateShown(width + 20, height + 20))
        return FALSE;
    // Styled as the main window's panel: no WS_CLIPCHILDREN.
    if (!panel->Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), owner, 10040))
        return FALSE;
    return panel->CreateContents(owner);
}

void ClickAt(HWND window, int x, int y, BOOL right)
{
    // Down and up are both posted before one pump, so they are handled in order. The up message
    // carries no button flag, since the button is released.
    LPARAM at = MAKELPARAM(x, y);
    ::PostMessageW(window, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
    ::PostMessageW(window, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    PumpPostedMessages();
}

void DoubleClickAt(HWND window, int x, int y)
{
    ::PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    PumpPostedMessages();
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // Every folder on the path is created first; starting at index 3 skips a drive root such as
    // "C:\". A folder that already exists does no harm.
    for (size_t i = 3; i < path.size(); i++)
        if (path[i] == '\\')
            CreateDirectoryA(path.substr(0, i).c_str(), NULL);
    FILE* file = fopen(path.c_str(), "wb");
    if (file == NULL)
        return false;
    // The result is false when the file cannot be opened or fewer bytes are written than given.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return ok;
}
