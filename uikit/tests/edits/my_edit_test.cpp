/*
 * CMyEdit in a real window: typing past 30 characters, a paste before the
 * caret reaches 30, and the cut when a later change has the caret there.
 */
#include <gtest/gtest.h>

#include "classlib/tests/test_windows.h"
#include "uikit/my_edit.h"

namespace {

class MyEditTest : public ::testing::Test {
protected:
    CWnd parent;
    CMyEdit edit;
    void SetUp() override
    {
        ASSERT_TRUE(CreateTestWindow(&parent, L"my edit", 400, 80));
        parent.ShowWindow(SW_SHOWNA);
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN,
                                CRect(5, 4, 380, 21), &parent, 51));
    }
    void Type(wchar_t ch) { edit.SendMessage(WM_CHAR, ch, 1); }
};

TEST_F(MyEditTest, TheThirtyFirstTypedCharacterIsRemovedAtOnce)
{
    EXPECT_EQ((DWORD)(ENM_CHANGE | ENM_SCROLL | ENM_SELCHANGE), edit.GetEventMask());
    for (int i = 0; i < 30; i++)
        Type(L'a' + i % 26);
    EXPECT_EQ(30, edit.GetWindowTextLength());
    Type(L'Z');
    EXPECT_EQ(30, edit.GetWindowTextLength());
    EXPECT_EQ(CString(L"abcdefghijklmnopqrstuvwxyzabcd"), edit.GetWindowText());
}

TEST_F(MyEditTest, PasteAtTheStartIsCutOnlyByALaterChangeBeyondThirty)
{
    edit.ReplaceSel(L"一二三四五六七八九十一二三四五六七八九十12345"); // 25 characters
    edit.SetSel(0, 0);
    edit.ReplaceSel(L"0123456789"); // caret at 10: not cut yet
    EXPECT_EQ(35, edit.GetWindowTextLength());
    edit.SetSel(-1, -1);
    Type(L'x'); // a change with the caret beyond 30
    EXPECT_EQ(30, edit.GetWindowTextLength());
    EXPECT_EQ(CString(L"0123456789一二三四五六七八九十一二三四五六七八九十"), edit.GetWindowText());
}

TEST_F(MyEditTest, ShortTextStaysAsTyped)
{
    for (const wchar_t* p = L"张三 zhang"; *p != 0; p++)
        Type(*p);
    EXPECT_EQ(CString(L"张三 zhang"), edit.GetWindowText());
}

} // namespace
