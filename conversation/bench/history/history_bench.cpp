// Benchmark of the chat-history viewer over a message log of a million rows
// with a 10,000-row conversation: each page from the click to its painted
// rows, beside the engine's own page query (no window) of the same page in
// the same run; then the chat window's history pane paging the same rows,
// each click taken in turn with the viewer's click of the same kind. One
// figure a line, "name: value unit".
//   conversation_history_bench.exe            the figures
//   conversation_history_bench.exe --shot F   a BMP of the viewer on a page of Chinese text
#include <windows.h>
#include <shellapi.h>
#include <richedit.h>
#include <richole.h>

#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

#include "conversation/chat_dlg.h"
#include "conversation/history_viewer.h"
#include "conversation/message_manager.h"
#include "conversation/tests/history/history_log_fixture.h"
#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/message_db.h"
#include "foundation/precise_clock.h"
#include "tests/support/median.h"
#include "uikit/gallery_shot/gallery_shot.h"

namespace {

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(NULL, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

int CountRow(void* userData, int, char**, char**)
{
    ++*(int*)userData;
    return 0;
}

struct Figures {
    std::vector<double> samples;
    void Add(double ms) { samples.push_back(ms); }
    double Median() const { return ::Median(samples); }
    double Max() { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }
};

// Runs what is queued and waits until window has painted; the ms since start.
double PaintedSince(CWnd* window, double start)
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    window->RedrawWindow(NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    return SysPreciseMs() - start;
}

// Clicks the element, runs what the click left queued (a scroll posted to
// the view, say), and waits until the view and the dialog have painted.
// The whole span; *handled the part until the click's handler returned.
double TimedClick(CWnd* viewer, int id, double* handled = NULL)
{
    double start = SysPreciseMs();
    viewer->SendMessage(id, 1, 1);
    if (handled != NULL)
        *handled = SysPreciseMs() - start;
    return PaintedSince(viewer, start);
}

// Embedded objects in the view: date separators' pictures and smileys.
int ViewObjects(CMessageManager* viewer)
{
    IRichEditOle* ole = NULL;
    viewer->m_view.SendMessage(EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
    if (ole == NULL)
        return 0;
    int count = (int)ole->GetObjectCount();
    ole->Release();
    return count;
}

// The viewer opened on the big conversation (its last page), painted;
// *handled the part until the page was in the view.
double TimedViewerOpen(CMessageManager* viewer, double* handled)
{
    double start = SysPreciseMs();
    viewer->ShowHistory(HISTORY_BIG_PEER);
    *handled = SysPreciseMs() - start;
    return PaintedSince(viewer, start);
}

// The whole window and all its children painted anew, as a window that has
// changed its size must be under Wine; the ms.
double TimedRepaint(CWnd* window)
{
    double start = SysPreciseMs();
    window->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return PaintedSince(window, start);
}

// A bare top-level window of the chat window's size, shown and painted,
// for the part of the history button that widens the window: the system's
// own cost of making a window wider and painting it.
class BareWindow {
public:
    explicit BareWindow(const CRect& place)
    {
        LPCWSTR type = AfxRegisterWndClass(0, NULL, (HBRUSH)GetStockObject(WHITE_BRUSH));
        m_place = place;
        m_window = CreateWindowExW(0, type, L"", WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, place.left,
                                   place.top, place.Width(), place.Height(), NULL, NULL, GetModuleHandleW(NULL), NULL);
        UpdateWindow(m_window);
    }
    ~BareWindow() { DestroyWindow(m_window); }
    // Widened by delta and painted; the ms. Narrowed again untimed.
    double TimedWiden(int delta)
    {
        double start = SysPreciseMs();
        SetWindowPos(m_window, NULL, m_place.left, m_place.top, m_place.Width() + delta, m_place.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(m_window);
        GdiFlush();
        double ms = SysPreciseMs() - start;
        SetWindowPos(m_window, NULL, m_place.left, m_place.top, m_place.Width(), m_place.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        UpdateWindow(m_window);
        return ms;
    }

private:
    HWND m_window = NULL;
    CRect m_place;
};

// The chat window's history pane on the same conversation: opened with the
// history button (the last page), then paged; each of its clicks is taken
// in turn with the viewer's click of the same kind, so that both see the
// same load, and each action's median stands beside the viewer's. The
// button also widens the window: a bare window widened as much is timed in
// the same turns, and the open stands beside the viewer's open and that
// widening together too.
int PaneBench(CMessageManager* viewer)
{
    CChat* chat = new CChat();
    ChatPeerSpec peer = {HISTORY_BIG_PEER, "big", NULL, false, NULL};
    if (!chat->CreateChat(peer)) {
        fprintf(stderr, "the chat window did not open\n");
        return 1;
    }
    chat->SetWindowPos((HWND)NULL, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    chat->ShowWindow(SW_SHOWNOACTIVATE);
    chat->UpdateWindow();
    GalleryPump(300);
    const int rounds = 15;
    Figures open, openHandler, viewerOpen, viewerHandler, widen, repaint;
    CRect narrow, wide;
    chat->GetWindowRect(&narrow);
    BareWindow bare(CRect(narrow.left, narrow.top + 40, narrow.right, narrow.bottom + 40));
    for (int i = 0; i < rounds; i++) {
        double handled = 0;
        open.Add(TimedClick(chat, CHAT_ID_HISTORY, &handled)); // wide: the history tab on the last page
        openHandler.Add(handled);
        chat->GetWindowRect(&wide);
        repaint.Add(TimedRepaint(chat));
        TimedClick(chat, CHAT_ID_HISTORY);                     // narrow again
        viewerOpen.Add(TimedViewerOpen(viewer, &handled));
        viewerHandler.Add(handled);
        widen.Add(bare.TimedWiden(wide.Width() - narrow.Width()));
    }
    TimedClick(chat, CHAT_ID_HISTORY);
    struct Action {
        const char* name;
        int paneId, viewerId;
    } actions[] = {{"first", CHAT_ID_PAGE_FIRST, HISTORY_ID_PAGE_FIRST},
                   {"next", CHAT_ID_PAGE_DOWN, HISTORY_ID_PAGE_DOWN},
                   {"previous", CHAT_ID_PAGE_UP, HISTORY_ID_PAGE_UP},
                   {"last", CHAT_ID_PAGE_LAST, HISTORY_ID_PAGE_LAST}};
    struct Row {
        std::string name;
        double pane, viewer;
    };
    std::vector<Row> rows = {{"open", open.Median(), viewerOpen.Median()}};
    for (const Action& a : actions) {
        Figures pane, beside;
        if (a.paneId == CHAT_ID_PAGE_DOWN) {
            TimedClick(chat, CHAT_ID_PAGE_FIRST);
            TimedClick(viewer, HISTORY_ID_PAGE_FIRST);
        }
        for (int i = 0; i < rounds; i++) {
            pane.Add(TimedClick(chat, a.paneId));
            beside.Add(TimedClick(viewer, a.viewerId));
        }
        rows.push_back({a.name, pane.Median(), beside.Median()});
    }
    for (const Row& r : rows) {
        printf("history_pane_%s_click_to_painted_median: %.2f ms\n", r.name.c_str(), r.pane);
        printf("history_viewer_%s_click_to_painted_median: %.2f ms\n", r.name.c_str(), r.viewer);
        printf("history_pane_%s_ratio_to_viewer: %.2f x\n", r.name.c_str(), r.viewer > 0 ? r.pane / r.viewer : 0.0);
    }
    double widened = widen.Median(), viewerAndWiden = rows[0].viewer + widened;
    // Where the open's time goes: the click's handler (the wider window, the
    // side's tab, the page into the view), then the painting; beside them
    // the viewer's, and the wide chat window painted anew on its own.
    printf("history_pane_open_handler_median: %.2f ms\n", openHandler.Median());
    printf("history_pane_open_painting_median: %.2f ms\n", rows[0].pane - openHandler.Median());
    printf("history_viewer_open_handler_median: %.2f ms\n", viewerHandler.Median());
    printf("history_viewer_open_painting_median: %.2f ms\n", rows[0].viewer - viewerHandler.Median());
    printf("history_chat_window_wide_repaint_median: %.2f ms\n", repaint.Median());
    printf("history_bare_window_widen_median: %.2f ms (%d px)\n", widened, wide.Width() - narrow.Width());
    printf("history_pane_open_ratio_to_viewer_open_and_bare_widen: %.2f x\n",
           viewerAndWiden > 0 ? rows[0].pane / viewerAndWiden : 0.0);
    fflush(stdout);
    delete chat;
    return 0;
}

int Bench()
{
    CMessageManager* viewer = HistoryViewerWindow;
    const char* own = g_clientContext->account->jidParts->bareJid;
    MessageLogDb* db = &g_clientContext->account->messageDb;
    struct Action {
        const char* name;
        int id;
        const wchar_t* pageBox;
        int enginePage;
    } actions[] = {
        {"first", HISTORY_ID_PAGE_FIRST, NULL, 1},
        {"next", HISTORY_ID_PAGE_DOWN, NULL, 2},
        {"previous", HISTORY_ID_PAGE_UP, NULL, 1},
        {"last", HISTORY_ID_PAGE_LAST, NULL, 200},
        {"page_box_100_next", HISTORY_ID_PAGE_DOWN, L"100", 101},
        {"page_box_100_previous", HISTORY_ID_PAGE_UP, L"100", 99},
    };
    const int rounds = 15;
    for (const Action& a : actions) {
        Figures window, engine, handler;
        for (int i = 0; i < rounds; i++) {
            if (a.pageBox != NULL)
                viewer->m_pageEdit.SetWindowText(a.pageBox);
            double handled = 0;
            window.Add(TimedClick(viewer, a.id, &handled));
            handler.Add(handled);
            int rows = 0;
            double start = SysPreciseMs();
            MessageLogLoadPage(a.enginePage, own, db, &rows, CountRow, HISTORY_BIG_PEER, NULL);
            engine.Add(SysPreciseMs() - start);
        }
        double w = window.Median(), e = engine.Median();
        printf("history_page_%s_click_to_painted_median: %.2f ms\n", a.name, w);
        printf("history_page_%s_click_to_painted_max: %.2f ms\n", a.name, window.Max());
        // Where the time goes: the click's handler (query, rows into the
        // view, smileys), the rest is painting.
        printf("history_page_%s_handler_median: %.2f ms\n", a.name, handler.Median());
        printf("history_page_%s_engine_query_median: %.2f ms\n", a.name, e);
        printf("history_page_%s_ratio_to_engine: %.2f x\n", a.name, e > 0 ? w / e : 0.0);
        printf("history_page_%s_embedded_objects: %d objects\n", a.name, ViewObjects(viewer));
    }
    // The search: the first page of a text found 125 times.
    Figures search, engine;
    for (int i = 0; i < rounds; i++) {
        viewer->m_searchEdit.SetWindowText(L"周报");
        search.Add(TimedClick(viewer, HISTORY_ID_SEARCH));
        int rows = 0;
        double start = SysPreciseMs();
        MessageLogLoadPage(1, own, db, &rows, CountRow, HISTORY_BIG_PEER, "\xd6\xdc\xb1\xa8");
        engine.Add(SysPreciseMs() - start);
    }
    printf("history_search_click_to_painted_median: %.2f ms\n", search.Median());
    printf("history_search_engine_query_median: %.2f ms\n", engine.Median());
    return PaneBench(viewer);
}

int Shot(const wchar_t* path)
{
    CMessageManager* viewer = HistoryViewerWindow;
    viewer->SetWindowPos((HWND)NULL, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    viewer->ShowHistory(HISTORY_CHINESE_PEER);
    TreeBtItem* zhang = viewer->m_tree.FindItemByJid(HISTORY_CHINESE_PEER);
    if (zhang != NULL) {
        viewer->m_tree.Expand(viewer->m_tree.GetParentItem(zhang->item), TVE_EXPAND);
        viewer->m_tree.SelectItem(zhang->item);
    }
    viewer->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    GalleryPump(500);
    Sleep(300); // let the X server take the last drawing before the copy
    GalleryPump(200);
    RECT shown;
    GetWindowRect(viewer->m_hWnd, &shown);
    return GallerySaveScreen(shown, path) ? 0 : 1;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    OleInitialize(NULL);
    std::string why;
    double start = SysPreciseMs();
    if (!HistoryFixtureSetUp(ProgramFolder() + L"\\history_user", &why)) {
        fprintf(stderr, "fixture: %s\n", why.c_str());
        return 1;
    }
    printf("history_fixture_ready: %.0f ms\n", SysPreciseMs() - start);
    if (!ShowMessageManager(HISTORY_BIG_PEER, FALSE)) {
        fprintf(stderr, "the viewer did not open\n");
        return 1;
    }
    GalleryPump(300);
    int result = argc >= 3 && wcscmp(argv[1], L"--shot") == 0 ? Shot(argv[2]) : Bench();
    CloseMessageManager();
    return result;
}
