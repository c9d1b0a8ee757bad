// The invitation and video windows on their own, made modeless so that the
// test can look at them: caption, size, picture and text by kind, a peer
// text or kind that changes after the window opened, the buttons, and the
// video window's layout, meters, mute buttons and waiting title.
#include <gtest/gtest.h>

#include "conversation/call_incoming_dlg.h"
#include "shell/rtc_invitation.h"
#include "conversation/video_dlg.h"
#include "engine/tests/stanza_test_support.h"
#include "shell/tests/rtc/rtc_test_support.h"
#include "uikit/skin_normal_button.h"
#include "uikit/tests/controls/controls_test_util.h"

namespace {

class RtcDialogs : public ::testing::Test {
protected:
    void SetUp() override { StanzaTestContext(); }
};

// Returns the first label with the id, or NULL when none has it.
const SkinTextLabel* Label(const CSkinDlg& skin, int id)
{
    for (const SkinTextLabel* label : skin.m_labels)
        if (label->id == id) return label;
    return NULL;
}

// Unlike Label, this fails the test if two pictures share an id, so a stale picture left beside a
// new one is caught.
const SkinPicture* Picture(const CSkinDlg& skin, int id)
{
    const SkinPicture* found = NULL;
    for (const SkinPicture* picture : skin.m_pictures)
        if (picture->id == id) {
            EXPECT_EQ(nullptr, found) << "two pictures " << id;
            found = picture;
        }
    return found;
}

} // namespace

TEST_F(RtcDialogs, InvitationShowsThePeerWithThePictureAndTextOfItsKind)
{
    struct Case {
        bool whiteboard;
        const wchar_t* text;
        int pictureX, textLeft;
    } cases[] = {{false, L"向你发起视频会话邀请", 15, 61}, {true, L"向你发起白板邀请", 35, 81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whiteboard ? "whiteboard" : "video");
        FillInvitation(c.whiteboard);
        CCallIncomingDlg dialog;
        ASSERT_TRUE(dialog.Create(IDD_CALL_INCOMING, CWnd::GetDesktopWindow()));
        dialog.ShowWindow(SW_SHOWNOACTIVATE);
        RECT r;
        dialog.GetWindowRect(&r);
        EXPECT_EQ(225, r.right - r.left);
        EXPECT_EQ(130, r.bottom - r.top);
        EXPECT_EQ(CString(RTC_TEST_PEER_LABEL), dialog.GetWindowText());
        EXPECT_EQ(CString(RTC_TEST_PEER_LABEL), dialog.m_skin.m_title);
        const SkinTextLabel* label = Label(dialog.m_skin, CALL_TEXT_ID);
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(CString(c.text), label->text);
        EXPECT_EQ(c.textLeft, label->left);
        EXPECT_EQ(55, label->top);
        EXPECT_EQ(RGB(7, 73, 119), label->colour);
        const SkinPicture* picture = Picture(dialog.m_skin, CALL_PICTURE_ID);
        ASSERT_NE(nullptr, picture);
        EXPECT_EQ(c.pictureX, picture->x);
        EXPECT_EQ(41, picture->y);
        EXPECT_FALSE(picture->image.IsNull());
        // Accept and refuse text buttons, the close button refuses too.
        CControlBase* accept = dialog.m_skin.FindButton(IDC_CALL_ACCEPT);
        ASSERT_NE(nullptr, accept);
        EXPECT_EQ(CString(L"接 收"), accept->m_caption);
        // The button's left edge sits 96 px in from the right edge and its top 25 px up from the
        // bottom: 225 - 96 = 129 and 130 - 25 = 105.
        EXPECT_EQ(225 - 96, accept->m_rect.left);
        EXPECT_EQ(130 - 25, accept->m_rect.top);
        EXPECT_EQ(39, accept->m_rect.Width());
        // The text button carries its caption colour in m_value.
        EXPECT_EQ((int)RGB(28, 82, 168), accept->m_value) << "the caption colour it carries";
        EXPECT_EQ((int)RGB(28, 82, 168), dialog.m_skin.FindButton(IDC_CALL_REFUSE)->m_value);
        int refusals = 0;
        for (CControlBase* element : dialog.m_skin.ClickableElements())
            if (element->m_id == IDC_CALL_REFUSE) refusals++;
        // Two clickable elements carry the refuse id: the refuse button and the close button.
        EXPECT_EQ(2, refusals);
        dialog.DestroyWindow();
    }
}

TEST_F(RtcDialogs, InvitationTakesAPeerTextAndAKindThatArriveLater)
{
    FillInvitation(false);
    // The peer text is emptied before creation, so the window opens with an empty caption and must
    // pick the text up from the record later.
    RtcInvitationFields().peerLabel.Empty();
    CCallIncomingDlg dialog;
    ASSERT_TRUE(dialog.Create(IDD_CALL_INCOMING, CWnd::GetDesktopWindow()));
    EXPECT_EQ(CString(L""), dialog.GetWindowText());
    RtcInvitationFields().peerLabel = RTC_TEST_PEER_LABEL;
    // WaitFor polls, because the dialog has to notice the change in the shared record on its own
    // after it has opened.
    EXPECT_TRUE(WaitFor([&] { return dialog.GetWindowText() == CString(RTC_TEST_PEER_LABEL); }));
    EXPECT_EQ(CString(RTC_TEST_PEER_LABEL), dialog.m_skin.m_title);

    // Switching the kind in the record while the window is open must swap the text and move the
    // picture, and switching it back must restore both.
    RtcInvitationFields().whiteboard = 1;
    EXPECT_TRUE(WaitFor([&] { return dialog.m_whiteboard == 1; }));
    EXPECT_EQ(CString(L"向你发起白板邀请"), Label(dialog.m_skin, CALL_TEXT_ID)->text);
    EXPECT_EQ(35, Picture(dialog.m_skin, CALL_PICTURE_ID)->x);
    RtcInvitationFields().whiteboard = 0;
    EXPECT_TRUE(WaitFor([&] { return dialog.m_whiteboard == 0; }));
    EXPECT_EQ(CString(L"向你发起视频会话邀请"), Label(dialog.m_skin, CALL_TEXT_ID)->text);
    EXPECT_EQ(15, Picture(dialog.m_skin, CALL_PICTURE_ID)->x);
    dialog.DestroyWindow();
}

TEST_F(RtcDialogs, InvitationRunModallyEndsWithOneOnAcceptAndCancelOtherwise)
{
    struct Case {
        UINT element;
        INT_PTR result;
    } cases[] = {{IDC_CALL_ACCEPT, CALL_ACCEPTED}, {IDC_CALL_REFUSE, IDCANCEL}};
    for (const Case& c : cases) {
        FillInvitation(false);
        // DoModal blocks this thread, so the clicker on its own thread finds the visible dialog
        // and posts the element message that ends it.
        ElementClicker clicker(RTC_TEST_PEER_LABEL, c.element);
        CCallIncomingDlg dialog;
        EXPECT_EQ(c.result, dialog.DoModal());
        // Join comes before Found so the clicker thread has finished writing its result.
        clicker.Join();
        EXPECT_TRUE(clicker.Found());
        // Either way the peer text is used up.
        EXPECT_TRUE(RtcInvitationFields().peerLabel.IsEmpty());
    }
}

TEST_F(RtcDialogs, VideoWindowLayoutMetersAndMuteButtons)
{
    FillInvitation(false);
    // incoming is 1, so this window belongs to an invitation the user received.
    RtcInvitationFields().incoming = 1;
    CVideoDlg* dialog = new CVideoDlg();
    ASSERT_TRUE(dialog->CreateOnDesktop());
    HWND window = dialog->m_hWnd;
    RECT r;
    dialog->GetWindowRect(&r);
    EXPECT_EQ(338, r.right - r.left);
    EXPECT_EQ(450, r.bottom - r.top);
    // The minimum tracking size allows the height to shrink by 60 px (450 to 390) but allows no
    // narrowing.
    EXPECT_EQ(338, dialog->m_skin.m_minTrackWidth);
    EXPECT_EQ(390, dialog->m_skin.m_minTrackHeight);
    EXPECT_EQ(CString(L"视频会话"), dialog->m_skin.m_title);
    struct Child {
        int id;
        RECT place;
    } children[] = {{IDC_VIDEO_SPEAKER_LEVEL, {200, 301, 327, 308}},
                    {IDC_VIDEO_MIC_LEVEL, {200, 336, 327, 343}},
                    {IDC_VIDEO_PREVIEW_WND, {10, 290, 186, 434}}};
    for (const Child& c : children) {
        HWND child = ::GetDlgItem(window, c.id);
        ASSERT_NE(nullptr, child) << c.id;
        RECT w;
        ::GetWindowRect(child, &w);
        ::MapWindowPoints(NULL, window, (POINT*)&w, 2);
        EXPECT_EQ(c.place.left, w.left) << c.id;
        EXPECT_EQ(c.place.top, w.top) << c.id;
        EXPECT_EQ(c.place.right, w.right) << c.id;
        EXPECT_EQ(c.place.bottom, w.bottom) << c.id;
    }
    RECT client;
    dialog->GetClientRect(&client);
    // The receive area is 10 px narrower than the client area on each side.
    EXPECT_EQ(client.right - 20, dialog->m_receiveWidth);
    EXPECT_EQ(0, (int)dialog->m_speakerVolume.SendMessage(TBM_GETRANGEMIN));
    EXPECT_EQ(VIDEO_VOLUME_MAX, (int)dialog->m_speakerVolume.SendMessage(TBM_GETRANGEMAX));
    EXPECT_EQ(VIDEO_VOLUME_MAX, (int)dialog->m_micVolume.SendMessage(TBM_GETRANGEMAX));

    // Intensities go to their meters; other directions to none.
    dialog->OnIntensityEvent(0, 40);
    dialog->OnIntensityEvent(1, 75);
    dialog->OnIntensityEvent(2, 90);
    EXPECT_EQ(40, dialog->m_speakerLevel.GetPos());
    EXPECT_EQ(75, dialog->m_micLevel.GetPos());

    // Without an RTC client a mute click still shows its state.
    CNormalButton* speaker = dynamic_cast<CNormalButton*>(dialog->m_skin.FindButton(IDC_VIDEO_SPEAKER_MUTE));
    ASSERT_NE(nullptr, speaker);
    EXPECT_EQ(0, speaker->m_showAlternate);
    // Sending the element id as the message with wparam 1 and lparam 1 acts as a click, and each
    // click flips the button's alternate picture.
    dialog->SendMessage(IDC_VIDEO_SPEAKER_MUTE, 1, 1);
    EXPECT_EQ(1, speaker->m_showAlternate);
    dialog->SendMessage(IDC_VIDEO_SPEAKER_MUTE, 1, 1);
    EXPECT_EQ(0, speaker->m_showAlternate);
    // Without a client there is no state to read, so the flag the last click left stays as it is.
    dialog->SyncAudioControls(); // no client: nothing happens
    EXPECT_EQ(0, speaker->m_showAlternate);

    // Events of other media change nothing; the end button ends the window.
    dialog->OnMediaEvent(RTCMT_AUDIO_RECEIVE, RTCMET_STOPPED);
    EXPECT_TRUE(::IsWindow(window));
    ::SendMessageW(window, IDC_VIDEO_END, 1, 1);
    EXPECT_FALSE(::IsWindow(window));
}

TEST(VideoWaitingTitle, DotsCycleWithTheCounter)
{
    const wchar_t* expected[] = {L"等待王小明(bob@x)接受邀请. . .", L"等待王小明(bob@x)接受邀请",
                                 L"等待王小明(bob@x)接受邀请.", L"等待王小明(bob@x)接受邀请. ."};
    // The counter is taken modulo 4. For example, 1 gives no dots, 2 gives one, 3 gives two and 4
    // (index 0) gives three, and counts 5 to 8 repeat the same cycle.
    for (int count = 1; count <= 8; count++)
        EXPECT_EQ(CString(expected[count % 4]), VideoWaitingTitle(L"王小明", L"bob@x", count)) << count;
}

TEST_F(RtcDialogs, VideoWindowOfAnOwnInvitationCyclesItsWaitingTitle)
{
    FillInvitation(false);
    // incoming is 0, so this is an invitation the user sent and the window shows the waiting
    // title.
    RtcInvitationFields().incoming = 0;
    CVideoDlg* dialog = new CVideoDlg();
    ASSERT_TRUE(dialog->CreateOnDesktop());
    HWND window = dialog->m_hWnd;
    // The peer is not in the store: its jid stands for the name.
    const CString first = VideoWaitingTitle(L"bob@example.com", L"bob@example.com", 1);
    const CString second = VideoWaitingTitle(L"bob@example.com", L"bob@example.com", 2);
    // The second wait proves that the title moves on from count 1 to count 2 and so keeps cycling.
    EXPECT_TRUE(WaitFor([&] { return dialog->m_skin.m_title == first; }));
    EXPECT_TRUE(WaitFor([&] { return dialog->m_skin.m_title == second; }));
    ::SendMessageW(window, IDC_VIDEO_END, 1, 1);
    EXPECT_FALSE(::IsWindow(window));
}
