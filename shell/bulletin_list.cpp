// CBulletinList: the list of stored bulletins.
#include "shell/bulletin_list.h"

#include "shell/bulletin_view.h"
#include "shell/notice_dialog_util.h"
#include "shell/vantri_client_app.h"
#include "uikit/skin_tool_tips.h"

BEGIN_MESSAGE_MAP(CBulletinList, CNoticeListDialog)
    ON_MESSAGE(IDC_BULLETIN_DELETE, OnDeleteChecked)
    ON_NOTIFY(NM_DBLCLK, IDC_BULLETIN_LIST, OnOpenRow)
END_MESSAGE_MAP()

BOOL CBulletinList::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitNoticeWindow(this, &m_skin, L"公告列表", 500, 300);
    m_skin.AddArea(1, 5, -1, 50, 100, 15);
    m_skin.AddArea(1, 99, -1, -1, 15, 15);
    SetUpList(IDC_BULLETIN_LIST, 50, 0);
    m_skin.AddLine(1, 1, 49, -1, 50, 39, TRUE, TRUE, FALSE);
    AddNoticeButton(&m_skin, IDC_BULLETIN_DELETE, -160, -32, L"删 除");
    AddNoticeButton(&m_skin, SKIN_ID_CLOSE, -80, -32, L"取 消");
    AddBandLines(&m_skin, -39);

    m_tips.SetAt(L"29006", L"删除");
    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);

    m_list.InsertColumn(0, L"", LVCFMT_CENTER, 28);
    m_list.InsertColumn(1, L"主题", LVCFMT_LEFT, 399);
    m_list.InsertColumn(2, L"发布时间", LVCFMT_LEFT, 152);
    m_list.SetRedraw(TRUE);
    return TRUE;
}

void CBulletinList::ReloadRows() { RefillRows(BulletinLoadRecent, BulletinRowCallback); }

int CBulletinList::BulletinRowCallback(void* dialog, int columns, char** values, char** names)
{
    (void)names;
    if (columns <= 9 || dialog == NULL || values[0] == NULL)
        return 0;
    static_cast<CBulletinList*>(dialog)->AddBulletinRow(values[0], values[3], values[2]);
    return 0;
}

void CBulletinList::AddBulletinRow(const char* sno, const char* subject, const char* sendTime)
{
    if (subject == NULL)
        return;
    int row = m_list.InsertItem(m_rowCount, L"");
    if (row < 0)
        return;
    m_list.SetItemText(row, 1, CString::FromGbk(subject));
    m_list.SetItemText(row, 2, CString::FromGbk(sendTime));
    SetRowText(&m_list, row, sno);
    m_rowCount++;
}

LRESULT CBulletinList::OnDeleteChecked(WPARAM, LPARAM)
{
    MessageLogDb* database = NoticeDatabase();
    int count = m_list.GetItemCount();
    for (int row = 0; row < count; row++) {
        const char* sno = RowText(&m_list, row);
        if (IsRowChecked(&m_list, row) && sno != NULL && database != NULL)
            BulletinDeleteBySno(database, sno);
    }
    ReloadRows();
    return 0;
}

void CBulletinList::OnOpenRow(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    const char* sno = row >= 0 ? RowText(&m_list, row) : NULL;
    if (sno == NULL)
        return;
    BulletinRecord* record = BulletinLoadBySno(sno, NoticeDatabase());
    if (record != NULL && record->sno != NULL && record->sno[0] != 0) {
        CBulletinView* view = new CBulletinView(this);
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
    OpenNoticeListDialog<CBulletinList>(app != NULL ? &app->m_bulletinListDialog : NULL, owner);
}
