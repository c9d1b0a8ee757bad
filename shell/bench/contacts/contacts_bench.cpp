// Benchmark of the contact dialogs (never run by ctest): the search pop-up's
// result list for one-character searches in a 50,000-user directory, and
// the add-friend department tree filled with 2,000 departments; each beside
// the engine-only walk of the same store measured in the same run (and the
// tree beside a plain tree view of the platform given the same items). Prints
// one "name: value unit" line a figure (median of the runs).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/roster_store.h"
#include "foundation/foundation.h"
#include "foundation/list.h"
#include "foundation/precise_clock.h"
#include "shell/contact_search.h"
#include "shell/find_dlg.h"
#include "shell/search_dlg.h"

// Each user i becomes user00000 to user49999 in FillDirectory, so the jid pattern and this count
// must stay within five digits.
static const int kUsers = 50000;
static const int kTopDepartments = 20;
static const int kSubDepartments = 99;   // 20 + 20 x 99 = 2,000 departments
// With 7 runs, Median sorts the times and takes index 3: the three fastest and three slowest runs
// are dropped.
static const int kRuns = 7;

// Times the callable kRuns times in a row with SysPreciseMs and returns the middle time; nothing
// runs between the repetitions, so each repetition starts from the state the previous one left.
static double Median(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; i++) {
        double start = SysPreciseMs();
        run();
        times.push_back(SysPreciseMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

static std::string Gbk(const wchar_t* text)
{
    char buffer[256];
    // Code page 936 is GBK, the store's text encoding. The length counts the terminator, hence the
    // minus one; L"张" gives two bytes plus the terminator, length 3, a 2-byte string. When the
    // conversion fails or overflows the 256 bytes, the length is 0 and the result is empty.
    int length = WideCharToMultiByte(936, 0, text, -1, buffer, sizeof(buffer), NULL, NULL);
    return length > 0 ? std::string(buffer, (size_t)length - 1) : std::string();
}

static void FillDirectory()
{
    static const wchar_t* const surnames[] = {L"张", L"王", L"李", L"赵", L"刘", L"陈", L"杨", L"黄", L"周", L"吴"};
    static const wchar_t* const given[] = {L"伟", L"芳", L"娜", L"敏", L"静", L"强", L"磊", L"军", L"洋", L"勇", L"艳"};
    for (int i = 0; i < kUsers; i++) {
        RosterContact* contact = RosterNewContact();
        char jid[64];
        snprintf(jid, sizeof(jid), "user%05d@vantri.test", i);
        wchar_t name[16];
        // The name is a surname and two given characters chosen by i. For i = 123: surnames[3],
        // given[12 % 11 = 1] and given[1 % 11 = 1]. That gives 10 x 11 x 11 = 1,210 distinct
        // names, so each repeats about 41 times across the 50,000 users.
        swprintf(name, 16, L"%ls%ls%ls", surnames[i % 10], given[(i / 10) % 11], given[(i / 110) % 11]);
        contact->jid = StrDup(jid);
        contact->name = StrDup(Gbk(name).c_str());
        // A nonzero return means the store did not take the contact, so it is freed here.
        if (RosterAddUser(contact) != 0)
            RosterFreeContact(contact);
    }
    for (int top = 0; top < kTopDepartments; top++)
        for (int sub = 0; sub < kSubDepartments; sub++) {
            wchar_t path[64];
            // Each top department's path prefix repeats for all 99 of its sub-departments.
            swprintf(path, 64, L"/事业部%02d/项目组%03d", top, sub);
            RosterAddGroupPath(Gbk(path).c_str(), &DepartmentStore);
        }
    // Set only after every path is in.
    DepartmentStore.loaded = 1;
}

// The engine-only walk of the department tree under the store's locks.
static int CountGroups(RosterGroup* group)
{
    int count = 0;
    // Each group is locked while its children list is walked. The root itself is not counted, so
    // 20 tops with 99 children each give 20 + 1,980 = 2,000.
    RosterGroupLock(group);
    for (ListNode* node = group->children; node != NULL; node = node->next)
        count += 1 + CountGroups((RosterGroup*)node->value);
    RosterGroupUnlock(group);
    return count;
}

int main()
{
    SysInit();
    SetConfigDefaults();
    g_clientContext = new ClientContext();
    InitClientTables();
    InitGlobals();
    // The same jid is handed to ContactSearchCollect below as its second argument.
    g_clientContext->account->jid = StrDup("user00000@vantri.test");
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    FillDirectory();

    CWnd owner;
    // A hidden popup that serves as the parent of the search pop-up and the add-friend dialog.
    owner.CreateEx(0, AfxRegisterWndClass(0), L"bench owner", WS_POPUP, 30, 30, 265, 600, NULL, NULL);
    CSearch search;
    // Shown once before any timing, so the pop-up and its result list exist as windows when the
    // measurements start.
    search.ShowFor(&owner, L"x");
    struct Search {
        const char* name;
        const wchar_t* text;
    } searches[] = {{"zhang", L"张"}, {"digit", L"7"}, {"all", L"u"}};
    for (const Search& s : searches) {
        std::string gbk = Gbk(s.text);
        size_t matches = 0;
        // Engine-only baseline: the store walk that fills a vector, with no window involved.
        double walk = Median([&] {
            std::vector<RosterContact*> found;
            ContactSearchCollect(gbk.c_str(), "user00000@vantri.test", &found);
            matches = found.size();
        });
        double list = Median([&] {
            search.FillMatches(s.text);
            // No message loop runs here, so UpdateWindow paints the rows now and inside the timed
            // call.
            search.m_list.UpdateWindow();
        });
        // The two halves apart: the refill, then painting the visible rows.
        double fill = Median([&] { search.FillMatches(s.text); });
        double paint = Median([&] {
            // Invalidating first makes every run repaint all visible rows. Otherwise the second
            // run onward would find nothing to paint.
            search.m_list.Invalidate();
            search.m_list.UpdateWindow();
        });
        printf("search_%s_matches: %zu users\n", s.name, matches);
        printf("search_%s_walk_baseline: %.2f ms\n", s.name, walk);
        printf("search_%s_result_list: %.2f ms\n", s.name, list);
        printf("search_%s_refill: %.2f ms\n", s.name, fill);
        printf("search_%s_paint: %.2f ms\n", s.name, paint);
        // The ratio is 0 when the walk measured 0 ms, rather than a division by zero.
        printf("search_%s_ratio: %.2f x\n", s.name, walk > 0 ? list / walk : 0.0);
    }
    search.ShowWindow(SW_HIDE);

    int groups = 0;
    double walk = Median([&] {
        RosterStoreLock();
        // The store lock is held for the whole walk, and CountGroups takes each group's own lock
        // inside it.
        groups = CountGroups(DepartmentStore.root);
        RosterStoreUnlock();
    });
    CFind* find = new CFind(&owner);
    find->Create(IDD_FIND, NULL);
    find->ShowWindow(SW_SHOW);
    double fill = Median([&] {
        // Emptied first, so each run fills the tree from nothing.
        find->m_tree.DeleteAllItems();
        find->FillDepartmentTree();
        find->m_tree.UpdateWindow();
    });
    // The same 2,000 items put into a plain tree view of the platform (no
    // records of ours, no skin): what the tree view itself costs.
    HWND plain = ::CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 300, 300,
                                   find->m_hWnd, NULL, NULL, NULL);
    double plainFill = Median([&] {
        ::SendMessageW(plain, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
        ::SendMessageW(plain, WM_SETREDRAW, FALSE, 0);
        TVINSERTSTRUCTW insert = {};
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = (LPWSTR)L"项目组";
        for (int top = 0; top < kTopDepartments; top++) {
            insert.hParent = TVI_ROOT;
            // The top item's handle becomes the parent of the next 99 inserts. hParent goes back
            // to the root for each top department, giving 2,000 items, all with the same label.
            HTREEITEM parent = (HTREEITEM)::SendMessageW(plain, TVM_INSERTITEMW, 0, (LPARAM)&insert);
            insert.hParent = parent;
            for (int sub = 0; sub < kSubDepartments; sub++)
                ::SendMessageW(plain, TVM_INSERTITEMW, 0, (LPARAM)&insert);
        }
        ::SendMessageW(plain, WM_SETREDRAW, TRUE, 0);
        ::UpdateWindow(plain);
    });
    printf("department_count: %d departments\n", groups);
    printf("department_walk_baseline: %.2f ms\n", walk);
    printf("department_plain_tree_view_baseline: %.2f ms\n", plainFill);
    printf("department_tree_fill: %.2f ms\n", fill);
    printf("department_ratio: %.2f x\n", walk > 0 ? fill / walk : 0.0);
    printf("department_ratio_to_plain_tree_view: %.2f x\n", plainFill > 0 ? fill / plainFill : 0.0);
    fflush(stdout);
    // Ends the process at once, so the windows, the dialog and the store are not torn down one by
    // one.
    ExitProcess(0);
}
