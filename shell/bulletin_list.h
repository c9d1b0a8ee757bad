// CBulletinList: the bulletin list "公告列表", the stored bulletins newest
// first (subject and publish time), with a check box a row. "删 除" deletes
// the ticked bulletins from the message database and refills the list; a
// double click opens the bulletin in a CBulletinView. At most one exists,
// held in the application object; it deletes itself when closed. UI thread.
#ifndef VANTRI_SHELL_BULLETIN_LIST_H
#define VANTRI_SHELL_BULLETIN_LIST_H

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_list_ctrl.h"

// The delete element.
#define IDC_BULLETIN_DELETE 29006

class CBulletinList : public CDialog {
public:
    enum { IDD = IDD_BULLETIN_LIST };
    // owner: the window that opened the list (kept, not used for parenting).
    explicit CBulletinList(CWnd* owner);

    // Creates the modeless list on the desktop; reference (may be NULL) is the
    // slot that holds the one list and is cleared when it closes. FALSE when
    // the window could not be made (the object is then the caller's to delete).
    BOOL CreateOnDesktop(CDialog** reference);
    // Refills the list with the newest 50 bulletins of the account's database
    // (empty without one).
    void ReloadRows();
    // BulletinLoadRecent's row callback (dialog = this list): rows of 9
    // columns or fewer or without an sno are ignored. Returns 0.
    static int BulletinRowCallback(void* dialog, int columns, char** values, char** names);
    // Appends one row (GBK texts); nothing when subject is NULL. A missing
    // time shows empty. The row keeps a copy of sno.
    void AddBulletinRow(const char* sno, const char* subject, const char* sendTime);

    BOOL OnInitDialog() override;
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
    // Element 29006: deletes the ticked rows' bulletins, then refills.
    LRESULT OnDeleteChecked(WPARAM, LPARAM);
    // Element 32908 (also the skin's close button): closes for good.
    LRESULT OnCloseDialog(WPARAM, LPARAM);
    // Double click: a viewer for the first selected row's bulletin.
    void OnOpenRow(NMHDR* header, LRESULT* result);
    BOOL OnTipText(NMHDR* header, LRESULT* result);
    void OnPaint() {}
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

// The bulletin pane's list button: creates the one list on the desktop when
// the application object holds none, shows it and refills it.
void OpenBulletinList(CWnd* owner);

#endif
