// The smiley object and its host, in process: the insertion guard against
// nested calls, the selection marks the position update finds, and the
// animation pausing for smileys that are not drawn.
#include "smiley/tests/smiley_test_support.h"

#include "smiley/blinkface_ctrl.h"
#include "smiley/blinkface_state.h"

namespace {

class SmileyHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, OleInitialize(NULL));
        window = new RichEditWindow();
        inserter = BlinkfaceCtrlCreate();
    }
    void TearDown() override
    {
        delete window;
        inserter->InternalRelease();
        PumpFor(0);
        OleUninitialize();
        EXPECT_EQ(0, g_blinkface.instanceCount);
    }
    HRESULT Insert(HWND host)
    {
        Bstr name(FixturePath(L"anim4.gif"));
        return inserter->InsertAniSmiley(HandleToLong(host), name.value, GetSysColor(COLOR_WINDOW), 0);
    }
    LONG Count(HWND host)
    {
        IRichEditOle* ole = NULL;
        SendMessageW(host, EM_GETOLEINTERFACE, 0, (LPARAM)&ole);
        LONG n = ole->GetObjectCount();
        ole->Release();
        return n;
    }
    // The embedded control (one in the rich edit besides the inserter).
    CBlinkfaceCtrl* Embedded()
    {
        for (CBlinkfaceCtrl* c : g_blinkface.controls)
            if (c != inserter)
                return c;
        return nullptr;
    }

    RichEditWindow* window = nullptr;
    CBlinkfaceCtrl* inserter = nullptr;
};

}  // namespace

TEST_F(SmileyHostTest, NestedInsertionIntoTheSameHostIsRefused)
{
    RichEditWindow other(40, 260);
    g_blinkface.inserting = true;
    g_blinkface.insertingHost = window->edit;
    EXPECT_EQ(S_OK, Insert(window->edit));
    EXPECT_EQ(0, Count(window->edit));
    EXPECT_EQ(S_OK, Insert(other.edit));
    EXPECT_EQ(1, Count(other.edit)) << "another host proceeds";
    EXPECT_TRUE(g_blinkface.inserting) << "the outer insertion's mark stays";
    EXPECT_EQ(window->edit, g_blinkface.insertingHost);
    g_blinkface.inserting = false;
    g_blinkface.insertingHost = NULL;
    EXPECT_EQ(S_OK, Insert(window->edit));
    EXPECT_EQ(1, Count(window->edit));
}

TEST_F(SmileyHostTest, SelectionMarksFollowTheSelection)
{
    window->SetText(L"ab");
    window->Select(2, 2);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    EXPECT_EQ(window->edit, smiley->GetHostWindow());

    struct Case {
        LONG from, to;
        DWORD flags;
    } cases[] = {
        {2, 3, REO_SELECTED},
        {1, 3, REO_SELECTED | REO_INVERTEDSELECT},
        {0, 1, 0},
        {3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from * 10 + c.to);
        window->Select(c.from, c.to);
        smiley->UpdatePosition(window->edit);
        EXPECT_TRUE(smiley->IsPositioned());
        EXPECT_EQ(c.flags, smiley->GetSelectionFlags());
    }
    RECT r = smiley->GetDrawRect();
    EXPECT_EQ(26, r.right - r.left);
    EXPECT_EQ(24, r.bottom - r.top);
}

TEST_F(SmileyHostTest, SmileyOutOfViewIsNotPositionedAndPauses)
{
    window->SetText(L"");
    for (int i = 0; i < 30; i++)
        SendMessageW(window->edit, EM_REPLACESEL, FALSE, (LPARAM)L"line\r\n");
    window->Select(0, 0);
    ASSERT_EQ(S_OK, Insert(window->edit));
    CBlinkfaceCtrl* smiley = Embedded();
    ASSERT_NE(nullptr, smiley);
    // Scroll the smiley's line out of view.
    SendMessageW(window->edit, EM_LINESCROLL, 0, 25);
    PumpFor(50);
    smiley->UpdatePosition(window->edit);
    EXPECT_FALSE(smiley->IsPositioned());

    // A redraw of a smiley that is not on screen asks the host to paint and,
    // when the host does not draw it, arms no new frame.
    int frame = smiley->GetCurrentFrame();
    PumpFor(600);
    int after = smiley->GetCurrentFrame();
    PumpFor(600);
    EXPECT_EQ(after, smiley->GetCurrentFrame()) << "paused while scrolled away (from frame " << frame << ")";
    EXPECT_EQ(0u, smiley->GetFrameTimer());
}
