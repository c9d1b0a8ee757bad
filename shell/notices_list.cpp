// CGDispalyMessage: the list of stored server notices.
#include "shell/notices_list.h"

#include <stdlib.h>
#include <string.h>

#include "engine/account.h"
#include "engine/client_context.h"
#include "foundation/foundation.h"
#include "foundation/log_codes.h"
#include "shell/notice_dialog_util.h"
#include "shell/notice_rows.h"
#include "shell/vantri_client_app.h"
#include "uikit/browser_link.h"
#include "uikit/skin_tool_tips.h"
#include "uikit/web_view.h"
#include "shell/webmail_key_task.h"

// Select-all and delete come as skin element messages; the double click comes as the list's
// NM_DBLCLK notification.
BEGIN_MESSAGE_MAP(CGDispalyMessage, CNoticeListDialog)
    ON_MESSAGE(IDC_NOTICES_SELECT_ALL, OnSelectAll)
    ON_MESSAGE(IDC_NOTICES_DELETE, OnDeleteChecked)
    ON_NOTIFY(NM_DBLCLK, IDC_NOTICES_LIST, OnOpenRow)
END_MESSAGE_MAP()

static const NoticeListColumn NOTICES_COLUMNS[] = {
    {L"", LVCFMT_CENTER, 28}, {L"内容", LVCFMT_LEFT, 320}, {L"时间", LVCFMT_LEFT, 150}, {L"类型", LVCFMT_LEFT, 80}};
// In order: title, minimum 350 x 320, the upper band, the lower band from 70, the list at 70 with
// hover tracking, the "全 选" box at (20, 4), the delete button 19900 with tip id "19900", the
// cancel button and the 4 columns.
static const NoticeListLook NOTICES_LIST_LOOK = {
    L"提示消息", 350, 320, 28, 70, 85, 15, 70, IDC_NOTICES_LIST, 70, LVS_EX_TRACKSELECT, L"全 选", 20, 4,
    IDC_NOTICES_DELETE, 90, 37, L"19900", -90, -32, NOTICES_COLUMNS, 4};

BOOL CGDispalyMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    LayOut(NOTICES_LIST_LOOK);
    // This draws the box to match m_selectAll, which is FALSE for a new list.
    m_skin.SetCheckBoxState(m_selectAll);
    m_list.EnableToolTips(TRUE);
    return TRUE;
}

void CGDispalyMessage::ReloadRows() { RefillRows(HeadlineLoadRecent, HeadlineRowCallback); }

int CGDispalyMessage::HeadlineRowCallback(void* dialog, int columns, char** values, char** names)
{
    (void)names;
    // values[9] is read below, so at least 10 columns are required. values[0] is the sno.
    if (columns <= 9 || dialog == NULL || values[0] == NULL)
        return 0;
    // A NULL time reads as 0. The columns used are 0 sno, 2 subtype, 3 mbtype, 4 msgid, 5 content,
    // 6 param1 and 9 time.
    long long time = (long long)atoi(values[9] != NULL ? values[9] : "0");
    static_cast<CGDispalyMessage*>(dialog)->AddHeadlineRow(values[0], values[2], values[3], values[4], values[6],
                                                           time, values[5]);
    return 0;
}

void CGDispalyMessage::AddHeadlineRow(const char* sno, const char* subtype, const char* mbtype, const char* msgid,
                                      const char* param1, long long time, const char* content)
{
    if (content == NULL)
        return;
    // Rows are appended in load order; m_rowCount counts only successful inserts.
    int row = m_list.InsertItem(m_rowCount, L"");
    if (row < 0)
        return;
    CString text;
    // An HTML headline shows its text without tags. OpenHtmlHeadline reads the full HTML from the
    // database again.
    if (subtype != NULL && StrICompare(subtype, "htmlheadline") == 0) {
        char* plain = StripTags(content);
        text = CString::FromGbk(plain);
        free(plain);
    } else {
        text = CString::FromGbk(content);
    }
    wchar_t when[64];
    FormatNoticeTime(time, when, 64);
    const wchar_t* type = NoticeTypeText(subtype);
    m_list.SetItemText(row, 1, text);
    m_list.SetItemText(row, 2, when);
    m_list.SetItemText(row, 3, type);
    // Each cell's tip repeats its full text, for columns too narrow to show it.
    m_list.SetCellTipText(row, 1, text);
    m_list.SetCellTipText(row, 2, when);
    m_list.SetCellTipText(row, 3, type);
    char* data = NoticeItemData(sno, subtype, mbtype, msgid, param1);
    // SetRowText keeps its own copy, so the text built here is freed at once.
    SetRowText(&m_list, row, data);
    free(data);
    m_rowCount++;
}

LRESULT CGDispalyMessage::OnSelectAll(WPARAM, LPARAM)
{
    // Every row is forced to the new state, so ticks set by hand are overwritten either way.
    m_selectAll = !m_selectAll;
    m_skin.SetCheckBoxState(m_selectAll);
    CControlBase* box = m_skin.FindButton(IDC_NOTICES_SELECT_ALL);
    // Only the check box's rectangle is redrawn, without erasing.
    if (box != NULL)
        InvalidateRect(&box->m_rect, FALSE);
    int count = m_list.GetItemCount();
    for (int row = 0; row < count; row++)
        SetRowChecked(&m_list, row, m_selectAll);
    return 0;
}

// A notice row's text is "kind|serial number|...".
static void DeleteNoticeRow(MessageLogDb* database, const char* text)
{
    char** fields = StrSplit(text, "|");
    // Every kind NoticeItemData builds has at least 3 fields, with the sno second. Example:
    // "headline|7|x" deletes sno "7".
    if (StrSplitCount(fields) >= 3)
        HeadlineDeleteBySno(database, fields[1]);
    StrSplitFree(fields);
}

LRESULT CGDispalyMessage::OnDeleteChecked(WPARAM, LPARAM)
{
    DeleteCheckedRows(DeleteNoticeRow);
    return 0;
}

void CGDispalyMessage::OnOpenRow(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // Only the first selected row is opened.
    int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        return;
    char** fields = StrSplit(RowText(&m_list, row), "|");
    int count = StrSplitCount(fields);
    if (count >= 1) {
        const char* kind = fields[0];
        // Mail needs fields[2] (mbtype) and fields[3] (msgid). A plain headline needs exactly 3
        // fields, so a link that itself holds "|" splits further and opens nothing.
        if ((StrICompare(kind, "mail") == 0 || StrICompare(kind, "approve") == 0) && count >= 4)
            OpenMail(fields);
        else if (StrICompare(kind, "htmlheadline") == 0)
            OpenHtmlHeadline(count >= 2 ? fields[1] : NULL);
        else if (StrICompare(kind, "headline") == 0 && count == 3)
            OpenHeadline(fields[2]);
    }
    StrSplitFree(fields);
}

// A mail notice's mailbox type and message id, waiting for the key.
struct MailNotice {
    // Both are heap copies that the notice owns; FreeMailNotice releases them with the struct.
    char* mbtype;
    char* msgid;
};

static void FreeMailNotice(void* context)
{
    MailNotice* notice = (MailNotice*)context;
    free(notice->mbtype);
    free(notice->msgid);
    free(notice);
}

// The mail's webmail address once the key has come; NULL without a key.
static char* MailNoticeAddress(void* context, const char* key)
{
    MailNotice* notice = (MailNotice*)context;
    Account* account = g_clientContext != NULL ? g_clientContext->account : NULL;
    // With no key, account or parsed jid, no address is built.
    if (key == NULL || account == NULL || account->jidParts == NULL)
        return NULL;
    char port[16];
    // _snprintf may leave the text unterminated, so the last byte is forced to 0; 16 bytes hold
    // any int.
    _snprintf(port, sizeof(port), "%d", account->webmailPort);
    port[sizeof(port) - 1] = 0;
    return BuildWebmailMailUrl(account->webmailServer, port, account->webmailPathPrefix, key,
                               account->jidParts->node, account->jidParts->domain, notice->mbtype, notice->msgid);
}

void CGDispalyMessage::OpenMail(char** fields)
{
    MailNotice* notice = (MailNotice*)SysAllocZero(sizeof(MailNotice));
    if (notice == NULL)
        return;
    notice->mbtype = StrDup(fields[2]);
    notice->msgid = StrDup(fields[3]);
    // The key is not at hand yet, so mbtype and msgid travel as context to MailNoticeAddress, and
    // FreeMailNotice is handed over to release that context.
    WebmailOpenPageLater(MailNoticeAddress, FreeMailNotice, notice, LOG_CODE_NOTICES_MAIL_BROWSER);
}

void CGDispalyMessage::OpenHtmlHeadline(const char* sno)
{
    CWebView* web = new CWebView();
    web->SetTitle(L"消息提示");
    // If the window cannot be created, the object is deleted here; otherwise the web view keeps
    // it.
    if (!web->Create(IDD_WEBVIEW, CWnd::GetDesktopWindow())) {
        delete web;
        return;
    }
    // Links that would open a new window stay inside this web view.
    web->m_view.m_newWindowInWebView = FALSE;
    web->ShowWindow(SW_SHOW);
    // The HTML is read from the headline table by sno, not from the row's stripped text.
    HeadlineRecord* record = sno != NULL ? HeadlineGet(sno) : NULL;
    if (record != NULL)
        web->SetHtml(record->tcontent);
    HeadlineRecordFree(record);
}

void CGDispalyMessage::OpenHeadline(const char* address)
{
    // The expanded link is a heap text freed here; a NULL result opens nothing.
    char* expanded = ExpandUrlTemplate(address);
    if (expanded != NULL)
        OpenInBrowser(CString::FromGbk(expanded), LOG_CODE_NOTICES_HEADLINE_BROWSER);
    free(expanded);
}

void OpenNoticesList(CWnd* owner)
{
    CVantriClientApp* app = VantriApp();
    // Without an application object the slot is NULL, and nothing opens.
    OpenNoticeListDialog<CGDispalyMessage>(app != NULL ? &app->m_noticesDialog : NULL, owner);
}
