// CMainBulletin: the main window's bulletin pane and its server module
// tabs. The pane (an HTML view, id 29003, along the window's bottom) shows
// the organisation's bulletin page when the login named one, otherwise the
// stored bulletins one at a time (previous/next, list, read, source page).
// Each module the server announced gets a hidden HTML view of its page
// (id tab index + 10115) and an icon file in its own folder under module\.
// The main window owns one and forwards its commands; UI thread only, except
// OnModuleListResult.
#ifndef VANTRI_SHELL_MAIN_BULLETIN_H
#define VANTRI_SHELL_MAIN_BULLETIN_H

#include <windows.h>

#include <vector>

#include "classlib/classlib.h"
#include "engine/message_db.h"
#include "engine/window_messages.h"
#include "foundation/background_queues.h"
#include "shell/shell_messages.h"
#include "uikit/html_tab.h"

// Commands and messages of the pane.
#define IDC_BULLETIN_PANE 29003
#define IDC_BULLETIN_PREV 5024
#define IDC_BULLETIN_NEXT 5025
#define IDC_BULLETIN_OPEN_LIST 5026
#define IDC_BULLETIN_READ 5027
#define IDC_BULLETIN_SOURCE 5028
// The first module tab's index and its views' id base.
#define MODULE_FIRST_TAB 4
#define MODULE_VIEW_ID_BASE 10115

// Shows a message box to the user (replaceable for tests).
typedef void (*BulletinNoticeFunction)(HWND owner, LPCWSTR text);
void SetBulletinNoticeFunction(BulletinNoticeFunction function);

// New wide path of "module.ico" in the module's own folder under module\,
// the folder made when missing; NULL when the id is empty or not a plain
// folder name (separators, "..", a drive, reserved device names).
wchar_t* ModuleIconPath(const char* moduleId);
// Writes the base64-decoded icon of a module into its icon file (the old
// file deleted first). TRUE when the file was written.
BOOL WriteModuleIcon(const char* moduleId, const char* iconBase64);

// One module tab.
struct ModuleTab {
    int index;        // tab number (MODULE_FIRST_TAB for the first module)
    CHtmlTab* view;   // hidden until its tab is chosen
    CString icon;     // the tab's icon file
    CString address;  // the page it loaded (UTF-16)
    BOOL singleSignOn;
};

class CMainBulletin {
public:
    CMainBulletin();
    ~CMainBulletin();

    // Creates the pane in host over (1, height - 66)-(width - 1, height - 10)
    // and loads it: the blank page (then the newest stored bulletin) without
    // a bulletin address, else posts WM_IM_BULLETIN_ADDRESS to host.
    BOOL Create(CWnd* host, int width, int height);
    // Moves the pane and the module views for a new client size (the views
    // from (37, 126) to m_viewsBottom above the bottom edge).
    void Place(int width, int height);

    // Makes the bulletin with sno (NULL: the newest) current and shows it.
    void ShowBulletin(const char* sno);
    // 5024 (newer) and 5025 (older); the newest when none is current.
    void OnPrev();
    void OnNext();
    // 5026: the one bulletin list, shown and refilled.
    void OnList();
    // 5027: a viewer with the current bulletin, or "没有最新公告".
    void OnRead();
    // 5028: the current bulletin's source page in the browser; "没有最新公告"
    // without a current bulletin, "没有公告原文" without an address.
    void OnSourcePage();
    // 5029: navigates the pane to the account's bulletin address.
    void OnOpenAddress();

    // The module-list request's callback (engine receive thread; mainWindow
    // is the main window's handle): marks the list as arrived and posts
    // WM_IM_MODULES there. Returns 0.
    static int OnModuleListResult(void* mainWindow, void* unused);
    // The main window's messages of the pane (5024-5029, WM_IM_MODULES):
    // TRUE when message is one of them.
    static BOOL IsPaneMessage(UINT message);
    // Runs the pane's handler of message. Returns 0.
    LRESULT OnHostMessage(UINT message);
    // WM_IM_MODULES: adds a tab for each module of the server-module list
    // that has an id and a url, when the list has arrived since last time.
    void OnModulesLoaded();
    // Adds one module view (hidden) and returns its tab.
    ModuleTab* AddModuleTab(LPCWSTR icon, const char* address, BOOL singleSignOn);
    // Shows the module view of tab index and hides the others (index of no
    // module: hides them all).
    void ShowModuleTab(int index);

    CHtmlTab m_pane;
    CWnd* m_host = NULL;
    BulletinRecord* m_current = NULL;   // owned
    HANDLE m_mutex = NULL;
    std::vector<ModuleTab*> m_modules;
    int m_tabCount = MODULE_FIRST_TAB - 1;
    int m_width = 0, m_height = 0;
    int m_viewsBottom = 97;  // the module views end this far above the bottom (the splitter bar's top)
    // Called after a module tab was added (the main window adds the strip's
    // item: count, rectangle and icon); may be NULL.
    void (*m_onTabAdded)(void* owner, const ModuleTab* tab) = NULL;
    void* m_tabOwner = NULL;

private:
    enum { STEP_BY_SNO, STEP_NEWER, STEP_OLDER };
    // Under the bulletin mutex: loads the bulletin with sno (or the newest),
    // or the one newer or older than the current (the newest when none is
    // current), and displays it when it exists.
    void Step(int step, const char* sno);
    void Display(BulletinRecord* record);
    void Notice(LPCWSTR text);
    static void OnPageReady(void* self);
    static void OnSingleSignOnPage(void* view);
};

// Message-map entry of the main window for its pane member.
#define ON_MAIN_BULLETIN_PANE(pane)                                                            \
    if (CMainBulletin::IsPaneMessage(message)) {                                               \
        *pResult = (pane).OnHostMessage(message);                                              \
        return TRUE;                                                                           \
    }

#endif
