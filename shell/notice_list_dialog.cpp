// CNoticeListDialog: the shared part of the bulletin and notices lists.
#include "shell/notice_list_dialog.h"

#include "classlib/text_font.h"
#include "shell/notice_dialog_util.h"
#include "uikit/skin_scroll_wnd.h"
#include "uikit/skin_tool_tips.h"
#include "uikit/tool_tip_text.h"

// The skin reports its elements to the dialog as messages, so SKIN_ID_CLOSE is routed like a
// command here and reaches the same close path that OnCancel calls directly.
BEGIN_MESSAGE_MAP(CNoticeListDialog, CDialog)
    ON_MESSAGE(SKIN_ID_CLOSE, OnCloseDialog)
    ON_TOOLTIP_NEEDTEXT(OnTipText)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CNoticeListDialog::CNoticeListDialog(UINT templateId, CWnd* owner)
    : CDialog(templateId), m_owner(owner), m_templateId(templateId)
{
}

BOOL CNoticeListDialog::CreateOnDesktop(CDialog** reference)
{
    // OnCloseDialog passes this slot on to CloseNoticeDialog. The desktop is the parent, so
    // m_owner never becomes the window's parent.
    m_reference = reference;
    return Create(m_templateId, CWnd::GetDesktopWindow());
}

void CNoticeListDialog::SetUpList(int listId, int frameTop, DWORD extraStyles)
{
    m_listFont.CreateFont(17, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ChineseTextCharset(DEFAULT_CHARSET), OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"Arial");
    // Subclassing must come before the skinned frame is attached, because AttachSkinScrollBars
    // works on the list window itself.
    m_list.SubclassDlgItem(listId, this);
    CSkinScrollWnd* frame = new CSkinScrollWnd;
    if (AttachSkinScrollBars(&m_list, frame)) {
        // The anchors keep the frame one pixel in from the left and right edges, at frameTop from
        // the top and 39 pixels above the bottom, where the button band begins.
        m_skin.AnchorScrollWnd(frame, 1, 1, frameTop, -1, -39);
        RECT client;
        GetClientRect(&client);
        // This first placement repeats the anchors by hand. For a client area of 597 x 399 and
        // frameTop 70, the frame is 595 x 290 at (1, 70).
        frame->MoveWindow(1, frameTop, client.right - 2, client.bottom - 39 - frameTop);
        // The frame copies the list's visibility, which is off while the
        // dialog itself is not shown yet.
        frame->ShowWindow(SW_SHOWNA);
    }
    // The background and the text background are both set, so unselected rows show no second
    // colour behind their text.
    m_list.SetBkColor(RGB(255, 255, 255));
    m_list.SetTextBkColor(RGB(255, 255, 255));
    m_list.SetTextColor(RGB(0, 0, 0));
    // extraStyles is OR'ed onto the shared set; the notices list passes LVS_EX_TRACKSELECT here.
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP |
                            extraStyles);
    m_list.SetFont(&m_listFont);
}

void CNoticeListDialog::LayOut(const NoticeListLook& look)
{
    // This must come first: SetUpList sizes the frame from GetClientRect, which only has the
    // notice size after InitNoticeWindow.
    InitNoticeWindow(this, &m_skin, look.title, look.minWidth, look.minHeight);
    m_skin.AddArea(1, look.upperAreaTop, -1, look.upperAreaBottom, look.upperAreaFrom, look.upperAreaTo);
    m_skin.AddArea(1, look.lowerAreaTop, -1, -1, 15, 15);
    SetUpList(look.listId, look.listTop, look.listStyles);
    // The line sits on the row just above the list's frame (listTop - 1 to listTop).
    m_skin.AddLine(1, 1, look.listTop - 1, -1, look.listTop, 39, TRUE, TRUE, FALSE);
    if (look.checkBox != NULL)
        m_skin.AddCheckBox(look.checkBox, look.checkBoxX, look.checkBoxY);
    AddNoticeButton(&m_skin, look.deleteId, look.deleteX, look.deleteY, L"删 除");
    AddNoticeButton(&m_skin, SKIN_ID_CLOSE, look.closeX, look.closeY, L"取 消");
    AddBandLines(&m_skin, -39);

    // m_tips maps an element id, written as text, to its tip. The id has to match the delete
    // button's id as text, as "19900" does for IDC_NOTICES_DELETE.
    m_tips.SetAt(look.deleteTipId, L"删除");
    AddCaptionButtonTips(m_tips);
    EnableToolTips(TRUE);
    // look.columns must hold at least columnCount entries; column i takes entry i.
    for (int i = 0; i < look.columnCount; i++)
        m_list.InsertColumn(i, look.columns[i].heading, look.columns[i].format, look.columns[i].width);
}

void CNoticeListDialog::DeleteCheckedRows(void (*remove)(MessageLogDb* database, const char* rowText))
{
    // Without a database, nothing is removed, but the list is still refilled (to empty).
    MessageLogDb* database = NoticeDatabase();
    int count = m_list.GetItemCount();
    // No row is removed inside the loop, so the indices and row texts stay valid until ReloadRows
    // rebuilds the list.
    for (int row = 0; row < count; row++) {
        const char* text = RowText(&m_list, row);
        if (IsRowChecked(&m_list, row) && text != NULL && database != NULL)
            remove(database, text);
    }
    ReloadRows();
}

void CNoticeListDialog::RefillRows(void (*load)(MessageLogDb* database, void* userData, MessageDbRowCallback row),
                                   MessageDbRowCallback row)
{
    // The row callback inserts at m_rowCount, so it is reset before the refill starts again at row
    // 0.
    m_rowCount = 0;
    // The old rows' heap texts are freed together with the rows; a plain DeleteAllItems would
    // leave them allocated.
    DeleteRowsAndData(&m_list);
    m_list.SetRedraw(FALSE);
    MessageLogDb* database = NoticeDatabase();
    // this travels as userData, so the static row callback can reach the dialog.
    if (database != NULL)
        load(database, this, row);
    m_list.SetRedraw(TRUE);
    m_list.Invalidate();
}

LRESULT CNoticeListDialog::OnCloseDialog(WPARAM, LPARAM)
{
    // The window is destroyed and the object deletes itself in PostNcDestroy, so no member may be
    // used after this call.
    CloseNoticeDialog(this, &m_skin, m_reference);
    return 0;
}

INT_PTR CNoticeListDialog::OnToolHitTest(CPoint point, TOOLINFOW* info) const
{
    return SkinToolHitTest(m_skin, m_hWnd, point, info);
}

BOOL CNoticeListDialog::OnTipText(NMHDR* header, LRESULT* result)
{
    return SkinToolTipText(m_skin, m_hWnd, m_tips, header, result);
}

void CNoticeListDialog::OnDestroy()
{
    // The rows' texts are freed here, while the list still exists to hand out its item data.
    DeleteRowsAndData(&m_list);
    CDialog::OnDestroy();
}
