/*
 * trees_test_support.h - helpers of the contact-tree tests: a client context
 * with an own account and fresh contact stores, contacts added through the
 * engine's store functions, a tree filled from the store the way the main
 * window fills it, and a shown owner window that records the contact-menu
 * requests.
 */
#ifndef VANTRI_SHELL_TESTS_TREES_TEST_SUPPORT_H
#define VANTRI_SHELL_TESTS_TREES_TEST_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "classlib/classlib.h"
#include "engine/roster_store.h"
#include "shell/user_tree_ctrl.h"
#include "uikit/tests/controls/controls_test_util.h"

#define TEST_OWN_JID "me@example.com"

// The client context (made once; its program folder a fresh temporary folder
// per call) with the own account TEST_OWN_JID and empty contact stores.
void TreesTestReset();
// The program folder of the current reset (users\... lies below it).
std::string TreesTestProgramDir();

// A contact of the main store hung on groupPath ("/A/B") and in all users.
RosterContact* AddTestContact(const char* jid, const char* name, const char* groupPath);

// Fills tree from MainRosterStore as the main window does: "我的好友" (the
// friends root, path "/我的好友"), every department with its members first
// and then its child groups (an empty child group gets "（空）"), then
// "其他部门"; counts updated for each member (the own account counted online).
void FillTreeFromStore(CDifferentHighTreeCtrl* tree);

// The tree item of a department path, or of a jid's first entry.
HTREEITEM ItemOfPath(CDifferentHighTreeCtrl* tree, const char* path);
HTREEITEM ItemOfJid(CDifferentHighTreeCtrl* tree, const char* jid);

// A shown top-level window that records WM_TREE_CONTACT_MENU.
class MenuOwner : public RecordingParent {
public:
    std::vector<std::pair<WPARAM, LPARAM>> menus;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A panel of width x height at (0, 0) of owner, with its contents.
BOOL CreatePanel(MenuOwner* owner, CUserTreeCtrl* panel, int width, int height);

// Posts a click (button down and up) at a client point of window and handles
// it through the layer's pump.
void ClickAt(HWND window, int x, int y, BOOL right = FALSE);
// Posts a double-click and pumps it through PreTranslateMessage.
void DoubleClickAt(HWND window, int x, int y);
// Writes bytes into a file (creating its folders); true on success.
bool WriteBytes(const std::string& path, const std::string& bytes);
// The GBK text of a wide one.
std::string Gbk(const wchar_t* text);
// The window's text (its first 511 characters).
std::wstring WindowText(HWND window);

#endif
