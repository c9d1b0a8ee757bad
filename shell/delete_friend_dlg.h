// CDeleteMyFriendDlg: the confirmation "您确定要删除此好友吗？" before a friend
// is deleted ("删除好友"). Modal, without owner: "确 定" ends it with IDOK,
// "取 消", its close picture and the window's close end it with IDCANCEL.
// UI thread only.
#ifndef VANTRI_SHELL_DELETE_FRIEND_DLG_H
#define VANTRI_SHELL_DELETE_FRIEND_DLG_H

#include "classlib/classlib.h"
#include "res/resource.h"
#include "uikit/skin_dlg.h"

#define DELETE_FRIEND_ID_OK 32918
#define DELETE_FRIEND_ID_CANCEL 32911
#define DELETE_FRIEND_ID_TEXT 101
#define DELETE_FRIEND_ID_PICTURE 11
// The value the two text buttons carry: their caption colour.
#define DELETE_FRIEND_TEXT_COLOUR RGB(28, 81, 168)

class CDeleteMyFriendDlg : public CDialog {
public:
    enum { IDD = IDD_DELETE_FRIEND };
    CDeleteMyFriendDlg() : CDialog(IDD_DELETE_FRIEND) {}

    BOOL OnInitDialog() override;

    CSkinDlg m_skin;

protected:
    LRESULT OnOkElement(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseElement(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

#endif
