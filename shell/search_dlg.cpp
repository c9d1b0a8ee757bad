// CSearch: the contact search pop-up.
#include "shell/search_dlg.h"

#include <cstdlib>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/engine_ui.h"
#include "engine/roster_store.h"
#include "engine/window_messages.h"
#include "foundation/charset.h"
#include "foundation/strings.h"
#include "shell/bitmap_file.h"
#include "shell/command_line_text.h"
#include "shell/contact_search.h"
#include "shell/skin_file.h"

BEGIN_MESSAGE_MAP(CSearch, CDialog)
    ON_WM_PAINT()
    ON_WM_NCACTIVATE()
    ON_WM_ACTIVATE()
    ON_NOTIFY(NM_CLICK, IDC_SEARCH_LIST, OnClickRow)
    ON_NOTIFY(LVN_GETDISPINFOW, IDC_SEARCH_LIST, OnGetRowText)
END_MESSAGE_MAP()

static const wchar_t* const kFrameFiles[SEARCH_FRAME_PARTS] = {
    L"MainSkin\\Search\\SearchDog_topLeft.bmp",    L"MainSkin\\Search\\SearchDog_topMid.bmp",
    L"MainSkin\\Search\\SearchDog_topRight.bmp",   L"MainSkin\\Search\\SearchDog_centerLeft.bmp",
    L"MainSkin\\Search\\SearchDog_centerRight.bmp", L"MainSkin\\Search\\SearchDog_bottomLeft.bmp",
    L"MainSkin\\Search\\SearchDog_bottomMid.bmp",  L"MainSkin\\Search\\SearchDog_bottomRight.bmp"};

CSearch::CSearch() : CDialog(IDD_SEARCH) {}

CSearch::~CSearch()
{
    // The pop-up is modeless, so a window still open when the object goes is destroyed here.
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CSearch::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list is subclassed first. The frame bitmaps then load from the skin folder in
    // SearchFramePart order, with their sizes cached for OnPaint.
    m_list.SubclassDlgItem(IDC_SEARCH_LIST, this);
    for (int part = 0; part < SEARCH_FRAME_PARTS; part++) {
        SkinPathText path(kFrameFiles[part]);
        LoadBitmapFile(m_frame[part], path);
        m_frameSize[part] = m_frame[part].GetSize();
    }
    // One pixel inside the frame on every side of a 204 by 200 client area. OnPaint repeats this
    // for whatever size the window really has.
    m_list.MoveWindow(1, 1, 202, 198);
    return TRUE;
}

BOOL CSearch::ShowFor(CWnd* mainWindow, const wchar_t* text)
{
    // Only the first call creates the window. Later calls reuse it and just refresh the position
    // and the matches.
    BOOL first = m_hWnd == NULL;
    if (first && !Create(IDD_SEARCH, NULL))
        return FALSE;
    CRect main;
    mainWindow->GetWindowRect(&main);
    // m_placing stays set while the pop-up is moved, filled and shown, so the activation messages
    // these calls cause do not hide it again at once.
    m_placing = TRUE;
    // Example: a main window at (100, 50) that is 300 wide puts the pop-up at (105, 168), 290 wide
    // and 200 high.
    SetWindowPos((HWND)NULL, main.left + SEARCH_POPUP_X, main.top + SEARCH_POPUP_Y, main.Width() - SEARCH_POPUP_NARROWER,
                 SEARCH_POPUP_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
    FillMatches(text);
    ShowWindow(SW_SHOW);
    if (first)
        Invalidate();
    m_placing = FALSE;
    return TRUE;
}

void CSearch::FillMatches(const wchar_t* text)
{
    // The row count drops to zero before the vector is cleared, so the virtual list never asks for
    // a row beyond the matches being rebuilt.
    m_list.SetItemCount(0);
    m_matches.clear();
    // The search works on GBK text, and a failed conversion leaves the list empty.
    char* ansi = WideToGbk(text, -1);
    if (ansi != NULL) {
        Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
        ContactSearchCollect(ansi, account != NULL ? account->jid : NULL, &m_matches);
        free(ansi);
    }
    m_list.SetItemCount((int)m_matches.size());
    m_list.Invalidate();
}

const RosterContact* CSearch::MatchAt(int row) const
{
    // A negative or too-large row gives NULL, which both handlers treat as no contact.
    return row >= 0 && row < (int)m_matches.size() ? m_matches[row] : NULL;
}

void CSearch::OnGetRowText(NMHDR* header, LRESULT* result)
{
    NMLVDISPINFOW* info = (NMLVDISPINFOW*)header;
    *result = 0;
    const RosterContact* contact = MatchAt(info->item.iItem);
    // Text is copied only when the list asks for it and supplies a buffer. lstrcpynW truncates to
    // cchTextMax characters, terminator included, and a row with no contact gets an empty string.
    if ((info->item.mask & LVIF_TEXT) != 0 && info->item.pszText != NULL && info->item.cchTextMax > 0) {
        // A user without a name shows its jid.
        const char* shown = contact == NULL ? "" : (contact->name != NULL && contact->name[0] != '\0') ? contact->name
                                                                                                  : contact->jid;
        m_rowText = CString::FromGbk(shown);
        lstrcpynW(info->item.pszText, m_rowText, info->item.cchTextMax);
    }
    // The row's param is the contact's jid pointer itself, not a copy, so it lives as long as the
    // store's record.
    if ((info->item.mask & LVIF_PARAM) != 0)
        info->item.lParam = (LPARAM)(contact != NULL ? contact->jid : NULL);
}

void CSearch::OnClickRow(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // The selected row is read from the list, and a click while no row is selected does nothing.
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    const RosterContact* contact = MatchAt(row);
    if (contact != NULL && contact->jid != NULL) {
        // The main window receives a heap copy and owns it once the post succeeds. If posting
        // fails, the copy is freed here.
        char* jid = StrDup(contact->jid);
        if (jid != NULL && !PostToMainWindow(WM_IM_SEARCHOPEN, 0, (LPARAM)jid))
            free(jid);
    }
    // The pop-up hides after every click on a selected row, whether or not the jid could be
    // posted.
    ShowWindow(SW_HIDE);
}

BOOL CSearch::OnNcActivate(BOOL active)
{
    // Any non-client activation change hides the pop-up unless ShowFor is placing it. Default
    // still runs and supplies the return value.
    if (!m_placing)
        ShowWindow(SW_HIDE);
    (void)active;
    return (BOOL)Default();
}

void CSearch::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    (void)state;
    (void)other;
    (void)minimized;
    // Default handling runs first, then the same hide rule as OnNcActivate.
    Default();
    if (!m_placing)
        ShowWindow(SW_HIDE);
}

void CSearch::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    CRect client;
    GetClientRect(&client);
    int W = client.Width(), H = client.Height();
    // The list is resized to the client area on every paint, one pixel inside the frame.
    m_list.MoveWindow(1, 1, W - 2, H - 2);
    // Everything is drawn into a memory bitmap and copied with one BitBlt, so the frame does not
    // flicker. If either GDI object cannot be made, nothing is drawn but both are still freed.
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP picture = ::CreateCompatibleBitmap(dc, W, H);
    if (mem != NULL && picture != NULL) {
        // Rectangle fills the bitmap with the memory DC's default white brush and black pen. The
        // corners are then drawn at their natural size and the edges tiled between them.
        HGDIOBJ old = ::SelectObject(mem, picture);
        ::Rectangle(mem, 0, 0, W, H);
        const CSize* s = m_frameSize;
        BlitBitmap(mem, m_frame[SEARCH_TOP_LEFT], 0, 0);
        // Each edge spans the gap between its corners. For example, the top runs from the top-left
        // width to W minus the top-right width.
        TileBitmap(m_frame[SEARCH_TOP_MID], mem, s[SEARCH_TOP_LEFT].cx, 0, W - s[SEARCH_TOP_RIGHT].cx,
                   s[SEARCH_TOP_MID].cy);
        BlitBitmap(mem, m_frame[SEARCH_TOP_RIGHT], W - s[SEARCH_TOP_RIGHT].cx, 0);
        TileBitmap(m_frame[SEARCH_CENTER_LEFT], mem, 0, s[SEARCH_TOP_LEFT].cy, s[SEARCH_CENTER_LEFT].cx,
                   H - s[SEARCH_BOTTOM_LEFT].cy);
        TileBitmap(m_frame[SEARCH_CENTER_RIGHT], mem, W - s[SEARCH_CENTER_RIGHT].cx, s[SEARCH_TOP_RIGHT].cy, W,
                   H - s[SEARCH_BOTTOM_RIGHT].cy);
        BlitBitmap(mem, m_frame[SEARCH_BOTTOM_LEFT], 0, H - s[SEARCH_BOTTOM_LEFT].cy);
        TileBitmap(m_frame[SEARCH_BOTTOM_MID], mem, s[SEARCH_BOTTOM_LEFT].cx, H - s[SEARCH_BOTTOM_MID].cy,
                   W - s[SEARCH_BOTTOM_RIGHT].cx, H);
        BlitBitmap(mem, m_frame[SEARCH_BOTTOM_RIGHT], W - s[SEARCH_BOTTOM_RIGHT].cx, H - s[SEARCH_BOTTOM_RIGHT].cy);
        ::BitBlt(dc, 0, 0, W, H, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
    }
    if (picture != NULL)
        ::DeleteObject(picture);
    if (mem != NULL)
        ::DeleteDC(mem);
    ::EndPaint(m_hWnd, &paint);
}
