// CBulletinList: the list of stored bulletins.
#include "shell/bulletin_list.h"

#include "shell/bulletin_view.h"
#include "shell/notice_dialog_util.h"
#include "shell/vantri_client_app.h"
#include "uikit/skin_tool_tips.h"

// Routes the delete element's message and a double click in the bulletin list control.
BEGIN_MESSAGE_MAP(CBulletinList, CNoticeListDialog)
    ON_MESSAGE(IDC_BULLETIN_DELETE, OnDeleteChecked)
    ON_NOTIFY(NM_DBLCLK, IDC_BULLETIN_LIST, OnOpenRow)
END_MESSAGE_MAP()

static const NoticeListColumn BULLETIN_COLUMNS[] = {
    {L"", LVCFMT_CENTER, 28}, {L"主题", LVCFMT_LEFT, 399}, {L"发布时间", LVCFMT_LEFT, 152}};
// The look LayOut builds the dialog from: the title, the list control's id, the delete element
// IDC_BULLETIN_DELETE with its label, and the three columns above (an untitled check column,
// subject, publish time).
static const NoticeListLook BULLETIN_LIST_LOOK = {
    L"公告列表", 500, 300, 5, 50, 100, 15, 99, IDC_BULLETIN_LIST, 50, 0, NULL, 0, 0,
    IDC_BULLETIN_DELETE, -160, -32, L"29006", -80, -32, BULLETIN_COLUMNS, 3};

BOOL CBulletinList::OnInitDialog()
{
    CDialog::OnInitDialog();
    LayOut(BULLETIN_LIST_LOOK);
    // Redraw is switched on once the layout is in place.
    m_list.SetRedraw(TRUE);
    return TRUE;
}

// The shared refill runs the recent-bulletins query and hands each result row to
// BulletinRowCallback with this dialog.
void CBulletinList::ReloadRows() { RefillRows(BulletinLoadRecent, BulletinRowCallback); }

int CBulletinList::BulletinRowCallback(void* dialog, int columns, char** values, char** names)
{
    (void)names;
    // The column count is checked before any value is read, so short rows never index past their
    // arrays.
    if (columns <= 9 || dialog == NULL || values[0] == NULL)
        return 0;
    // Column 3 holds the subject and column 2 the send time, hence the order of the arguments.
    static_cast<CBulletinList*>(dialog)->AddBulletinRow(values[0], values[3], values[2]);
    return 0;
}

void CBulletinList::AddBulletinRow(const char* sno, const char* subject, const char* sendTime)
{
    if (subject == NULL)
        return;
    // Inserting at m_rowCount, the number of rows added so far, keeps the rows in query order.
    int row = m_list.InsertItem(m_rowCount, L"");
    if (row < 0)
        return;
    m_list.SetItemText(row, 1, CString::FromGbk(subject));
    m_list.SetItemText(row, 2, CString::FromGbk(sendTime));
    // The sno becomes the row's hidden text; OnOpenRow and the delete step read it back to find
    // the bulletin.
    SetRowText(&m_list, row, sno);
    // Counted only after a successful insert, so a failed insert does not leave a gap in the
    // positions.
    m_rowCount++;
}

// A bulletin row's text is its serial number.
static void DeleteBulletinRow(MessageLogDb* database, const char* sno)
{
    // DeleteCheckedRows calls this once for each ticked row, passing the sno stored with that row.
    BulletinDeleteBySno(database, sno);
}

LRESULT CBulletinList::OnDeleteChecked(WPARAM, LPARAM)
{
    DeleteCheckedRows(DeleteBulletinRow);
    return 0;
}

void CBulletinList::OnOpenRow(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // Only the first selected row opens, even when several are selected.
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    const char* sno = row >= 0 ? RowText(&m_list, row) : NULL;
    if (sno == NULL)
        return;
    // Ownership of record stays here. BulletinRecordFree runs below on every path, including a
    // NULL record and a view that failed to open, because ShowBulletin keeps its own copy of the
    // body.
    BulletinRecord* record = BulletinLoadBySno(sno, NoticeDatabase());
    if (record != NULL && record->sno != NULL && record->sno[0] != 0) {
        CBulletinView* view = new CBulletinView(this);
        // A view that could not be created is deleted here; a created view deletes itself when it
        // closes.
        if (view->CreateOnDesktop()) {
            view->ShowWindow(SW_SHOW);
            view->ShowBulletin(record);
        } else {
            delete view;
        }
    }
    BulletinRecordFree(record);
}

void OpenBulletinList(CWnd* owner)
{
    CVantriClientApp* app = VantriApp();
    // Without an application object, the helper gets NULL in place of the slot that holds the
    // single list.
    OpenNoticeListDialog<CBulletinList>(app != NULL ? &app->m_bulletinListDialog : NULL, owner);
}
