/*
 * shell_trees_bench - the contact tree with a directory of 5,000 users in
 * 200 departments: the fill (items, records, group counts) and one full
 * repaint with every department open, beside a plain tree view filled and
 * repainted the same way in the same run; a presence change reaching the
 * painted tree; a 2,000-user department whose users wait until its first
 * opening: that opening painted, and a waiting user's presence, beside a
 * plain tree view given 2,000 items under a closed item, opened and painted.
 * One figure a line, "name: value unit" (the median of the runs; a ratio is
 * of the medians).
 * With "--shot <file.bmp>" it instead shows a small demo directory (photos,
 * presence marks, status texts, a buddy tree beside it) and saves its picture.
 */
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "classlib/classlib.h"
#include "engine/client_context.h"
#include "foundation/precise_clock.h"
#include "foundation/threads.h"
#include "res/resource.h"
#include "shell/tree_ctrl_bt.h"
#include "shell/user_tree_ctrl.h"
#include "uikit/gallery_shot/gallery_shot.h"
#include "uikit/skin_path.h"
#include "tests/support/median.h"

namespace {

const int kDepartments = 200;
const int kPerDepartment = 25;
const int kRuns = 3;

// Dispatches every message already queued for this thread without waiting. It is called before
// each timer starts, so paints and notifications left over from creating a window or from an
// earlier run are handled first and are not counted in the timed span.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A visible popup at (10, 10) with a white background. WS_CLIPCHILDREN keeps the host's own
// painting off the area of the tree children inside it.
class Host : public CWnd {
public:
    BOOL Make(int w, int h)
    {
        return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(NULL, IDC_ARROW), (HBRUSH)GetStockObject(WHITE_BRUSH)),
                        L"trees", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, w, h, NULL, NULL);
    }
};

// A shown host window of 280 x 600 with the contact panel in it.
struct PanelWindow {
    Host host;
    CUserTreeCtrl panel;
    // The host is created first because it is the parent of the panel. CreateContents then builds
    // the panel's contents against that same host.
    PanelWindow()
    {
        host.Make(280, 600);
        panel.Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 260, 580), &host, 10040);
        panel.CreateContents(&host);
    }
};

// The same host with a plain tree view in it.
struct PlainWindow {
    Host host;
    CTreeCtrl plain;
    // A stock tree view in the same 260 x 580 area, with buttons and root lines. Each contact-tree
    // figure is set against this control's figure from the same run.
    PlainWindow()
    {
        host.Make(280, 600);
        plain.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 260, 580), &host, 1);
    }
};

std::string Jid(int n) { return "user" + std::to_string(n) + "@example.com"; }

// Each department gets a group row with no jid, then kPerDepartment user rows carrying the
// department path, jid and name. UpdateGroupCounts after every insert keeps the counts current
// inside the timed fill. Each group is expanded, so the following repaint draws every department
// open.
void FillContactTree(CDifferentHighTreeCtrl* tree)
{
    for (int d = 0; d < kDepartments; d++) {
        std::string path = "/Dept" + std::to_string(d);
        CString name;
        name.Format(L"\x90E8\x95E8 %d", d);
        HTREEITEM group = tree->InsertItem(name, NULL, path.c_str(), NULL, NULL, FALSE);
        for (int u = 0; u < kPerDepartment; u++) {
            // Users are numbered across departments, so department 3 holds users 75 to 99.
            int n = d * kPerDepartment + u;
            CString user;
            user.Format(L"\x7528\x6237 %d", n);
            HTREEITEM item = tree->InsertItem(user, group, path.c_str(), Jid(n).c_str(), user, TRUE);
            tree->UpdateGroupCounts(TRUE, item);
        }
        tree->Expand(group, TVE_EXPAND);
    }
}

// Inserts the same labels and makes the same expansions as FillContactTree, but without paths,
// jids or counts. The fill ratio therefore shows what the contact tree adds.
void FillPlainTree(CTreeCtrl* tree)
{
    for (int d = 0; d < kDepartments; d++) {
        CString name;
        name.Format(L"\x90E8\x95E8 %d", d);
        HTREEITEM group = tree->InsertItem(name, TVI_ROOT, TVI_LAST);
        for (int u = 0; u < kPerDepartment; u++) {
            CString user;
            user.Format(L"\x7528\x6237 %d", d * kPerDepartment + u);
            tree->InsertItem(user, group, TVI_LAST);
        }
        tree->Expand(group, TVE_EXPAND);
    }
}

const int kBigDepartment = 2000;

// The first opening of a department whose users wait in its record, and a
// waiting user's presence, beside a plain tree view's same opening.
int BigDepartment()
{
    // Slot 0 is the contact tree's first opening, slot 1 is a waiting user's presence with
    // repaint, slot 2 is the plain tree's insert, open and paint, and slot 3 is the plain tree's
    // insert alone.
    std::vector<double> runs[4];
    for (int run = 0; run < kRuns; run++) {
        {
            // Each window lives only inside this block and is destroyed before the next
            // measurement, so no run inherits items from another.
            PanelWindow window;
            CUserTreeCtrl& panel = window.panel;
            CDifferentHighTreeCtrl& tree = panel.m_tree;
            HTREEITEM group = tree.InsertItem(L"\x5927\x90E8\x95E8", NULL, "/big", NULL, NULL, FALSE);
            for (int u = 0; u < kBigDepartment; u++) {
                CString user;
                user.Format(L"\x7528\x6237 %d", u);
                // These users are handed to the group with AddWaitingUser instead of being
                // inserted as rows. They enter the tree view only at the Expand below.
                tree.AddWaitingUser(group, user, Jid(u).c_str(), user);
            }
            // The counts and the panel's content height are set while the group is still closed.
            // The painted baseline then matches the closed tree before any timing starts.
            tree.RecountAll();
            panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
            tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            double t0 = SysPreciseMs();
            tree.SetUserState(Jid(kBigDepartment - 1).c_str(), TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
            tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t1 = SysPreciseMs();
            // t2 - t1 covers the opening that brings in the 2,000 users, the new content height
            // and the paint.
            tree.Expand(group, TVE_EXPAND);
            panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);
            tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t2 = SysPreciseMs();
            runs[0].push_back(t2 - t1);
            runs[1].push_back(t1 - t0);
        }
        {
            PlainWindow window;
            CTreeCtrl& plain = window.plain;
            HTREEITEM group = plain.InsertItem(L"\x5927\x90E8\x95E8", TVI_ROOT, TVI_LAST);
            // The plain view has no waiting list, so its 2,000 inserts fall inside the timed span.
            // runs[2] spans insert, open and paint, while runs[3] stops after the inserts.
            plain.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            Pump();
            double t0 = SysPreciseMs();
            for (int u = 0; u < kBigDepartment; u++) {
                CString user;
                user.Format(L"\x7528\x6237 %d", u);
                plain.InsertItem(user, group, TVI_LAST);
            }
            double t1 = SysPreciseMs();
            plain.Expand(group, TVE_EXPAND);
            plain.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t2 = SysPreciseMs();
            runs[2].push_back(t2 - t0);
            runs[3].push_back(t1 - t0);
        }
        // Handles what the destroyed windows left in the queue, so the next run starts from an
        // empty queue.
        Pump();
    }
    double median[4];
    for (int i = 0; i < 4; i++)
        median[i] = Median(runs[i]);
    printf("contact_tree_first_opening_2000_waiting_users: %.1f ms\n", median[0]);
    printf("plain_tree_view_insert_2000_closed_open_paint: %.1f ms\n", median[2]);
    printf("plain_tree_view_insert_2000_closed_only: %.1f ms\n", median[3]);
    // A ratio of the two medians, not a median of per-run ratios.
    printf("contact_tree_first_opening_ratio_to_plain: %.2f x\n", median[0] / median[2]);
    printf("contact_tree_waiting_user_presence_and_repaint: %.2f ms\n", median[1]);
    return 0;
}

int Bench()
{
    // Slots 0 to 2 are the contact fill, full repaint, and presence with repaint. Slots 3 and 4
    // are the plain fill and its repaint, and slot 5 is the relayout. After printing, the result
    // of BigDepartment is returned.
    std::vector<double> runs[6];
    for (int run = 0; run < kRuns; run++) {
        {
            PanelWindow window;
            CUserTreeCtrl& panel = window.panel;
            Pump();
            double t0 = SysPreciseMs();
            FillContactTree(&panel.m_tree);
            // The content-height message sits before t1, so the fill figure includes the panel
            // taking the new height of 5,000 open rows.
            panel.SendMessage(WM_TREE_CONTENT_HEIGHT, panel.m_tree.TotalHeight(), 1);
            double t1 = SysPreciseMs();
            panel.m_tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t2 = SysPreciseMs();
            // Jid(3) is a user in department 0, which is open, so the presence change is on a
            // visible row.
            panel.m_tree.SetUserState(Jid(3).c_str(), TREE_STATE_ONLINE, TREE_PRESENCE_ONLINE);
            panel.m_tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t3 = SysPreciseMs();
            // Timed alone after the presence repaint, giving the cost of rebuilding the draw list
            // with every department open.
            panel.m_tree.RebuildDrawList();
            runs[5].push_back(SysPreciseMs() - t3);
            runs[0].push_back(t1 - t0);
            runs[1].push_back(t2 - t1);
            runs[2].push_back(t3 - t2);
        }
        {
            PlainWindow window;
            CTreeCtrl& plain = window.plain;
            Pump();
            double t0 = SysPreciseMs();
            FillPlainTree(&plain);
            double t1 = SysPreciseMs();
            plain.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
            double t2 = SysPreciseMs();
            runs[3].push_back(t1 - t0);
            runs[4].push_back(t2 - t1);
        }
        Pump();
    }
    double median[6];
    for (int i = 0; i < 6; i++)
        median[i] = Median(runs[i]);
    printf("contact_tree_fill_5000_users_200_departments: %.1f ms\n", median[0]);
    printf("plain_tree_view_fill_same: %.1f ms\n", median[3]);
    printf("contact_tree_fill_ratio_to_plain: %.2f x\n", median[0] / median[3]);
    printf("contact_tree_full_repaint: %.2f ms\n", median[1]);
    printf("plain_tree_view_full_repaint: %.2f ms\n", median[4]);
    printf("contact_tree_repaint_ratio_to_plain: %.2f x\n", median[1] / median[4]);
    printf("contact_tree_presence_change_and_repaint: %.2f ms\n", median[2]);
    printf("contact_tree_full_relayout: %.2f ms\n", median[5]);
    return BigDepartment();
}

int Shot(const wchar_t* path)
{
    // The host is 520 wide. The contact panel fills the left 250 pixels and a second, buddy-style
    // tree sits at x 260, so one screen copy captures both.
    Host host;
    host.Make(520, 480);
    CUserTreeCtrl panel;
    panel.Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 250, 480), &host, 10040);
    panel.CreateContents(&host);
    CDifferentHighTreeCtrl& tree = panel.m_tree;
    const wchar_t* names[] = {L"\x5F20\x4E09", L"\x674E\x56DB", L"\x738B\x4E94", L"\x8D75\x516D", L"\x94B1\x4E03",
                              L"\x5B59\x516B", L"\x5468\x4E5D", L"\x5434\x5341"};
    const int states[] = {TREE_STATE_ONLINE, TREE_STATE_BUSY, TREE_STATE_AWAY, TREE_STATE_OFFLINE,
                          TREE_STATE_ONLINE, TREE_STATE_OFFLINE, TREE_STATE_AWAY, TREE_STATE_OFFLINE};
    HTREEITEM friends = tree.InsertItem(L"\x6211\x7684\x597D\x53CB", NULL, "/f", NULL, NULL, FALSE);
    tree.m_friendsRoot = friends;
    HTREEITEM dept = tree.InsertItem(L"\x7814\x53D1\x90E8", NULL, "/rd", NULL, NULL, FALSE);
    HTREEITEM sub = NULL;
    // Users 0 to 4 go under the department with path "/rd". At i == 5 the subgroup is inserted
    // under the department first, so users 5 to 7 go under it with "/rd/qa".
    for (int i = 0; i < 8; i++) {
        if (i == 5)
            sub = tree.InsertItem(L"\x6D4B\x8BD5\x7EC4", dept, "/rd/qa", NULL, NULL, FALSE);
        HTREEITEM parent = i < 5 ? dept : sub;
        HTREEITEM item = tree.InsertItem(names[i], parent, i < 5 ? "/rd" : "/rd/qa", Jid(i).c_str(), names[i], TRUE);
        tree.UpdateGroupCounts(TRUE, item);
    }
    // User 0 is inserted a second time under the first root, with the same jid.
    HTREEITEM friendItem = tree.InsertItem(names[0], friends, "myfriend", Jid(0).c_str(), names[0], TRUE);
    tree.UpdateGroupCounts(TRUE, friendItem);
    tree.InsertItem(L"\x5176\x4ED6\x90E8\x95E8", NULL, "/o", NULL, NULL, FALSE);
    // Users 0 to 6 get Avatar\1.jpg to Avatar\7.jpg, and user 7 has no photo. Only users whose
    // state is TREE_STATE_OFFLINE (3, 5 and 7) get the offline presence.
    for (int i = 0; i < 8; i++) {
        CString photo;
        photo.Format(L"Avatar\\%d.jpg", i + 1);
        if (i != 7)
            tree.SetUserAvatar(Jid(i).c_str(), SkinFilePath(photo));
        int presence = states[i] == TREE_STATE_OFFLINE ? TREE_PRESENCE_OFFLINE : TREE_PRESENCE_ONLINE;
        tree.SetUserState(Jid(i).c_str(), states[i], presence);
    }
    tree.SetItemText(Jid(1).c_str(), L"\x5F00\x4F1A\x4E2D");
    tree.SetItemText(Jid(2).c_str(), L"\x5348\x9910\x53BB\x4E86");
    tree.Expand(friends, TVE_EXPAND);
    tree.Expand(dept, TVE_EXPAND);
    tree.Expand(sub, TVE_EXPAND);
    // The current item and all expansions are set before RebuildDrawList, so the rebuilt list and
    // the content height sent after it reflect them.
    tree.m_currentItem = tree.FindItemByJid(TRUE, Jid(4).c_str())->item;
    tree.RebuildDrawList();
    panel.SendMessage(WM_TREE_CONTENT_HEIGHT, tree.TotalHeight(), 1);

    // A native tree view with id 1014 and TVS_NONEVENHEIGHT is created first, then subclassed by
    // CTreeCtrlBT before its images are set up with the given background colour.
    HWND control = CreateWindowExW(0, WC_TREEVIEWW, NULL,
                                   WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                                       TVS_NONEVENHEIGHT,
                                   260, 0, 260, 480, host.m_hWnd, (HMENU)1014, NULL, NULL);
    CTreeCtrlBT buddy;
    buddy.SubclassWindow(control);
    buddy.InitImages(RGB(240, 246, 248));
    HTREEITEM rooms = buddy.AddItem(L"\x8BA8\x8BBA\x7EC4", NULL, "rooms", NULL, NULL, FALSE, 0);
    HTREEITEM g = buddy.AddItem(L"\x7814\x53D1\x90E8", NULL, "/rd", NULL, NULL, FALSE, 0);
    HTREEITEM qa = buddy.AddItem(L"\x6D4B\x8BD5\x7EC4", g, "/rd/qa", NULL, NULL, FALSE, 0);
    // Users 0 to 4 go under the group, and only user 3 gets the offline image. User 6 is added
    // under the subgroup.
    for (int i = 0; i < 5; i++)
        buddy.AddItem(names[i], g, "/rd", Jid(i).c_str(), names[i], TRUE, i == 3 ? IDB_PERSON_OFFLINE : IDB_CONTACT_ONLINE);
    HTREEITEM last = buddy.AddItem(names[6], qa, "/rd/qa", Jid(6).c_str(), names[6], TRUE, IDB_PERSON_OFFLINE);
    buddy.AddItem(L"\x9879\x76EE\x8BA8\x8BBA", rooms, "room1@example.com", NULL, L"r", TRUE, 0);
    buddy.Expand(g, TVE_EXPAND);
    buddy.Expand(rooms, TVE_EXPAND);
    buddy.SelectItem(buddy.FindItemByJid(Jid(1).c_str())->item);
    (void)last;
    // Places a pointer at (60, 85) in the buddy tree before painting, so the picture shows what
    // that tree draws for it.
    buddy.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(60, 3 * 25 + 10));
    // The whole host is painted with its children first. Each tree is then repainted on its own,
    // with pumping in between, so nothing is left pending at the copy.
    host.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    tree.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    buddy.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    Sleep(300); // let the X server take the last drawing before the copy
    Pump();
    RECT shown;
    // GetWindowRect gives screen coordinates, so the saved picture is the screen area the host
    // covers.
    GetWindowRect(host.m_hWnd, &shown);
    return GallerySaveScreen(shown, path) ? 0 : 1;
}

} // namespace

int main()
{
    int argc = 0;
    // The arguments are read as wide strings so the shot path can hold any characters.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // The system, the client context and the globals are set up before either mode creates its
    // trees.
    SysInit();
    g_clientContext = new ClientContext();
    InitGlobals();
    // Only "--shot" followed by a path selects the picture. Every other command line runs the
    // benchmark.
    if (argc >= 3 && wcscmp(argv[1], L"--shot") == 0)
        return Shot(argv[2]);
    return Bench();
}
