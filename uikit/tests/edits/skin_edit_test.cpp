/*
 * The edit elements on a real skinned dialog: the input frame's pixels and
 * its hosted edit, and the status element:
 * prompt, editing by a click, read-only, the hand-over of a changed text to
 * the shell's hook, and the commit through the shell's store that saves
 * user.xml and sends the presence (captured on a real 127.0.0.1 line).
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/account.h"
#include "engine/client_context.h"
#include "engine/tests/stanza_test_support.h"
#include "engine/user_settings.h"
#include "shell/own_status_text.h"
#include "tests/support/wait.h"
#include "uikit/skin_colour.h"
#include "uikit/skin_edit.h"
#include "uikit/tests/skin/skin_test_util.h"
#include "uikit/tests/skin/skinned_dialog_fixture.h"

namespace {

const COLORREF kSkin = RGB(55, 143, 193);

class SkinEditTest : public SkinnedDialogTest {
protected:
    SkinEditTest() : SkinnedDialogTest(kSkin) {}

    void SetUp() override
    {
        StanzaTestContext(); // the client context with its account
        SkinnedDialogTest::SetUp();
    }
    CSkinEdit* EditFrame(size_t index) { return static_cast<CSkinEdit*>(skin.EditFrames()[index]); }
    CSkinEditbtn* StatusElement()
    {
        return static_cast<CSkinEditbtn*>(skin.FindButton(SKIN_ID_STATUS_ELEMENT));
    }
};

TEST_F(SkinEditTest, FrameIsWhiteWithItsEdgesAndHostsTheEdit)
{
    skin.AddEdit(51, 40, 60, 240, 86, 20, TRUE);
    RepaintNow(dialog.m_hWnd);
    CSkinEdit* frame = EditFrame(0);
    ASSERT_NE(nullptr, frame->m_edit.m_hWnd);
    EXPECT_EQ(51, frame->m_edit.GetDlgCtrlID());
    EXPECT_TRUE(frame->m_edit.IsWindowVisible());
    CRect placed;
    frame->m_edit.GetWindowRect(&placed);
    dialog.ScreenToClient(&placed);
    EXPECT_EQ(CRect(45, 64, 45 + 200 - 20 - 17, 64 + 17), placed);
    // The frame: top and left edges on the rectangle, right and bottom one
    // pixel outside it, the inside white.
    EXPECT_EQ(kSkin, At(40, 62));
    EXPECT_EQ(kSkin, At(100, 60));
    EXPECT_EQ(kSkin, At(240, 70));
    EXPECT_EQ(kSkin, At(150, 86));
    EXPECT_EQ(kSkin, At(39, 86)) << "the bottom edge is one pixel longer";
    EXPECT_EQ(RGB(255, 255, 255), At(42, 84));
    EXPECT_EQ(RGB(255, 255, 255), At(238, 62));
}

TEST_F(SkinEditTest, FrameWithoutTheFlagKeepsItsEditHidden)
{
    skin.AddEdit(51, 40, 60, 240, 86, 0, FALSE);
    RepaintNow(dialog.m_hWnd);
    CSkinEdit* frame = EditFrame(0);
    ASSERT_NE(nullptr, frame->m_edit.m_hWnd);
    EXPECT_FALSE(frame->m_edit.IsWindowVisible());
    EXPECT_EQ(kSkin, At(40, 62));
    EXPECT_EQ(RGB(255, 255, 255), At(120, 70));
}

TEST_F(SkinEditTest, DisabledFrameHidesItsEditAndDrawsNothing)
{
    skin.AddEdit(51, 40, 60, 240, 86, 0, TRUE);
    RepaintNow(dialog.m_hWnd);
    EditFrame(0)->m_disabled = TRUE;
    RepaintNow(dialog.m_hWnd);
    EXPECT_FALSE(EditFrame(0)->m_edit.IsWindowVisible());
    EXPECT_NE(RGB(255, 255, 255), At(120, 70));
}

TEST_F(SkinEditTest, EmptyOwnStatusShowsThePrompt)
{
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(CString(SKIN_EDITBTN_PROMPT), status->m_caption);
    EXPECT_FALSE(status->m_editor.IsWindowVisible());
    EXPECT_EQ(SKIN_ID_STATUS_ELEMENT, status->m_editor.GetDlgCtrlID());
}

TEST_F(SkinEditTest, ReadOnlyEmptyStatusShowsNothingAndNeverEdits)
{
    skin.AddEditbtn(20, 23, -75, 42, TRUE);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    EXPECT_TRUE(status->m_caption.IsEmpty());
    ClickAt(dialog.m_hWnd, 60, 30);
    RepaintNow(dialog.m_hWnd);
    EXPECT_FALSE(status->m_editor.IsWindowVisible());
    EXPECT_TRUE(status->m_editor.GetStyle() & ES_READONLY);
    // With a peer's text it is shown, still read-only.
    status->m_editor.SetWindowText(L"开会中");
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(CString(L"开会中"), status->m_caption);
}

TEST_F(SkinEditTest, ClickOpensTheEditorInPlace)
{
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    RepaintNow(dialog.m_hWnd);
    ClickAt(dialog.m_hWnd, 150, 60);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    EXPECT_TRUE(status->m_editing);
    EXPECT_TRUE(status->m_editor.IsWindowVisible());
    CRect placed;
    status->m_editor.GetWindowRect(&placed);
    dialog.ScreenToClient(&placed);
    EXPECT_EQ(CRect(115, 57, 115 + (400 - 18 - 110) - 15, 57 + 17), placed);
    EXPECT_EQ(SKIN_EDITBTN_FRAME, At(110, 60));
}

// The system may take the mouse between press and release (WM_CANCELMODE
// when another window comes up): the editor shown for the press goes, and
// the next click takes the mouse and starts the editing as the first would.
TEST_F(SkinEditTest, ACancelledPressLeavesNoEditorAndTheNextClickEdits)
{
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    MouseMoveTo(dialog.m_hWnd, 150, 60);
    MouseDown(dialog.m_hWnd, 150, 60);
    RepaintNow(dialog.m_hWnd);
    ASSERT_TRUE(status->m_editor.IsWindowVisible()) << "the press shows the editor";
    ASSERT_EQ(dialog.m_hWnd, ::GetCapture());

    ::SendMessageW(dialog.m_hWnd, WM_CANCELMODE, 0, 0);
    RepaintNow(dialog.m_hWnd);
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_FALSE(status->m_editing);
    EXPECT_FALSE(status->m_editor.IsWindowVisible()) << "no editor without editing";

    MouseMoveTo(dialog.m_hWnd, 152, 60);
    MouseDown(dialog.m_hWnd, 152, 60);
    EXPECT_EQ(dialog.m_hWnd, ::GetCapture()) << "the next press holds the mouse again";
    MouseUp(dialog.m_hWnd, 152, 60);
    EXPECT_TRUE(status->m_editing);
    EXPECT_EQ(status->m_editor.m_hWnd, ::GetFocus()) << "with the keyboard";
}

// A press over the element while no hover is held (a leave came after the
// last move, or no move came at all) arrives as a press on the caption; it
// still presses the element instead of starting a drag that swallows it.
TEST_F(SkinEditTest, APressWithoutTheHoverStillOpensTheEditor)
{
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    MouseMoveTo(dialog.m_hWnd, 150, 60);
    ::SendMessageW(dialog.m_hWnd, WM_MOUSELEAVE, 0, 0);
    ASSERT_FALSE(skin.IsClientMode()) << "the leave dropped the hover";
    POINT screen = {150, 60};
    ::ClientToScreen(dialog.m_hWnd, &screen);
    ASSERT_EQ(HTCAPTION, ::SendMessageW(dialog.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)));
    RECT before;
    dialog.GetWindowRect(&before);

    // The release waits in the queue, as a hand's does.
    ::PostMessageW(dialog.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(150, 60));
    ::SendMessageW(dialog.m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
    PumpPending();
    EXPECT_TRUE(status->m_editing);
    EXPECT_EQ(status->m_editor.m_hWnd, ::GetFocus()) << "with the keyboard";
    RECT after;
    dialog.GetWindowRect(&after);
    EXPECT_EQ(CRect(before), CRect(after)) << "no drag";
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The texts the status element handed to its hook, in order.
std::vector<std::wstring> g_handedTexts;

void RecordHandedText(const wchar_t* text)
{
    g_handedTexts.push_back(text);
}

// The status element decides only whether a text is new; it hands a new one
// to the hook and keeps nothing else of it.
TEST_F(SkinEditTest, EndingAnEditHandsOnlyAChangedTextToTheHook)
{
    g_handedTexts.clear();
    SetOwnStatusTextHook(RecordHandedText);
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    CSkinEditbtn* status = StatusElement();
    struct {
        const wchar_t* typed;
        bool handed;
    } cases[] = {{L"", false}, {L"开会", true}, {L"开会", false}, {L"", true}, {L"午饭 <12:00>", true}};
    for (const auto& c : cases) {
        size_t before = g_handedTexts.size();
        status->m_editor.SetWindowText(c.typed);
        status->EndEdit();
        EXPECT_EQ(c.handed ? before + 1 : before, g_handedTexts.size()) << "case " << (&c - cases);
        if (c.handed && !g_handedTexts.empty()) {
            EXPECT_EQ(std::wstring(c.typed), g_handedTexts.back());
        }
        EXPECT_EQ(CString(c.typed), status->m_lastText);
    }
    SetOwnStatusTextHook(NULL);
    status->m_editor.SetWindowText(L"无人接收");
    status->EndEdit(); // no hook: the element alone keeps the text
    EXPECT_EQ(CString(L"无人接收"), status->m_lastText);
}

// A text committed elsewhere (the account's presence coming back) while the
// user types: what is typed and where the caret is stay; the text becomes
// the committed one, so Esc brings it back and committing it again sends
// nothing.
TEST_F(SkinEditTest, ACommittedTextWhileEditingLeavesTheTypingAlone)
{
    g_handedTexts.clear();
    SetOwnStatusTextHook(RecordHandedText);
    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    RepaintNow(dialog.m_hWnd);
    CSkinEditbtn* status = StatusElement();
    status->ShowCommittedText(L"开会");
    EXPECT_EQ(CString(L"开会"), status->m_editor.GetWindowText()) << "not editing: shown at once";

    status->BeginEdit();
    status->m_editor.SetWindowText(L"午饭");
    status->m_editor.SetSel(2, 2);
    status->ShowCommittedText(L"出差");
    EXPECT_EQ(CString(L"午饭"), status->m_editor.GetWindowText());
    long start = -1, end = -1;
    status->m_editor.GetSel(start, end);
    EXPECT_EQ(2, start);
    EXPECT_EQ(2, end);
    status->CancelEdit();
    EXPECT_EQ(CString(L"出差"), status->m_editor.GetWindowText()) << "Esc: the latest committed text";

    status->BeginEdit();
    status->EndEdit();
    EXPECT_TRUE(g_handedTexts.empty()) << "the committed text is not handed on again";
    SetOwnStatusTextHook(NULL);
}

// The main window's hook: the shell's store, which saves and sends.
void StoreOwnStatusText(const wchar_t* text)
{
    OwnStatusTextStore(g_clientContext->account, text);
}

TEST_F(SkinEditTest, CommittingSavesTheTextAndSendsThePresenceByStatus)
{
    SetOwnStatusTextHook(StoreOwnStatusText);
    WireCapture wire;
    ASSERT_TRUE(wire.connected());
    Account* account = g_clientContext->account;
    UserSettings settings = {};
    std::string path = std::string(g_clientContext->exeDir) + "\\skin_edit_user.xml";
    settings.path = strdup(path.c_str());
    account->settings = &settings;
    account->status = 4; // busy

    skin.AddEditbtn(110, 53, -18, 74, FALSE);
    CSkinEditbtn* status = StatusElement();
    std::string unchanged = wire.Sent([&] { status->EndEdit(); });
    EXPECT_EQ("", unchanged) << "an unchanged (empty) text sends nothing";

    status->m_editor.SetWindowText(L"开会 <勿扰>");
    std::string sent = wire.Sent([&] { status->EndEdit(); });
    EXPECT_NE(std::string::npos, sent.find("<show>dnd</show>")) << sent;
    EXPECT_NE(std::string::npos, sent.find("\xE5\xBC\x80\xE4\xBC\x9A &lt;\xE5\x8B\xBF\xE6\x89\xB0&gt;")) << sent;
    EXPECT_STREQ("\xE5\xBC\x80\xE4\xBC\x9A <\xE5\x8B\xBF\xE6\x89\xB0>", settings.statusText);
    EXPECT_NE(std::string::npos, ReadFile(path).find("\xE5\xBC\x80\xE4\xBC\x9A")) << "user.xml holds it";
    EXPECT_FALSE(status->m_editor.IsWindowVisible());

    EXPECT_EQ("", wire.Sent([&] { status->EndEdit(); })) << "the same text again sends nothing";

    struct {
        int accountStatus;
        const char* expected;
    } cases[] = {{1, "type=\"unavailable\""}, {3, "type=\"invisible\""}, {5, "<show>away</show>"}, {2, "<status>"}};
    int n = 0;
    for (const auto& c : cases) {
        account->status = c.accountStatus;
        status->m_editor.SetWindowText(CString(L"状态") + CString(L'0' + n++));
        std::string presence = wire.Sent([&] { status->EndEdit(); });
        EXPECT_NE(std::string::npos, presence.find(c.expected)) << presence;
        if (c.accountStatus == 2) {
            EXPECT_EQ(std::string::npos, presence.find("<show>")) << presence;
        }
    }
    account->settings = NULL;
    UserSettingsClear(&settings);
    SetOwnStatusTextHook(NULL);
}

TEST_F(SkinEditTest, ReadOnlyStatusNeverCommits)
{
    g_handedTexts.clear();
    SetOwnStatusTextHook(RecordHandedText);
    WireCapture wire;
    skin.AddEditbtn(20, 23, -75, 42, TRUE);
    CSkinEditbtn* status = StatusElement();
    status->m_editor.SetWindowText(L"对方的状态");
    EXPECT_EQ("", wire.Sent([&] { status->EndEdit(); }));
    EXPECT_TRUE(status->m_lastText.IsEmpty());
    EXPECT_TRUE(g_handedTexts.empty());
    SetOwnStatusTextHook(NULL);
}

} // namespace
