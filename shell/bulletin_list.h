// CBulletinList: the bulletin list "公告列表", the stored bulletins newest
// first (subject and publish time), with a check box a row. "删 除" deletes
// the ticked bulletins from the message database and refills the list; a
// double click opens the bulletin in a CBulletinView. At most one exists,
// held in the application object; it deletes itself when closed. UI thread.
#ifndef VANTRI_SHELL_BULLETIN_LIST_H
#define VANTRI_SHELL_BULLETIN_LIST_H

#include "res/resource.h"
#include "shell/notice_list_dialog.h"

// The delete element.
#define IDC_BULLETIN_DELETE 29006

class CBulletinList : public CNoticeListDialog {
public:
    enum { IDD = IDD_BULLETIN_LIST };
    explicit CBulletinList(CWnd* owner) : CNoticeListDialog(IDD_BULLETIN_LIST, owner) {}

    // The newest 50 bulletins of the account's database (empty without one).
    void ReloadRows() override;
    // BulletinLoadRecent's row callback (dialog = this list): rows of 9
    // columns or fewer or without an sno are ignored. Returns 0.
    static int BulletinRowCallback(void* dialog, int columns, char** values, char** names);
    // Appends one row (GBK texts); nothing when subject is NULL. A missing
    // time shows empty. The row keeps a copy of sno.
    void AddBulletinRow(const char* sno, const char* subject, const char* sendTime);

    BOOL OnInitDialog() override;

protected:
    // Element 29006: deletes the ticked rows' bulletins, then refills.
    LRESULT OnDeleteChecked(WPARAM, LPARAM);
    // Double click: a viewer for the first selected row's bulletin.
    void OnOpenRow(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// The bulletin pane's list button: the one list of the application object,
// created when missing, shown and refilled.
void OpenBulletinList(CWnd* owner);

#endif
