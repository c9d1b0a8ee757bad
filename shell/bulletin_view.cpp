// CBulletinView: one bulletin with its body.
#include "shell/bulletin_view.h"

#include <stdlib.h>
#include <string.h>

#include "shell/notice_dialog_util.h"
#include "uikit/skin_tool_tips.h"
#include "uikit/tool_tip_text.h"

// Handles the skin's layout message before each paint, the skin's close element, the edit colours
// and tool-tip text.
BEGIN_MESSAGE_MAP(CBulletinView, CDialog)
    ON_MESSAGE(SKIN_MSG_LAYOUT, OnSkinLayout)
    ON_MESSAGE(SKIN_ID_CLOSE, OnSkinClose)
    ON_WM_CTLCOLOR()
    ON_TOOLTIP_NEEDTEXT(OnTipText)
END_MESSAGE_MAP()

static const COLORREF kLabelColour = RGB(0, 28, 123);

BulletinViewLayout BulletinViewLayoutFor(int clientWidth, int subjectBytes)
{
    BulletinViewLayout l;
    int perLine = (clientWidth - 103) / 6 + 1;
    // perLine is 0 for widths 92 to 97 (95 gives -8 / 6 + 1 = 0); lines is then 0 instead of a
    // division by zero.
    l.lines = perLine != 0 ? subjectBytes / perLine : 0;
    l.shift = 15 * l.lines;
    l.subjectTop = 35;
    l.subjectBottom = 12 * l.lines + 47;
    l.timeTop = l.shift + 57;
    l.timeBottom = l.shift + 69;
    l.publisherTop = l.shift + 79;
    l.publisherBottom = l.shift + 91;
    l.bodyTop = l.shift + 101;
    return l;
}

CBulletinView::CBulletinView(CWnd* owner) : CDialog(IDD_BULLETIN_VIEW), m_owner(owner) {}

CBulletinView::~CBulletinView()
{
    // Releases the body copy from the last ShowBulletin; free(NULL) does nothing when no bulletin
    // was shown.
    free(m_pendingHtml);
}

BOOL CBulletinView::CreateOnDesktop()
{
    // With the desktop as parent, the viewer is a top-level window that stays open apart from the
    // list that opened it.
    return Create(IDD_BULLETIN_VIEW, CWnd::GetDesktopWindow());
}

void CBulletinView::PlaceLabel(int id, LPCWSTR text, int top, int bottom)
{
    // Each label is skin text between x 19 and 90, in the 宋体 font at size 12, in the label colour.
    m_skin.AddText(id, text, 19, top, 90, bottom, L"宋体", 12, kLabelColour, FW_NORMAL);
}

void CBulletinView::PlaceFrame(int id, int top, int bottom)
{
    RECT client;
    GetClientRect(&client);
    // Every edit frame carrying id gets the new top and bottom, then is resolved again against the
    // current client width and height.
    for (CControlBase* frame : m_skin.EditFrames()) {
        if (frame->m_id != id)
            continue;
        frame->m_given.top = top;
        frame->m_given.bottom = bottom;
        frame->Resolve(client.right, client.bottom);
    }
}

BOOL CBulletinView::OnInitDialog()
{
    CDialog::OnInitDialog();
    InitNoticeWindow(this, &m_skin, L"公告", 350, 320);
    // Switches on the skin's layout message, which OnSkinLayout answers before each paint.
    m_skin.m_layoutNotify = 1;
    m_skin.AddArea(1, 5, -1, 50, 100, 15);
    m_skin.AddArea(1, 50, -1, -1, 15, 15);
    m_subject.SubclassDlgItem(IDC_BULLETIN_SUBJECT, this);
    m_time.SubclassDlgItem(IDC_BULLETIN_TIME, this);
    m_publisher.SubclassDlgItem(IDC_BULLETIN_PUBLISHER, this);
    // These are starting positions only; OnSkinLayout moves all three fields once it knows the
    // subject's length.
    m_skin.AnchorEdit(&m_subject, IDC_BULLETIN_SUBJECT, 81, 70, -22, -45);
    m_skin.AnchorEdit(&m_time, IDC_BULLETIN_TIME, 81, 70, -22, -45);
    m_skin.AnchorEdit(&m_publisher, IDC_BULLETIN_PUBLISHER, 81, 70, -22, -45);
    PlaceLabel(35, L"主    题：", 35, 48);
    PlaceLabel(36, L"发布时间：", 35, 48);
    PlaceLabel(37, L"发 布 人：", 35, 48);
    // Ids 38 to 40 are the frames drawn around the subject, time and publisher edits; PlaceFrame
    // moves them later.
    for (int id = 38; id <= 40; id++)
        m_skin.AddEdit(id, 80, 36, -21, 55, 0, FALSE);
    AddBandLines(&m_skin, -10);

    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);

    ::CreateWindowExW(0, L"STATIC", L"ab", WS_CHILD | WS_VISIBLE, 1, 70, 99, 30, m_hWnd,
                      (HMENU)(INT_PTR)IDC_BULLETIN_BODY, AfxGetInstanceHandle(), NULL);
    // The STATIC window created just above, with the body's id, is the placeholder the HTML view
    // is made from. If that fails, m_view has no window, and ShowBulletin and OnSkinLayout check
    // m_hWnd before using it.
    if (m_view.CreateFromPlaceholder(this, IDC_BULLETIN_BODY)) {
        // The body can only be written once the page has finished loading, so it is handed over
        // through this completion callback.
        m_view.m_pfnComplete = WritePendingHtml;
        m_view.m_pCompleteArg = this;
        m_skin.AnchorHtmlTab(&m_view, IDC_BULLETIN_BODY, 1, 70, -10);
    }
    m_subject.SetReadOnly(TRUE);
    m_time.SetReadOnly(TRUE);
    m_publisher.SetReadOnly(TRUE);
    // The white brush is returned from OnCtlColor for the three edits; the CBrush member keeps it
    // alive as long as the dialog.
    m_white.CreateSolidBrush(RGB(255, 255, 255));
    return TRUE;
}

void CBulletinView::ShowBulletin(const BulletinRecord* record)
{
    if (record == NULL)
        return;
    m_subject.SetWindowText(CString::FromGbk(record->tsubject));
    m_time.SetWindowText(CString::FromGbk(record->tsendtime));
    m_publisher.SetWindowText(CString::FromGbk(record->tfrom));
    free(m_pendingHtml);
    // A copy is needed because callers free the record right after this call. A NULL body leaves
    // nothing pending, so the page stays blank.
    m_pendingHtml = record->tcontent != NULL ? _strdup(record->tcontent) : NULL;
    Invalidate();
    // Loading the blank page leads to WritePendingHtml, which writes m_pendingHtml into it.
    if (m_view.m_hWnd != NULL)
        m_view.NavigateBlankPage();
}

void CBulletinView::WritePendingHtml(void* dialog)
{
    CBulletinView* self = static_cast<CBulletinView*>(dialog);
    if (self->m_pendingHtml != NULL)
        self->m_view.WriteHtml(self->m_pendingHtml);
}

LRESULT CBulletinView::OnSkinLayout(WPARAM, LPARAM)
{
    RECT client;
    GetClientRect(&client);
    // The subject is measured in GBK bytes, the unit BulletinViewLayoutFor's per-line figure
    // counts in.
    char* subject = m_subject.GetWindowText().DupGbk();
    int bytes = subject != NULL ? (int)strlen(subject) : 0;
    free(subject);
    BulletinViewLayout l = BulletinViewLayoutFor(client.right, bytes);
    // Placing labels invalidates them, which paints again: place only on a change.
    if (l.lines == m_placedLines && client.right == m_placedWidth && client.bottom == m_placedHeight)
        return 0;
    // The new layout is recorded before placing, so the repaint that placing causes finds no
    // change and returns early.
    m_placedLines = l.lines;
    m_placedWidth = client.right;
    m_placedHeight = client.bottom;
    PlaceLabel(35, L"主    题：", 35, 48);
    PlaceLabel(36, L"发布时间：", l.timeTop, l.timeTop + 13);
    PlaceLabel(37, L"发 布 人：", l.publisherTop, l.publisherTop + 13);
    m_skin.AnchorEdit(&m_subject, IDC_BULLETIN_SUBJECT, 81, l.subjectTop, -22, l.subjectBottom);
    m_skin.AnchorEdit(&m_time, IDC_BULLETIN_TIME, 81, l.timeTop, -22, l.timeBottom);
    m_skin.AnchorEdit(&m_publisher, IDC_BULLETIN_PUBLISHER, 81, l.publisherTop, -22, l.publisherBottom);
    // Each frame lies 2 pixels outside its edit. The subject edit spans 35 to 12 * lines + 47 and
    // its frame 33 to 12 * lines + 49; the time edit spans shift + 57 to shift + 69 and its frame
    // shift + 55 to shift + 71.
    PlaceFrame(38, 33, 12 * l.lines + 49);
    PlaceFrame(39, l.shift + 55, l.shift + 71);
    PlaceFrame(40, l.shift + 77, l.shift + 93);
    if (m_view.m_hWnd != NULL)
        m_skin.AnchorHtmlTab(&m_view, IDC_BULLETIN_BODY, 1, l.bodyTop, -10);
    return 0;
}

HBRUSH CBulletinView::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    int id = wnd != NULL ? wnd->GetDlgCtrlID() : 0;
    // Only the three read-only fields are painted white; every other control keeps the base
    // class's brush.
    if (id == IDC_BULLETIN_SUBJECT || id == IDC_BULLETIN_TIME || id == IDC_BULLETIN_PUBLISHER) {
        dc->SetBkColor(RGB(255, 255, 255));
        return (HBRUSH)m_white.m_hObject;
    }
    return brush;
}

LRESULT CBulletinView::OnSkinClose(WPARAM, LPARAM)
{
    // Both the skin's close element and Cancel end here; PostNcDestroy deletes the object once the
    // window is gone.
    Close();
    return 0;
}

void CBulletinView::Close()
{
    CloseNoticeDialog(this, &m_skin, NULL);
}

INT_PTR CBulletinView::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    // Hit tests go through the skin's elements, so the caption buttons get tool tips.
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CBulletinView::OnTipText(NMHDR* header, LRESULT* result)
{
    // Tip text is looked up in m_tips, which AddCaptionButtonTips filled during OnInitDialog.
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}
