// CDeleteMyFriendDlg and the contact menu's delete command.
#include "shell/delete_friend_dlg.h"

#include "engine/roster_store.h"
#include "engine/stanza_builders.h"
#include "shell/contact_dialogs.h"

// The skin's buttons send their element ids as messages; the close picture reuses the cancel id.
BEGIN_MESSAGE_MAP(CDeleteMyFriendDlg, CDialog)
    ON_MESSAGE(DELETE_FRIEND_ID_OK, OnOkElement)
    ON_MESSAGE(DELETE_FRIEND_ID_CANCEL, OnCloseElement)
END_MESSAGE_MAP()

BOOL CDeleteMyFriendDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The size is fixed at 225 by 130 pixels, and position and z-order are kept.
    SetWindowPos((HWND)NULL, 0, 0, 225, 130, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowText(L"删除好友");
    m_skin.m_noCaptionButtons = 1;
    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.AddArea(1, 5, -1, 50, 100, 15);
    m_skin.AddArea(1, 50, -1, -1, 15, 15);
    m_skin.AddImage(DELETE_FRIEND_ID_PICTURE, L"MainSkin\\Warning.png", 30, 50, 0, 0);
    m_skin.AddText(DELETE_FRIEND_ID_TEXT, L"您确定要删除此好友吗？", 71, 60, -11, 75, L"宋体", 12, RGB(7, 73, 119),
                   FW_NORMAL);
    m_skin.AddTextButton(DELETE_FRIEND_ID_OK, -96, -25, 39, L"确 定", 4, 4, DELETE_FRIEND_TEXT_COLOUR);
    m_skin.AddTextButton(DELETE_FRIEND_ID_CANCEL, -47, -25, 39, L"取 消", 4, 4, DELETE_FRIEND_TEXT_COLOUR);
    m_skin.AddImageButton(DELETE_FRIEND_ID_CANCEL, -27, 4, 22, 20, L"MainSkin\\CloseNormal.png",
                          L"MainSkin\\CloseHover.png", L"MainSkin\\CloseDown.png", L"", L"", 0, 0);
    m_skin.SetTitle(L"删除好友");
    CenterWindow();
    return TRUE;
}

LRESULT CDeleteMyFriendDlg::OnOkElement(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}

LRESULT CDeleteMyFriendDlg::OnCloseElement(WPARAM, LPARAM)
{
    // WM_CLOSE lets the dialog's normal close path end it, not EndDialog.
    SendMessage(WM_CLOSE);
    return 0;
}

BOOL DeleteFriendWithConfirmation(const char* jid)
{
    // A NULL or empty jid is refused before any dialog is shown.
    if (jid == NULL || jid[0] == '\0')
        return FALSE;
    CDeleteMyFriendDlg confirm;
    if (confirm.DoModal() != IDOK)
        return FALSE;
    // The local roster entry is removed first, then XMPPDelUserRoster is called. Neither result is
    // checked, so TRUE only means the user confirmed.
    RosterRemoveFriend(jid);
    XMPPDelUserRoster(jid);
    return TRUE;
}
