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

#include "res/resource.h"
#include "shell/notice_list_dialog.h"

// The elements and log codes of the list.
#define IDC_NOTICES_SELECT_ALL 32939
#define IDC_NOTICES_DELETE 19900

class CGDispalyMessage : public CNoticeListDialog {
public:
    enum { IDD = IDD_NOTICES };
    explicit CGDispalyMessage(CWnd* owner) : CNoticeListDialog(IDD_NOTICES, owner) {}

    // The newest 50 headlines of the account's database (empty without one).
    void ReloadRows() override;
    // HeadlineLoadRecent's row callback (dialog = this list): rows of 9
    // columns or fewer are ignored, as are rows without an sno. Returns 0.
    static int HeadlineRowCallback(void* dialog, int columns, char** values, char** names);
    // Appends one row (GBK texts); nothing when content is NULL.
    void AddHeadlineRow(const char* sno, const char* subtype, const char* mbtype, const char* msgid,
                        const char* param1, long long time, const char* content);

    BOOL OnInitDialog() override;

    BOOL m_selectAll = FALSE;

protected:
    LRESULT OnSelectAll(WPARAM, LPARAM);
    LRESULT OnDeleteChecked(WPARAM, LPARAM);
    void OnOpenRow(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void OpenMail(char** fields);
    void OpenHtmlHeadline(const char* sno);
    void OpenHeadline(const char* address);
};

// The main window's notices button: the one list of the application object,
// created when missing, shown and refilled.
void OpenNoticesList(CWnd* owner);

#endif
