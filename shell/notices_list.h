// CGDispalyMessage: the notices list "提示消息", the server notices the main
// window stored in the message database's headline table (new mail, mail
// awaiting approval, HTML and plain headlines), newest first. Ticked rows
// are deleted with "删 除" ("全 选" ticks or clears every row); a double
// click opens a row: a mail notice as its webmail page in the browser, an
// HTML headline in a browser window, a plain headline's link in the
// browser. At most one exists, held in the application object; it deletes
// itself when closed. UI thread only.
#ifndef VANTRI_SHELL_NOTICES_LIST_H
#define VANTRI_SHELL_NOTICES_LIST_H

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/skin_dlg.h"
#include "uikit/skin_list_ctrl.h"

// The elements and log codes of the list.
#define IDC_NOTICES_SELECT_ALL 32939
#define IDC_NOTICES_DELETE 19900
#define NOTICES_LOG_MAIL 9809
#define NOTICES_LOG_HEADLINE 9810

class CGDispalyMessage : public CDialog {
public:
    enum { IDD = IDD_NOTICES };
    // owner: the main window (kept only).
    explicit CGDispalyMessage(CWnd* owner);

    // Creates the modeless list on the desktop; reference (may be NULL) is
    // the slot that holds the one list and is cleared when it closes. FALSE
    // when the window could not be made (the object is the caller's then).
    BOOL CreateOnDesktop(CDialog** reference);
    // Refills the list with the newest 50 headlines (empty without a database).
    void ReloadRows();
    // HeadlineLoadRecent's row callback (dialog = this list): rows of 9
    // columns or fewer are ignored, as are rows without an sno. Returns 0.
    static int HeadlineRowCallback(void* dialog, int columns, char** values, char** names);
    // Appends one row (GBK texts); nothing when content is NULL.
    void AddHeadlineRow(const char* sno, const char* subtype, const char* mbtype, const char* msgid,
                        const char* param1, long long time, const char* content);

    BOOL OnInitDialog() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    void OnOK() override {}
    void OnCancel() override { OnCloseDialog(0, 0); }

    CSkinDlg m_skin;
    CSkinListCtrl m_list;
    CFont m_listFont;
    CMapStringToString m_tips;
    BOOL m_selectAll = FALSE;
    int m_rowCount = 0;
    CWnd* m_owner;
    CDialog** m_reference = NULL;

protected:
    LRESULT OnSelectAll(WPARAM, LPARAM);
    LRESULT OnDeleteChecked(WPARAM, LPARAM);
    LRESULT OnCloseDialog(WPARAM, LPARAM);
    void OnOpenRow(NMHDR* header, LRESULT* result);
    BOOL OnTipText(NMHDR* header, LRESULT* result);
    void OnPaint() {}
    void OnDestroy();
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    void OpenMail(char** fields);
    void OpenHtmlHeadline(const char* sno);
    void OpenHeadline(const char* address);
};

// The main window's notices button: creates the one list on the desktop when
// the application object holds none, shows it and refills it.
void OpenNoticesList(CWnd* owner);

#endif
