// Emptying COleRichEditCtrl's text as a whole (the chat view's "clear on
// close"): a long text is dropped at once with everything it held (links,
// smiley objects, pictures), and the rich edit keeps its place, looks and
// options, its skinned bars among them; a short text is emptied in place.
#include "conversation/tests/conversation_test_support.h"

#include "uikit/skin_scroll_wnd.h"

namespace {

class RichEditEmptyTest : public ConversationTest {};

// A long conversation: lines with a smiley code each, and a link.
void FillLong(RichEditFrame& frame, int lines)
{
    std::string line = Gbk(L"一行很普通的对话文字，带一个表情 ;wx 在这里。\r\n");
    for (int i = 0; i < lines; i++)
        frame.edit.AppendRtf(line.data(), (int)line.size(), TRUE);
    frame.edit.AppendLink("abc", "C:\\files\\a.txt", 1);
}

std::string LinkKeyAtEnd(RichEditFrame& frame)
{
    long end = frame.edit.GetTextLengthEx(GTL_NUMCHARS);
    char key[32];
    snprintf(key, sizeof(key), "%ld-%ld", end - 3, end);
    return key;
}

TEST_F(RichEditEmptyTest, LongTextGoesAtOnceWithWhatItHeld)
{
    RichEditFrame frame;
    frame.edit.SendMessage(EM_SETBKGNDCOLOR, 0, RGB(250, 240, 230));
    frame.edit.SendMessage(EM_AUTOURLDETECT, TRUE, 0);
    frame.edit.SetEventMask(frame.edit.GetEventMask() | ENM_LINK);
    frame.edit.SetReadOnly(TRUE);
    ASSERT_EQ(1, AttachSkinScrollBars(&frame.edit, new CSkinScrollWnd));
    FillLong(frame, 200);
    std::string key = LinkKeyAtEnd(frame);
    ASSERT_NE(nullptr, frame.edit.FindLink(key.c_str()));
    ASSERT_GT(frame.ObjectCount(), 0);
    HWND old = frame.edit.m_hWnd;
    DWORD mask = frame.edit.GetEventMask();
    CRect place;
    frame.edit.GetWindowRect(&place);

    frame.edit.SetWindowText(L"");

    EXPECT_EQ(0, frame.edit.GetTextLengthEx(GTL_NUMCHARS));
    EXPECT_EQ(0, frame.ObjectCount());
    EXPECT_EQ(nullptr, frame.edit.FindLink(key.c_str())) << "the links went with their text";
    EXPECT_NE(old, frame.edit.m_hWnd) << "a long text is dropped with its window";
    EXPECT_EQ(1001, frame.edit.GetDlgCtrlID());
    EXPECT_TRUE(frame.edit.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(old));
    CRect now;
    frame.edit.GetWindowRect(&now);
    EXPECT_EQ(place, now);
    EXPECT_EQ(mask, frame.edit.GetEventMask());
    EXPECT_NE(0, frame.edit.GetStyle() & ES_READONLY);
    EXPECT_EQ(TRUE, frame.edit.SendMessage(EM_GETAUTOURLDETECT));
    // The background colour set before: setting it again answers the one before.
    EXPECT_EQ(RGB(250, 240, 230), (COLORREF)frame.edit.SendMessage(EM_SETBKGNDCOLOR, 0, RGB(250, 240, 230)));
    CSkinScrollWnd* skin = SkinScrollFrameOf(frame.edit.m_hWnd);
    ASSERT_NE(nullptr, skin) << "the skinned bars moved to the new window";
    EXPECT_EQ(frame.edit.m_hWnd, skin->m_control);
    EXPECT_EQ(nullptr, SkinScrollFrameOf(old));
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(old); })) << "the old window goes by the posted message";
    EXPECT_TRUE(::IsWindow(skin->m_hWnd)) << "the old window's end leaves the frame";

    // The new window works as the old one did: text, smileys, links.
    FillLong(frame, 2);
    EXPECT_EQ(2, frame.ObjectCount());
    EXPECT_NE(nullptr, frame.edit.FindLink(LinkKeyAtEnd(frame).c_str()));
}

// A long text with its receipt marks' pictures in several storage files.
void FillLongWithPictures(RichEditFrame& frame, const std::wstring& bmp, int pictures)
{
    FillLong(frame, 200);
    for (int i = 0; i < pictures; i++) {
        frame.edit.SetSel(-1, -1);
        frame.edit.ReplaceSel(L"x");
        ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str())) << i;
    }
}

// The picture files of an emptied text are closed and deleted after the
// clear, a few at a time (all at once they kept the thread from its input
// for hundreds of ms), also when the view is emptied again meanwhile or
// goes itself; no window is left behind.
TEST_F(RichEditEmptyTest, PictureFilesOfALongTextGoAfterTheClear)
{
    std::vector<BYTE> green(16 * 8 * 4, 0);
    for (size_t i = 1; i < green.size(); i += 4)
        green[i] = 128;
    std::wstring bmp = WriteBmp32(L"empty_marks.bmp", 16, 8, green);
    struct Case {
        const char* name;
        int clears;       // emptied this often, filled anew before each
        bool destroyed;   // the view goes before the files have gone
    };
    const Case kCases[] = {
        {"one clear", 1, false},
        {"cleared again while the files still go", 2, false},
        {"the view goes meanwhile", 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<HWND> old;
        {
            RichEditFrame frame;
            for (int i = 0; i < c.clears; i++) {
                FillLongWithPictures(frame, bmp, 150);
                ASSERT_GE(frame.edit.PictureFilesHeld(), 3);
                old.push_back(frame.edit.m_hWnd);
                frame.edit.SetWindowText(L"");
                EXPECT_EQ(0, frame.edit.GetTextLengthEx(GTL_NUMCHARS));
                EXPECT_EQ(0, frame.ObjectCount());
                EXPECT_GE(frame.edit.PictureFilesHeld(), 3) << "the files go after the clear";
            }
            if (!c.destroyed) {
                EXPECT_TRUE(PumpUntil([&] { return frame.edit.PictureFilesHeld() == 0; }));
                // The view works on: a new picture starts a new file.
                ASSERT_EQ(S_OK, frame.edit.InsertPicture(bmp.c_str()));
                EXPECT_EQ(1, frame.ObjectCount());
                EXPECT_EQ(1, frame.edit.PictureFilesHeld());
            }
        }
        for (HWND window : old)
            EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(window); })) << "no emptied window stays";
    }
}

TEST_F(RichEditEmptyTest, ShortTextIsEmptiedInPlace)
{
    RichEditFrame frame;
    FillLong(frame, 3);
    std::string key = LinkKeyAtEnd(frame);
    HWND old = frame.edit.m_hWnd;
    frame.edit.SetWindowText(L"");
    EXPECT_EQ(0, frame.edit.GetTextLengthEx(GTL_NUMCHARS));
    EXPECT_EQ(0, frame.ObjectCount());
    EXPECT_EQ(old, frame.edit.m_hWnd);
    EXPECT_EQ(nullptr, frame.edit.FindLink(key.c_str())) << "the links went with their text";
}

} // namespace
