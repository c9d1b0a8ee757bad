// CMainBulletin: the main window's bulletin pane and server module tabs.
#include "shell/main_bulletin.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/jid.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "foundation/mutex_guard.h"
#include "shell/bulletin_list.h"
#include "shell/bulletin_view.h"
#include "shell/notice_dialog_util.h"
#include "uikit/browser_link.h"

static void ShowNoticeBox(HWND owner, LPCWSTR text)
{
    ::MessageBoxW(owner, text, L"Vantri", MB_OK | MB_ICONINFORMATION);
}

// SetBulletinNoticeFunction can replace this function. Passing NULL restores the message box.
static BulletinNoticeFunction g_noticeFunction = ShowNoticeBox;

void SetBulletinNoticeFunction(BulletinNoticeFunction function)
{
    g_noticeFunction = function != NULL ? function : ShowNoticeBox;
}

// The module list arrived and its tabs are not built yet, under its mutex.
static BOOL g_modulesArrived = FALSE;
// This mutex is created once, by the first CMainBulletin. It is shared by OnModuleListResult, on
// the reporting thread, and OnModulesLoaded.
static HANDLE g_modulesArrivedMutex = NULL;

wchar_t* ModuleIconPath(const char* moduleId)
{
    // The id becomes one folder below module\: besides the plain folder-name
    // rules, a trailing dot or space is refused (Windows drops it, which can
    // turn ". ." style names into "..").
    if (!JidIsSafeFolderName(moduleId))
        return NULL;
    char last = moduleId[strlen(moduleId) - 1];
    if (last == '.' || last == ' ')
        return NULL;
    CString folder = CString::FromGbk(moduleId);
    wchar_t* path = GetModulePath(folder);
    if (path == NULL)
        return NULL;
    // A module's icon is module.ico inside its own folder. The returned _wcsdup buffer is the
    // caller's to free.
    CString file = CString(path) + L"\\module.ico";
    free(path);
    return _wcsdup(file);
}

BOOL WriteModuleIcon(const char* moduleId, const char* iconBase64)
{
    if (iconBase64 == NULL || iconBase64[0] == 0)
        return FALSE;
    wchar_t* path = ModuleIconPath(moduleId);
    if (path == NULL)
        return FALSE;
    int length = (int)strlen(iconBase64);
    // Base64 turns each 4 characters into at most 3 bytes. Example: length 10 gives (13/4)*3 = 9
    // bytes, plus one spare.
    int room = (length + 3) / 4 * 3;
    unsigned char* bytes = (unsigned char*)malloc((size_t)room + 1);
    BOOL written = FALSE;
    if (bytes != NULL) {
        int size = Base64Decode(iconBase64, length, bytes);
        ::DeleteFileW(path);
        // The old file is deleted, and CREATE_NEW with no sharing then creates a fresh one. If the
        // old file could not be deleted, the create fails and the result is FALSE.
        HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            // Only a non-empty decode that was written in full counts as written.
            written = size > 0 && ::WriteFile(file, bytes, (DWORD)size, &done, NULL) && done == (DWORD)size;
            ::CloseHandle(file);
        }
    }
    free(bytes);
    free(path);
    return written;
}

// m_mutex serialises Step's database loads.
CMainBulletin::CMainBulletin() : m_mutex(SysCreateMutex())
{
    if (g_modulesArrivedMutex == NULL)
        g_modulesArrivedMutex = SysCreateMutex();
}

CMainBulletin::~CMainBulletin()
{
    BulletinRecordFree(m_current);
    // The tabs and their views belong to this object. Each view's window is destroyed before the
    // view is deleted.
    for (ModuleTab* tab : m_modules) {
        if (tab->view->m_hWnd != NULL)
            tab->view->DestroyWindow();
        delete tab->view;
        delete tab;
    }
    if (m_mutex != NULL)
        ::CloseHandle(m_mutex);
}

static Account* CurrentAccount(void)
{
    return g_clientContext != NULL ? g_clientContext->account : NULL;
}

BOOL CMainBulletin::Create(CWnd* host, int width, int height)
{
    m_host = host;
    m_width = width;
    m_height = height;
    // The pane is 56 px high, from height-66 to height-10. Place keeps the same geometry on
    // resize.
    RECT place = {1, height - 66, width - 1, height - 10};
    if (!m_pane.CreateOwnedBrowser(host, IDC_BULLETIN_PANE, place, OnPageReady, this))
        return FALSE;
    m_pane.m_newWindowInWebView = FALSE;
    Account* account = CurrentAccount();
    BOOL hasAddress = account != NULL && account->bulletinUrl != NULL && account->bulletinUrl[0] != 0;
    // With single sign-on, OnSingleSignOnPage fills in and submits the login form once the page
    // has loaded.
    if (hasAddress && account->bulletinCas) {
        m_pane.m_newWindowInWebView = TRUE;
        m_pane.m_pfnComplete = OnSingleSignOnPage;
        m_pane.m_pCompleteArg = NULL;
        LogWrite(&g_moduleLog, LOG_LEVEL_DEBUG, NULL, LOG_CODE_BULLETIN_CAS_LOGIN, "bulletin is cas login");
    } else {
        m_pane.NavigateBlankPage();
    }
    // With an address, the posted message later reaches OnOpenAddress through OnHostMessage.
    // Without one, the newest stored bulletin is shown.
    if (hasAddress)
        host->PostMessage(WM_IM_BULLETIN_ADDRESS, 0, 0);
    else
        ShowBulletin(NULL);
    return TRUE;
}

void CMainBulletin::Place(int width, int height)
{
    m_width = width;
    m_height = height;
    if (m_pane.m_hWnd != NULL)
        m_pane.MoveWindow(1, height - 66, width - 2, 56);
    for (ModuleTab* tab : m_modules)
        if (tab->view->m_hWnd != NULL)
            tab->view->MoveWindow(37, 126, width - 1 - 37, height - m_viewsBottom - 126);
}

void CMainBulletin::Display(BulletinRecord* record)
{
    // Display takes ownership of record. A record without an sno is freed; any other replaces and
    // frees the current one.
    if (record == NULL || record->sno == NULL || record->sno[0] == 0) {
        BulletinRecordFree(record);
        return;
    }
    BulletinRecordFree(m_current);
    m_current = record;
    if (m_pane.m_hWnd == NULL)
        return;
    // Records marked "urlbulletin" navigate to their turl. All others have their subject written
    // into the pane as HTML.
    if (record->tparam1 == NULL || strcmp(record->tparam1, "urlbulletin") != 0)
        m_pane.WriteHtml(record->tsubject);
    else if (record->turl != NULL && record->turl[0] != 0)
        m_pane.Navigate2(CString::FromGbk(record->turl));
}

void CMainBulletin::Step(int step, const char* sno)
{
    SysMutexGuard lock(-1, m_mutex);
    if (!lock.held())
        return;
    MessageLogDb* database = NoticeDatabase();
    BulletinRecord* record;
    // The record is chosen as follows. A given sno loads that record. STEP_BY_SNO without an sno,
    // or any step with no current record, loads the newest. Otherwise the record next to the
    // current one by time is loaded, the newer one for STEP_NEWER.
    if (step == STEP_BY_SNO && sno != NULL)
        record = BulletinLoadBySno(sno, database);
    else if (step == STEP_BY_SNO || m_current == NULL)
        record = BulletinLoadNewest(database);
    else
        record = BulletinLoadAdjacent(m_current->ttime, database, step == STEP_NEWER);
    Display(record);
}

void CMainBulletin::ShowBulletin(const char* sno) { Step(STEP_BY_SNO, sno); }
// "Previous" moves to the newer bulletin and "Next" to the older one.
void CMainBulletin::OnPrev() { Step(STEP_NEWER, NULL); }
void CMainBulletin::OnNext() { Step(STEP_OLDER, NULL); }

void CMainBulletin::OnList()
{
    OpenBulletinList(m_host);
}

void CMainBulletin::Notice(LPCWSTR text)
{
    g_noticeFunction(m_host != NULL ? m_host->m_hWnd : NULL, text);
}

void CMainBulletin::OnRead()
{
    if (m_current == NULL) {
        Notice(L"没有最新公告");
        return;
    }
    CBulletinView* view = new CBulletinView(m_host);
    if (!view->CreateOnDesktop()) {
        delete view;
        return;
    }
    view->ShowWindow(SW_SHOW);
    view->ShowBulletin(m_current);
}

void CMainBulletin::OnSourcePage()
{
    if (m_current == NULL) {
        Notice(L"没有最新公告");
        return;
    }
    if (m_current->turl == NULL || m_current->turl[0] == 0) {
        Notice(L"没有公告原文");
        return;
    }
    OpenInBrowser(CString::FromGbk(m_current->turl), LOG_CODE_BULLETIN_BROWSER);
}

void CMainBulletin::OnOpenAddress()
{
    Account* account = CurrentAccount();
    if (account != NULL && account->bulletinUrl != NULL && m_pane.m_hWnd != NULL)
        m_pane.Navigate2(CString::FromGbk(account->bulletinUrl));
}

void CMainBulletin::OnPageReady(void* self)
{
    CMainBulletin* pane = static_cast<CMainBulletin*>(self);
    if (pane->m_current != NULL && pane->m_current->tparam1 != NULL &&
        strcmp(pane->m_current->tparam1, "bulletin") == 0)
        pane->ShowBulletin(NULL);
}

void CMainBulletin::OnSingleSignOnPage(void* view)
{
    CHtmlTab* tab = static_cast<CHtmlTab*>(view);
    Account* account = CurrentAccount();
    if (tab == NULL || tab->m_ownerFlag || account == NULL || account->jidParts == NULL)
        return;
    tab->SetElementAttribute("username", "value", account->jidParts->bareJid);
    tab->SetElementAttribute("password", "value", account->password != NULL ? account->password : "");
    tab->SubmitForm();
    tab->m_ownerFlag = TRUE;
}

// This runs on the thread that reports the module list. It only sets the flag and posts, and the
// tabs are built on the window's thread.
int CMainBulletin::OnModuleListResult(void* mainWindow, void* unused)
{
    (void)unused;
    {
        SysMutexGuard lock(-1, g_modulesArrivedMutex);
        if (!lock.held())
            return 0;
        g_modulesArrived = TRUE;
    }
    if (mainWindow != NULL)
        ::PostMessageW((HWND)mainWindow, WM_IM_MODULES, 0, 0);
    return 0;
}

BOOL CMainBulletin::IsPaneMessage(UINT message)
{
    // One range covers the bulletin button ids and the address message that the switch below
    // handles.
    return (message >= IDC_BULLETIN_PREV && message <= WM_IM_BULLETIN_ADDRESS) || message == WM_IM_MODULES;
}

LRESULT CMainBulletin::OnHostMessage(UINT message)
{
    switch (message) {
    case IDC_BULLETIN_PREV: OnPrev(); break;
    case IDC_BULLETIN_NEXT: OnNext(); break;
    case IDC_BULLETIN_OPEN_LIST: OnList(); break;
    case IDC_BULLETIN_READ: OnRead(); break;
    case IDC_BULLETIN_SOURCE: OnSourcePage(); break;
    case WM_IM_BULLETIN_ADDRESS: OnOpenAddress(); break;
    case WM_IM_MODULES: OnModulesLoaded(); break;
    default: break;
    }
    return 0;
}

// The address a module's page is loaded from, or NULL when it is no web
// address (the list comes from the server; a file or program address is
// never loaded into the tab).
static char* ModuleAddress(const char* url)
{
    char* address = ExpandUrlTemplate(url);
    // Only http and https addresses are kept. A refused address is logged and dropped, and that
    // module gets no tab.
    if (address != NULL && _strnicmp(address, "http://", 7) != 0 && _strnicmp(address, "https://", 8) != 0) {
        LogWrite(&g_moduleLog, LOG_LEVEL_ERROR, NULL, LOG_CODE_MODULE_ADDRESS_REFUSED, "module address refused: %s",
                 address);
        free(address);
        address = NULL;
    }
    return address;
}

void CMainBulletin::OnModulesLoaded()
{
    BOOL arrived = FALSE;
    {
        SysMutexGuard lock(-1, g_modulesArrivedMutex);
        if (!lock.held())
            return;
        // The flag is read and cleared under the mutex, so each arrival builds the tabs once. A
        // duplicate post finds FALSE and returns.
        arrived = g_modulesArrived;
        g_modulesArrived = FALSE;
    }
    if (!arrived)
        return;
    SysMutexGuard modules(-1, ServerModuleListMutex);
    if (!modules.held())
        return;
    wchar_t* fallbackIcon = GetSkinPath(L"MainSkin\\ie.ico");
    for (ListNode* node = ServerModuleList; node != NULL; node = node->next) {
        ServerModule* module = (ServerModule*)node->value;
        if (module == NULL || module->id == NULL || module->url == NULL)
            continue;
        CString icon = fallbackIcon != NULL ? fallbackIcon : L"";
        // A module whose icon was written uses that file. Otherwise it uses the skin's fallback
        // icon, or no icon when that path is missing.
        if (module->icon != NULL && WriteModuleIcon(module->id, module->icon)) {
            wchar_t* path = ModuleIconPath(module->id);
            icon = path;
            free(path);
        }
        char* address = ModuleAddress(module->url);
        if (address != NULL)
            AddModuleTab(icon, address, module->cas ? TRUE : FALSE);
        free(address);
    }
    free(fallbackIcon);
}

ModuleTab* CMainBulletin::AddModuleTab(LPCWSTR icon, const char* address, BOOL singleSignOn)
{
    if (m_host == NULL || m_host->m_hWnd == NULL)
        return NULL;
    // Tab indexes start at 1, and each view's control id is MODULE_VIEW_ID_BASE plus its index.
    int index = ++m_tabCount;
    ModuleTab* tab = new ModuleTab();
    tab->index = index;
    tab->view = new CHtmlTab();
    tab->icon = icon != NULL ? icon : L"";
    tab->address = CString::FromGbk(address);
    tab->singleSignOn = singleSignOn;
    // The view is created with a tiny placeholder rectangle. Place then gives it its real size.
    RECT place = {1, 23, 2, 24};
    if (!tab->view->CreateOwnedBrowser(m_host, MODULE_VIEW_ID_BASE + index, place,
                                       singleSignOn ? OnSingleSignOnPage : NULL, NULL)) {
        delete tab->view;
        delete tab;
        return NULL;
    }
    tab->view->Navigate2(tab->address);
    tab->view->ShowWindow(SW_HIDE);
    m_modules.push_back(tab);
    Place(m_width, m_height);
    if (m_onTabAdded != NULL)
        m_onTabAdded(m_tabOwner, tab);
    return tab;
}

void CMainBulletin::ShowModuleTab(int index)
{
    // Showing one tab hides all the others. An index that matches no tab hides them all.
    for (ModuleTab* tab : m_modules)
        tab->view->ShowWindow(tab->index == index ? SW_SHOW : SW_HIDE);
}
