// CNoticeListDialog: what the bulletin list and the notices list share: a
// skinned 597 x 399 window on the desktop with a check-box list in a skinned
// scroll frame, the element tool tips, and closing for good (32908: the
// application's slot cleared, the window destroyed, the object deleted).
// At most one of each kind lives in the application object. UI thread only.
#ifndef VANTRI_SHELL_NOTICE_LIST_DIALOG_H
#define VANTRI_SHELL_NOTICE_LIST_DIALOG_H

#include "classlib/classlib.h"
#include "engine/message_db.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_list_ctrl.h"

// One list column: its heading, its alignment (LVCFMT_*) and its width.
struct NoticeListColumn {
    LPCWSTR heading;
    int format;
    int width;
};

// How a list window looks: what the bulletin list and the notices list build
// alike, with their own values.
struct NoticeListLook {
    LPCWSTR title;                 // window text and skin caption
    int minWidth, minHeight;       // smallest track size
    int upperAreaTop, upperAreaBottom, upperAreaFrom, upperAreaTo; // the band above the list
    int lowerAreaTop;              // the band below it starts here (to the bottom)
    int listId, listTop;           // the template's list and the top of its frame
    DWORD listStyles;              // extended styles beside the shared ones
    LPCWSTR checkBox;              // caption of a check box at (checkBoxX, checkBoxY); NULL: none
    int checkBoxX, checkBoxY;
    int deleteId, deleteX, deleteY; // the delete button
    LPCWSTR deleteTipId;           // its tip's element id as text
    int closeX, closeY;            // the cancel button
    const NoticeListColumn* columns;
    int columnCount;
};

class CNoticeListDialog : public CDialog {
public:
    // owner: the window that opened the list (kept, not used for parenting).
    CNoticeListDialog(UINT templateId, CWnd* owner);

    // Creates the modeless list on the desktop; reference (may be NULL) is
    // the slot that holds the one list and is cleared when it closes. FALSE
    // when the window could not be made (the object is the caller's then).
    BOOL CreateOnDesktop(CDialog** reference);
    // Refills the list from the account's message database.
    virtual void ReloadRows() = 0;

    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void OnOK() override {}
    void OnCancel() override { OnCloseDialog(0, 0); }

    CSkinDlg m_skin;
    CSkinListCtrl m_list;
    CFont m_listFont;
    CMapStringToString m_tips;
    int m_rowCount = 0;
    CWnd* m_owner;
    CDialog** m_reference = NULL;

protected:
    // Builds the window as look says: the notice window (InitNoticeWindow),
    // the two areas, the list in its frame (SetUpList) with the line over it,
    // the check box, the delete and cancel buttons, the bottom band's lines,
    // the tips (the delete button's and the caption buttons') and the
    // columns. For OnInitDialog.
    void LayOut(const NoticeListLook& look);
    // Deletes from the account's message database every row whose check box
    // is ticked, by remove(database, the row's text), then refills the list.
    void DeleteCheckedRows(void (*remove)(MessageLogDb* database, const char* rowText));
    // Binds the template's list listId in a skinned scroll frame anchored at
    // (1, frameTop, -1, -39): white background, black text, the Arial 17
    // font, check boxes, grid lines, full-row selection, draggable headers
    // and extraStyles.
    void SetUpList(int listId, int frameTop, DWORD extraStyles);
    // Empties the list and fills it again with the rows that load passes to
    // row from the account's message database (none without one); the list
    // is drawn once, at the end.
    void RefillRows(void (*load)(MessageLogDb* database, void* userData, MessageDbRowCallback row),
                    MessageDbRowCallback row);
    // Element 32908 (also the skin's close button): closes for good.
    LRESULT OnCloseDialog(WPARAM, LPARAM);
    BOOL OnTipText(NMHDR* header, LRESULT* result);
    void OnPaint() {}
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    UINT m_templateId;
};

// A list button's action: creates the one list of type T in *slot when it
// holds none, shows it and refills it. Nothing for a NULL slot.
template <class T> void OpenNoticeListDialog(CDialog** slot, CWnd* owner)
{
    if (slot == NULL)
        return;
    T* list = static_cast<T*>(*slot);
    if (list == NULL) {
        list = new T(owner);
        if (!list->CreateOnDesktop(slot)) {
            delete list;
            return;
        }
        *slot = list;
    }
    list->ShowWindow(SW_SHOW);
    list->ReloadRows();
}

#endif
