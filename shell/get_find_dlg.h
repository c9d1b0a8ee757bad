// CGetFind: the add-friend result dialog ("用户列表"): the users of one
// department, each with a check box, name and jid; "添 加" adds the ticked
// ones to the user's roster on the server. At most one is open
// (CGetFind::Current); a new department choice reuses it. The users arrive
// on the engine's receive thread (UserListCallback), which only posts them to
// the dialog: a dialog closed meanwhile is never touched, its list freed.
// Modeless on the desktop, deletes itself when closed. UI thread only except
// UserListCallback.
#ifndef VANTRI_SHELL_GET_FIND_DLG_H
#define VANTRI_SHELL_GET_FIND_DLG_H

#include "res/resource.h"
#include "shell/contact_dialog_base.h"
#include "shell/shell_messages.h"
#include "uikit/skin_list_ctrl.h"

#define GET_FIND_ID_ADD 29015

class CGetFind : public CContactDialog {
public:
    enum { IDD = IDD_GET_FIND };
    explicit CGetFind(CWnd* owner);
    ~CGetFind() override;

    // The open result dialog, or NULL.
    static CGetFind* Current();
    // XMPP_EV_GROUP_USERS callback (receive thread, event table mutex held):
    // hands users (a RosterContact list, owned by the callee) to dialog when
    // it is still the open result dialog, else frees it. Returns 0.
    static int UserListCallback(void* dialog, void* users);

    // Drops every row and shows "用户列表(正在查询...)".
    void BeginQuery();
    // The jids of the ticked rows in row order joined with ";"; NULL when
    // none is ticked. The caller frees the text.
    char* CheckedJids() const;

    BOOL OnInitDialog() override;

    CSkinListCtrl m_list;
    CFont m_listFont;
    CString m_title;

protected:
    // The users of the answer become rows; the title goes back to "用户列表".
    LRESULT OnUsers(WPARAM wParam, LPARAM lParam);
    // 29015: sends the ticked jids to the server roster and closes.
    LRESULT OnAddChecked(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void SetTitleText(LPCWSTR text);
    void DeleteRows();
};

#endif
