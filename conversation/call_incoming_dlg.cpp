/*
 * call_incoming_dlg.cpp - CCallIncomingDlg, the video or whiteboard invitation.
 */
#include "conversation/call_incoming_dlg.h"

#include "shell/rtc_invitation.h"
#include "uikit/skin_app_state.h"

BEGIN_MESSAGE_MAP(CCallIncomingDlg, CDialog)
    ON_MESSAGE(IDC_CALL_ACCEPT, OnAccept)
    ON_MESSAGE(IDC_CALL_REFUSE, OnRefuse)
    ON_WM_TIMER()
END_MESSAGE_MAP()

static const COLORREF CALL_TEXT_COLOUR = RGB(7, 73, 119);

CCallIncomingDlg::CCallIncomingDlg(CWnd* parent) : CDialog(IDD_CALL_INCOMING, parent) {}

BOOL CCallIncomingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only the size changes; SWP_NOMOVE keeps the position the template gave the window.
    SetWindowPos((HWND)NULL, 0, 0, CALL_INCOMING_WIDTH, CALL_INCOMING_HEIGHT,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RtcInvitation& invitation = RtcInvitationFields();
    SetWindowText(invitation.peerLabel);

    m_skin.m_noCaptionButtons = 1;
    m_skin.Attach(this, FALSE, FALSE, FALSE);
    m_skin.SetTitle(invitation.peerLabel);
    m_skin.AddArea(1, 28, -1, -32, 100, 60);
    m_skin.AddArea(1, -32, -1, -1, 30, 30);
    // The flag is stored as 0 or 1 so that the kind timer compares values of the same form.
    m_whiteboard = invitation.whiteboard ? 1 : 0;
    ShowKind(m_whiteboard);
    m_skin.AddTextButton(IDC_CALL_ACCEPT, -96, -25, 39, L"接 收", 5, 4, CALL_TEXT_BUTTON_COLOUR);
    m_skin.AddTextButton(IDC_CALL_REFUSE, -47, -25, 39, L"拒 绝", 5, 4, CALL_TEXT_BUTTON_COLOUR);
    // The close image button carries the refuse id, so clicking it refuses the invitation.
    m_skin.AddImageButton(IDC_CALL_REFUSE, -27, 4, 22, 20, L"MainSkin\\CloseNormal.png", L"MainSkin\\CloseHover.png",
                          L"MainSkin\\CloseDown.png", NULL, NULL, 0, 0);
    // Both timers poll the shared invitation record, because its fields can change after the
    // dialog opens.
    SetTimer(CALL_TIMER_PEER, 20);
    SetTimer(CALL_TIMER_KIND, 20);
    return TRUE;
}

void CCallIncomingDlg::ShowKind(BYTE whiteboard)
{
    // At most one picture with CALL_PICTURE_ID is removed before the new kind's picture is added.
    // The loop stops at the first match because erasing shifts the later entries.
    for (size_t i = 0; i < m_skin.m_pictures.size(); i++) {
        if (m_skin.m_pictures[i]->id == CALL_PICTURE_ID) {
            delete m_skin.m_pictures[i];
            m_skin.m_pictures.erase(m_skin.m_pictures.begin() + i);
            break;
        }
    }
    if (whiteboard) {
        m_skin.AddImage(CALL_PICTURE_ID, L"ChatDlgSkin\\BigWhiteboard.png", 35, 41, 0, 0);
        m_skin.AddText(CALL_TEXT_ID, L"向你发起白板邀请", 81, 55, -11, 70, L"宋体", 12, CALL_TEXT_COLOUR, FW_NORMAL);
    } else {
        m_skin.AddImage(CALL_PICTURE_ID, L"ChatDlgSkin\\BigVideo.png", 15, 41, 0, 0);
        m_skin.AddText(CALL_TEXT_ID, L"向你发起视频会话邀请", 61, 55, -11, 70, L"宋体", 12, CALL_TEXT_COLOUR,
                       FW_NORMAL);
    }
    Invalidate(FALSE);
}

void CCallIncomingDlg::OnTimer(UINT_PTR id)
{
    RtcInvitation& invitation = RtcInvitationFields();
    if (id == CALL_TIMER_PEER) {
        // The peer timer stops at the first non-empty text. The kind timer keeps running until
        // Finish.
        if (!invitation.peerLabel.IsEmpty()) {
            SetWindowText(invitation.peerLabel);
            m_skin.SetTitle(invitation.peerLabel);
            Invalidate(FALSE);
            KillTimer(CALL_TIMER_PEER);
        }
    } else if (id == CALL_TIMER_KIND) {
        // The record's flag is normalised in the same way as at open, so only a real change of
        // kind triggers a redraw.
        BYTE wanted = invitation.whiteboard ? 1 : 0;
        if (wanted != m_whiteboard) {
            m_whiteboard = wanted;
            ShowKind(m_whiteboard);
        }
    }
}

LRESULT CCallIncomingDlg::OnAccept(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    Finish(CALL_ACCEPTED);
    return 0;
}

LRESULT CCallIncomingDlg::OnRefuse(WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    Finish(IDCANCEL);
    return 0;
}

void CCallIncomingDlg::OnCancel()
{
    Finish(IDCANCEL);
}

void CCallIncomingDlg::Finish(int result)
{
    // Clearing the peer text means a later dialog's peer timer waits for that invitation's own
    // text instead of showing this one.
    RtcInvitationFields().peerLabel.Empty();
    // The timers are killed before EndDialog so that no tick reaches a dialog that is closing.
    KillTimer(CALL_TIMER_PEER);
    KillTimer(CALL_TIMER_KIND);
    m_skin.m_closing = 1;
    ReturnAppMainWindow(m_hWnd);
    EndDialog(result);
}
