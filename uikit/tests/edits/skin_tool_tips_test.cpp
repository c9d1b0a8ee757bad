/*
 * Tool tips of skin elements on a real skinned dialog: the hit test over
 * visible, hidden and overlapping elements, the text looked up by the
 * cursor of the message being handled (wide and ANSI requests), missing
 * rows, long texts, and requests for the dialog's own window.
 */
#include <gtest/gtest.h>

#include "uikit/skin_tool_tips.h"
#include "uikit/tests/skin/skinned_dialog_fixture.h"

namespace {

// Adds five buttons to the skinned dialog. 29016 covers (50, 50, 110, 74) and 29017 covers (80,
// 60, 140, 84), so they overlap in x 80-110, y 60-74. 29018 carries a 100-character tip, 29019 has
// no row and 29020 is hidden.
class SkinToolTipsTest : public SkinnedDialogTest {
protected:
    CMapStringToString tips{SKIN_TIP_TABLE_BLOCK};

    void SetUp() override
    {
        SkinnedDialogTest::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so a fatal failure is
        // checked before any buttons are added.
        if (HasFatalFailure())
            return;
        AddCaptionButtonTips(tips);
        tips.SetAt(L"29016", L"发送消息");
        tips.SetAt(L"29017", L"第二个");
        // 100 characters are more than the 80-character szText of a tool tip request can hold.
        tips.SetAt(L"29018", CString(L'长', 100));
        skin.AddNormalButton(29016, 50, 50, 60, 24, L"", 0, 0, L"", 0, 0);
        skin.AddNormalButton(29017, 80, 60, 60, 24, L"", 0, 0, L"", 0, 0); // overlaps 29016
        skin.AddNormalButton(29018, 200, 50, 60, 24, L"", 0, 0, L"", 0, 0);
        skin.AddNormalButton(29019, 200, 100, 60, 24, L"", 0, 0, L"", 0, 0); // no row
        skin.AddNormalButton(29020, 200, 150, 60, 24, L"", 0, 0, L"", 0, 0);
        skin.ShowButton(29020, FALSE);
    }

    // The tip text asked for with the cursor at client (x, y).
    std::wstring TipAt(int x, int y, UINT code = TTN_NEEDTEXTW)
    {
        // The position of the message being handled is where the cursor was
        // when the last message taken from the queue was posted.
        POINT screen = {x, y};
        ::ClientToScreen(dialog.m_hWnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageW(dialog.m_hWnd, WM_NULL, 0, 0);
        MSG posted;
        // Spins until the posted WM_NULL is removed, so that GetMessagePos reports the cursor set
        // just above.
        while (!::PeekMessageW(&posted, dialog.m_hWnd, WM_NULL, WM_NULL, PM_REMOVE)) {
        }
        EXPECT_EQ(MAKELONG(screen.x, screen.y), (LONG)::GetMessagePos());
        CCurrentMessageScope scope(dialog.m_hWnd, WM_NOTIFY, 0, 0);
        // Preset to 77 so the check below shows that the handler writes 0.
        LRESULT result = 77;
        if (code == TTN_NEEDTEXTW) {
            NMTTDISPINFOW request = {};
            request.hdr.code = TTN_NEEDTEXTW;
            // idFrom always names 29016 here; the text must still follow the cursor, as the
            // overlap case shows.
            request.hdr.idFrom = 29016;
            // The handler returns FALSE both when it fills the text and when it finds none.
            EXPECT_FALSE(SkinToolTipText(skin, dialog.m_hWnd, tips, &request.hdr, &result));
            EXPECT_EQ(0, result);
            return request.szText;
        }
        NMTTDISPINFOA request = {};
        request.hdr.code = TTN_NEEDTEXTA;
        request.hdr.idFrom = 29016;
        EXPECT_FALSE(SkinToolTipText(skin, dialog.m_hWnd, tips, &request.hdr, &result));
        // The ANSI reply is converted with the thread's code page so it can be compared with wide
        // strings.
        wchar_t wide[80] = {};
        ::MultiByteToWideChar(CP_THREAD_ACP, 0, request.szText, -1, wide, 80);
        return wide;
    }
};

TEST_F(SkinToolTipsTest, HitTestReportsTheFirstVisibleElement)
{
    TOOLINFOW info = {sizeof(info)};
    // (90, 65) is inside both overlapping buttons; the hit test picks the earlier one, while the
    // text lookup picks the later one.
    EXPECT_EQ(29016, SkinToolHitTest(skin, dialog.m_hWnd, CPoint(90, 65), &info)) << "first added wins";
    EXPECT_EQ(dialog.m_hWnd, info.hwnd);
    EXPECT_EQ(29016u, info.uId);
    EXPECT_EQ(CRect(50, 50, 110, 74), CRect(info.rect));
    // LPSTR_TEXTCALLBACKW makes the tool tip ask for its text through TTN_NEEDTEXT, which
    // SkinToolTipText answers.
    EXPECT_EQ(LPSTR_TEXTCALLBACKW, info.lpszText);
    EXPECT_EQ(29017, SkinToolHitTest(skin, dialog.m_hWnd, CPoint(130, 80), &info));
    // (210, 160) is inside the hidden 29020 at (200, 150, 260, 174).
    EXPECT_EQ(-1, SkinToolHitTest(skin, dialog.m_hWnd, CPoint(210, 160), &info)) << "hidden";
    EXPECT_EQ(-1, SkinToolHitTest(skin, dialog.m_hWnd, CPoint(10, 280), &info));
}

TEST_F(SkinToolTipsTest, TextComesFromTheLastElementUnderTheCursor)
{
    EXPECT_EQ(L"发送消息", TipAt(60, 55));
    EXPECT_EQ(L"第二个", TipAt(90, 65)) << "overlap: the last added";
    EXPECT_EQ(L"第二个", TipAt(90, 65, TTN_NEEDTEXTA));
    EXPECT_EQ(L"", TipAt(210, 110)) << "no row";
    EXPECT_EQ(L"", TipAt(210, 160)) << "hidden";
    EXPECT_EQ(L"", TipAt(10, 280));
}

TEST_F(SkinToolTipsTest, LongTextIsCutToTheBuffer)
{
    std::wstring wide = TipAt(210, 60);
    // 79 characters plus the terminator fill the 80-character buffer.
    EXPECT_EQ(std::wstring(79, L'长'), wide);
    std::wstring ansi = TipAt(210, 60, TTN_NEEDTEXTA);
    // 39 double-byte characters take 78 bytes plus a terminator, while a 40th would need 81.
    EXPECT_EQ(std::wstring(39, L'长'), ansi) << "80 bytes hold 39 double-byte characters";
}

TEST_F(SkinToolTipsTest, RequestForTheDialogsOwnWindowIsLeftAlone)
{
    NMTTDISPINFOW request = {};
    request.hdr.code = TTN_NEEDTEXTW;
    request.hdr.idFrom = (UINT_PTR)dialog.m_hWnd;
    // A request whose id is the dialog's own handle leaves both the result and the buffer as they
    // were.
    request.uFlags = TTF_IDISHWND;
    lstrcpyW(request.szText, L"keep");
    LRESULT result = 5;
    EXPECT_FALSE(SkinToolTipText(skin, dialog.m_hWnd, tips, &request.hdr, &result));
    EXPECT_EQ(5, result);
    EXPECT_STREQ(L"keep", request.szText);
}

TEST_F(SkinToolTipsTest, CaptionButtonRows)
{
    CString text;
    ASSERT_TRUE(tips.Lookup(L"32908", text));
    EXPECT_EQ(CString(L"关闭"), text);
    // Two different ids share the maximize text.
    ASSERT_TRUE(tips.Lookup(L"11700", text));
    EXPECT_EQ(CString(L"最大化"), text);
    ASSERT_TRUE(tips.Lookup(L"32909", text));
    EXPECT_EQ(CString(L"最大化"), text);
    ASSERT_TRUE(tips.Lookup(L"11800", text));
    EXPECT_EQ(CString(L"最小化"), text);
}

} // namespace
