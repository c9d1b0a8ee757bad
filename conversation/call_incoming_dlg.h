/*
 * call_incoming_dlg.h - CCallIncomingDlg: the small skinned question whether
 * to accept a video or whiteboard session a peer offers. The session
 * control runs it modally; it shows the peer text of the invitation record
 * (RtcInvitationFields) as its caption, and the picture and text of the
 * invitation's kind. Accept ("接 收", 32918) ends it with 1; refuse
 * ("拒 绝"), the close button (both 32911) and Escape end it with IDCANCEL;
 * both clear the peer text. Timer 2 shows a peer text that arrives after
 * the dialog opened, timer 3 follows a change of the whiteboard flag (both
 * every 20 ms). UI thread only.
 */
#ifndef VANTRI_CONVERSATION_CALL_INCOMING_DLG_H
#define VANTRI_CONVERSATION_CALL_INCOMING_DLG_H

#include "classlib/classlib.h"
#include "shell/main_rtc.h"
#include "res/resource.h"
#include "uikit/skin_dlg.h"

#define CALL_INCOMING_WIDTH 225
#define CALL_INCOMING_HEIGHT 130
#define IDC_CALL_ACCEPT 32918
#define IDC_CALL_REFUSE 32911
#define CALL_PICTURE_ID 11
#define CALL_TEXT_ID 101
#define CALL_TIMER_PEER 2
#define CALL_TIMER_KIND 3
// What the dialog ends with when accepted.
// The value the two text buttons carry: their caption colour.
#define CALL_TEXT_BUTTON_COLOUR RGB(28, 82, 168)
#define CALL_ACCEPTED RTC_CALL_ACCEPTED

class CCallIncomingDlg : public CDialog {
public:
    enum { IDD = IDD_CALL_INCOMING };
    explicit CCallIncomingDlg(CWnd* parent = NULL);

    BOOL OnInitDialog() override;
    // Escape refuses; Enter does nothing.
    void OnCancel() override;
    void OnOK() override {}

    CSkinDlg m_skin;
    BYTE m_whiteboard = 0;   // the kind the dialog shows

protected:
    LRESULT OnAccept(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefuse(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    // Picture and text of the kind; repaints when the window is shown.
    void ShowKind(BYTE whiteboard);
    void Finish(int result);
};

#endif
