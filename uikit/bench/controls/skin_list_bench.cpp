/*
 * skin_list_bench - fills a CSkinListCtrl with 10,000 rows and scrolls it a
 * page at a time (each page painted), beside a plain list view doing the
 * same in the same run. One figure a line: "name: value unit".
 */
#include <cstdio>

#include "classlib/classlib.h"
#include "foundation/precise_clock.h"
#include "uikit/skin_list_ctrl.h"

namespace {

// Dispatches every message already queued for this thread and returns as soon as the queue is
// empty; it never waits for new ones.
void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Both figures are in milliseconds; Run gives -1 for both when the list cannot be created.
struct Figures {
    double fill;
    double page;
};

// Each call creates a fresh list in the same parent and times the fill of 10,000 rows up to one
// full repaint, then the mean of 40 painted page-downs. It destroys the list before returning, so
// the next call starts from an empty parent.
Figures Run(CListCtrl* list, CWnd* parent)
{
    if (!list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 600, 400), parent, 1))
        return {-1, -1};
    list->SetFont((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    list->InsertColumn(0, L"标题", LVCFMT_LEFT, 300);
    list->InsertColumn(1, L"发布人", LVCFMT_LEFT, 150);
    list->InsertColumn(2, L"日期", LVCFMT_LEFT, 120);
    // Paints the empty list with its header before the clock starts, so that first paint is not
    // counted in fill.
    list->UpdateWindow();
    double start = SysPreciseMs();
    // With redraw off, the inserts do not repaint one by one; fill then covers the inserts plus
    // the single repaint forced after redraw is turned back on.
    list->SetRedraw(FALSE);
    for (int i = 0; i < 10000; i++) {
        wchar_t text[64];
        swprintf(text, 64, L"公告 %d: 例行维护通知", i);
        list->InsertItem(i, text);
        list->SetItemText(i, 1, L"系统管理员");
        list->SetItemText(i, 2, L"2026-12-15");
    }
    list->SetRedraw(TRUE);
    list->Invalidate();
    list->UpdateWindow();
    Figures f;
    f.fill = SysPreciseMs() - start;
    // Selecting a row and pumping lets pending messages and paints run before the scroll clock
    // starts, so they are not charged to the first page.
    list->SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    Pump();
    const int pages = 40;
    start = SysPreciseMs();
    for (int i = 0; i < pages; i++) {
        list->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        // UpdateWindow paints the newly scrolled page inside the timed loop, so each page's paint
        // is counted.
        list->UpdateWindow();
    }
    // For example, 80 ms over 40 pages gives 2.00 ms a page.
    f.page = (SysPreciseMs() - start) / pages;
    list->DestroyWindow();
    return f;
}

} // namespace

int main()
{
    // The list view class is registered before any list is created in Run.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    CWnd parent;
    if (!parent.CreateEx(0, AfxRegisterWndClass(0, ::LoadCursor(NULL, IDC_ARROW), (HBRUSH)::GetStockObject(WHITE_BRUSH)),
                         L"skin list bench", WS_POPUP | WS_VISIBLE, 0, 0, 620, 420, NULL, NULL)) {
        printf("error: no window\n");
        return 1;
    }
    Pump();
    // Warm both paths once, then measure.
    CListCtrl warm;
    // This run only warms the paths; its figures are thrown away.
    Run(&warm, &parent);
    CListCtrl plain;
    Figures p = Run(&plain, &parent);
    CSkinListCtrl skinned;
    Figures s = Run(&skinned, &parent);
    printf("plain_list_fill_10000_rows: %.1f ms\n", p.fill);
    printf("skin_list_fill_10000_rows: %.1f ms\n", s.fill);
    // For example, 120 ms skinned against 80 ms plain prints 1.50 x.
    printf("skin_list_fill_ratio_to_plain: %.2f x\n", s.fill / p.fill);
    printf("plain_list_page_scroll: %.2f ms\n", p.page);
    printf("skin_list_page_scroll: %.2f ms\n", s.page);
    printf("skin_list_page_scroll_ratio_to_plain: %.2f x\n", s.page / p.page);
    parent.DestroyWindow();
    return 0;
}
