/*
 * dialog_test.cpp - dialogs and loops: DoModal and EndDialog, the end of the
 * loop when the main window goes, nested modal runs, PreTranslateMessage,
 * and IsDialogMessage for modeless dialogs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "classlib/tests/test_windows.h"

namespace {

// The dialogs post this message to themselves, so a test step runs inside the running modal loop
// rather than during creation.
const UINT MSG_STEP = WM_APP + 20;
const WORD ID_EDIT = 1001;

// Drops a WM_QUIT that a test left in the thread's queue on purpose.
bool TakeQuitMessage()
{
    MSG msg;
    // The WM_QUIT..WM_QUIT filter removes only a quit message, and the result tells whether one
    // was pending.
    return ::PeekMessageW(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// The default style has no WS_VISIBLE, so these dialogs start hidden. The edit has a tab stop and
// the OK button is the default push button, so Enter in the edit can become IDOK.
CDialogTemplate MakeTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU)
{
    CDialogTemplate t(L"测试对话框", style, 10, 10, 160, 80);
    t.AddControl(L"EDIT", L"", ID_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 5, 5, 100, 12);
    t.AddControl(L"BUTTON", L"OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 25, 40, 14);
    return t;
}

// A dialog whose steps run from posted messages once its loop runs.
class StepDialog : public CDialog {
public:
    // Each test fills in only the callbacks it needs, and an empty function is skipped.
    std::function<void(StepDialog*)> onInit;
    std::function<void(StepDialog*)> onStep;
    std::function<BOOL(MSG*)> preTranslate;
    int oks = 0;
    int cancels = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit)
            onInit(this);
        return TRUE;
    }
    void OnOK() override
    {
        // Every OK is counted. Only in a modal run does the base class end the dialog, so a
        // modeless dialog just counts and stays open.
        oks++;
        if (m_bModalRun)
            CDialog::OnOK();
    }
    void OnCancel() override
    {
        cancels++;
        if (m_bModalRun)
            CDialog::OnCancel();
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // A callback that returns TRUE claims the message, so the base translation never sees it.
        if (preTranslate && preTranslate(msg))
            return TRUE;
        return CDialog::PreTranslateMessage(msg);
    }
    // Set this to false before creating a modeless dialog, so that OnOK and OnCancel only count.
    bool m_bModalRun = true;

protected:
    LRESULT OnStep(WPARAM, LPARAM)
    {
        if (onStep)
            onStep(this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StepDialog, CDialog)
    ON_MESSAGE(MSG_STEP, OnStep)
END_MESSAGE_MAP()

TEST(Dialog, DoModalReturnsTheCodeGivenToEndDialog)
{
    CDialogTemplate t = MakeTemplate();
    StepDialog dlg;
    dlg.InitModalIndirect(t.Get());
    HWND seen = NULL;
    // Posting from OnInitDialog delays EndDialog until the modal loop takes the message, so it
    // runs inside the loop.
    dlg.onInit = [](StepDialog* d) { d->PostMessage(MSG_STEP); };
    dlg.onStep = [&](StepDialog* d) {
        seen = d->m_hWnd;
        d->EndDialog(42);
    };
    EXPECT_EQ(42, dlg.DoModal());
    EXPECT_NE((HWND)NULL, seen);
    // Once DoModal returns, the window is destroyed, the object's handle is cleared and no quit
    // message is left in the queue.
    EXPECT_FALSE(::IsWindow(seen));
    EXPECT_EQ(NULL, dlg.m_hWnd);
    EXPECT_FALSE(TakeQuitMessage());
}

// Ends itself when it is first shown.
class ShowingDialog : public CDialog {
protected:
    // DoModal returns 11 only if the hidden dialog is shown at some point, because this is the
    // only place the dialog ends.
    void OnShowWindow(BOOL show, UINT status)
    {
        CDialog::OnShowWindow(show, status);
        if (show)
            EndDialog(11);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ShowingDialog, CDialog)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

TEST(Dialog, HiddenModalDialogIsShownWhenItsLoopFirstIdles)
{
    CDialogTemplate t = MakeTemplate(); // no WS_VISIBLE
    ShowingDialog dlg;
    dlg.InitModalIndirect(t.Get());
    EXPECT_EQ(11, dlg.DoModal());
}

TEST(Dialog, EndDialogDuringInitialisationEndsWithoutALoop)
{
    CDialogTemplate t = MakeTemplate();
    StepDialog dlg;
    dlg.InitModalIndirect(t.Get());
    // Ending during OnInitDialog still makes DoModal return the code and clear the handle, even
    // though no loop ever ran.
    dlg.onInit = [](StepDialog* d) { d->EndDialog(7); };
    EXPECT_EQ(7, dlg.DoModal());
    EXPECT_EQ(NULL, dlg.m_hWnd);
}

TEST(Dialog, MissingTemplateGivesMinusOne)
{
    // The test expects no template resource with id 65000, so DoModal fails with -1.
    CDialog dlg(65000);
    EXPECT_EQ(-1, dlg.DoModal());
}

TEST(Dialog, EscapeAndEnterReachOnCancelAndOnOK)
{
    CDialogTemplate t = MakeTemplate();
    StepDialog dlg;
    dlg.InitModalIndirect(t.Get());
    dlg.onInit = [](StepDialog* d) {
        // A posted IDCANCEL command goes through the message map to OnCancel, which ends the modal
        // run with IDCANCEL.
        d->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
    };
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_EQ(1, dlg.cancels);

    StepDialog second;
    second.InitModalIndirect(t.Get());
    second.onInit = [](StepDialog* d) {
        // Enter in the edit becomes the default button's command through IsDialogMessage.
        HWND edit = ::GetDlgItem(d->m_hWnd, ID_EDIT);
        ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    };
    EXPECT_EQ(IDOK, second.DoModal());
    EXPECT_EQ(1, second.oks);
}

// The owner must be disabled while the dialog runs and enabled again after DoModal returns. The
// dialog's owner must also be that window.
TEST(Dialog, OwnerIsDisabledWhileTheModalDialogRuns)
{
    CWnd owner;
    ASSERT_TRUE(CreateTestWindow(&owner));
    CDialogTemplate t = MakeTemplate();
    StepDialog dlg;
    dlg.InitModalIndirect(t.Get(), &owner);
    BOOL enabledDuring = TRUE;
    HWND ownerSeen = NULL;
    dlg.onInit = [](StepDialog* d) { d->PostMessage(MSG_STEP); };
    dlg.onStep = [&](StepDialog* d) {
        enabledDuring = owner.IsWindowEnabled();
        ownerSeen = ::GetWindow(d->m_hWnd, GW_OWNER);
        d->EndDialog(IDOK);
    };
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(owner.m_hWnd, ownerSeen);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

TEST(Dialog, InnerModalRunEndsOnlyItself)
{
    CDialogTemplate t = MakeTemplate();
    StepDialog outer, inner;
    outer.InitModalIndirect(t.Get());
    inner.InitModalIndirect(t.Get());
    INT_PTR innerResult = 0;
    bool outerAliveAfterInner = false;
    outer.onInit = [](StepDialog* d) { d->PostMessage(MSG_STEP); };
    outer.onStep = [&](StepDialog* d) {
        // The inner dialog is owned by the outer one, and its DoModal runs a nested loop inside
        // the outer's step handler. The outer then ending with 6 shows that the inner EndDialog
        // ended only the inner loop.
        inner.m_pParentWnd = d;
        inner.onInit = [](StepDialog* i) { i->PostMessage(MSG_STEP); };
        inner.onStep = [](StepDialog* i) { i->EndDialog(5); };
        innerResult = inner.DoModal();
        // Once the inner run returns, the outer must still exist and be enabled again.
        outerAliveAfterInner = d->IsWindow() && d->IsWindowEnabled();
        d->EndDialog(6);
    };
    EXPECT_EQ(6, outer.DoModal());
    EXPECT_EQ(5, innerResult);
    EXPECT_TRUE(outerAliveAfterInner);
}

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp(L"classlib test") {}
};

TEST(Dialog, DestroyingTheMainWindowEndsTheLoopThatRuns)
{
    TestApp app;
    CDialogTemplate t = MakeTemplate();
    StepDialog main;
    main.InitModalIndirect(t.Get());
    // With the dialog as the application's main window, destroying it must end the loop and clear
    // m_pMainWnd.
    app.m_pMainWnd = &main;
    main.onInit = [](StepDialog* d) { d->PostMessage(MSG_STEP); };
    // DestroyWindow is used instead of EndDialog, so no code was given and DoModal returns -1.
    main.onStep = [](StepDialog* d) { d->DestroyWindow(); };
    EXPECT_EQ(-1, main.DoModal());
    EXPECT_EQ(nullptr, app.m_pMainWnd);
    EXPECT_TRUE(TakeQuitMessage()); // the quit is left for the program's own end
}

TEST(Dialog, DestroyingAnotherWindowKeepsTheMainRoleAndTheLoop)
{
    TestApp app;
    CDialogTemplate t = MakeTemplate();
    StepDialog main;
    CWnd other;
    ASSERT_TRUE(CreateTestWindow(&other));
    main.InitModalIndirect(t.Get());
    app.m_pMainWnd = &main;
    int steps = 0;
    main.onInit = [](StepDialog* d) { d->PostMessage(MSG_STEP); };
    main.onStep = [&](StepDialog* d) {
        if (++steps == 1) {
            // Destroying a window that is not the main window must neither end the loop nor leave
            // a quit message. The second step can only run if the loop kept going.
            other.DestroyWindow();
            d->PostMessage(MSG_STEP);
        } else {
            app.m_pMainWnd = NULL; // the role moves away before the window ends
            d->EndDialog(3);
        }
    };
    EXPECT_EQ(3, main.DoModal());
    EXPECT_EQ(2, steps);
    EXPECT_FALSE(TakeQuitMessage());
}

TEST(Dialog, PreTranslateMessageSeesKeysOfChildControls)
{
    CDialogTemplate t = MakeTemplate();
    StepDialog dlg;
    dlg.InitModalIndirect(t.Get());
    HWND keyWindow = NULL;
    dlg.preTranslate = [&](MSG* msg) {
        // Only the key-up of Enter is claimed. Every other message goes on to the base
        // translation.
        if (msg->message == WM_KEYUP && msg->wParam == VK_RETURN) {
            keyWindow = msg->hwnd;
            dlg.EndDialog(99);
            return TRUE;
        }
        return FALSE;
    };
    // The key is posted to the edit child, not the dialog, so it reaches PreTranslateMessage only
    // if the loop passes messages for child windows to the dialog.
    dlg.onInit = [](StepDialog* d) { ::PostMessageW(::GetDlgItem(d->m_hWnd, ID_EDIT), WM_KEYUP, VK_RETURN, 0xC0000001); };
    EXPECT_EQ(99, dlg.DoModal());
    EXPECT_NE((HWND)NULL, keyWindow);
}

TEST(Dialog, ModelessDialogGetsDialogKeysThroughThePump)
{
    CDialogTemplate t = MakeTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE);
    StepDialog dlg;
    // As a modeless dialog, OK and Cancel only count and never end the dialog.
    dlg.m_bModalRun = false;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    // CreateIndirect registers this object as the permanent object for its new handle.
    EXPECT_EQ(&dlg, CWnd::FromHandlePermanent(dlg.m_hWnd));
    HWND edit = ::GetDlgItem(dlg.m_hWnd, ID_EDIT);
    ::PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    // The posted keys reach OnOK and OnCancel only if they get dialog-key handling while the queue
    // is pumped.
    PumpPostedMessages();
    EXPECT_EQ(1, dlg.oks);
    EXPECT_EQ(1, dlg.cancels);
    EXPECT_TRUE(dlg.IsWindow()); // modeless: still there until destroyed
    dlg.DestroyWindow();
    // Destroying a modeless dialog clears the object's handle.
    EXPECT_EQ(NULL, dlg.m_hWnd);
}

} // namespace
