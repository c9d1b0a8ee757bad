// Face codes becoming smiley objects of the real Blinkface.dll in a real
// rich edit: typed, received, two in one change, a selection, codes before
// the last object, smileys back to codes, an append to a long text, and a
// rich edit without the control.
#include "conversation/tests/conversation_test_support.h"

#include "conversation/face_aliases.h"
#include "conversation/face_files.h"

namespace {

class RichEditFacesTest : public ConversationTest {};

bool EndsWith(const std::wstring& text, const wchar_t* tail)
{
    size_t n = wcslen(tail);
    return text.size() >= n && _wcsicmp(text.c_str() + text.size() - n, tail) == 0;
}

TEST_F(RichEditFacesTest, FaceFilesComeFromTheSkin)
{
    EXPECT_TRUE(EndsWith(std::wstring(GetFaceFilePath(0).GetString()), L"\\themes\\blue\\zh-cn\\Face\\000.gif"));
    EXPECT_TRUE(EndsWith(std::wstring(GetFaceFilePath(35).GetString()), L"\\Face\\035.gif"));
    EXPECT_TRUE(GetFaceFilePath(36).IsEmpty()); // no such file
    EXPECT_TRUE(GetFaceFilePath(-1).IsEmpty());
}

TEST_F(RichEditFacesTest, TypedCodeBecomesOneSmiley)
{
    RichEditFrame frame;
    ASSERT_TRUE(frame.edit.HasSmileyControl());
    frame.Type(L";wx");
    ASSERT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(1u, frame.Text().size());
    EXPECT_EQ(0, frame.ObjectPosition(0));
    EXPECT_TRUE(EndsWith(frame.SmileyFile(0), L"\\Face\\000.gif")) << std::string(frame.SmileyFile(0).begin(), frame.SmileyFile(0).end());
}

TEST_F(RichEditFacesTest, TypedCodeFollowedByALetter)
{
    RichEditFrame frame;
    frame.Type(L"hi ;wxy");
    ASSERT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(3, frame.ObjectPosition(0));
    std::wstring text = frame.Text();
    ASSERT_EQ(5u, text.size());
    EXPECT_EQ(L"hi ", text.substr(0, 3));
    EXPECT_EQ(L'y', text[4]);
}

TEST_F(RichEditFacesTest, ChineseNameAndEmoticon)
{
    RichEditFrame frame;
    frame.Type(L";微笑 ;:'( ");
    ASSERT_EQ(2, frame.ObjectCount());
    EXPECT_TRUE(EndsWith(frame.SmileyFile(0), L"\\000.gif"));
    EXPECT_TRUE(EndsWith(frame.SmileyFile(1), L"\\014.gif"));
}

TEST_F(RichEditFacesTest, TwoCodesInOneChangeLandInPlace)
{
    RichEditFrame frame;
    frame.edit.ReplaceSel(L"a;wx;ka b");
    ASSERT_EQ(2, frame.ObjectCount());
    EXPECT_EQ(1, frame.ObjectPosition(0));
    EXPECT_EQ(2, frame.ObjectPosition(1));
    EXPECT_TRUE(EndsWith(frame.SmileyFile(0), L"\\000.gif"));
    EXPECT_TRUE(EndsWith(frame.SmileyFile(1), L"\\001.gif"));
    std::wstring text = frame.Text();
    ASSERT_EQ(5u, text.size());
    EXPECT_EQ(L'a', text[0]);
    EXPECT_EQ(L" b", text.substr(3));
}

TEST_F(RichEditFacesTest, ReceivedTextTurnsCodesIntoSmileys)
{
    RichEditFrame frame;
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 hello ;cy and ;" + Gbk(L"色") + "}";
    frame.edit.AppendRtf(rtf.data(), (int)rtf.size(), FALSE);
    ASSERT_EQ(2, frame.ObjectCount());
    EXPECT_TRUE(EndsWith(frame.SmileyFile(0), L"\\002.gif"));
    EXPECT_TRUE(EndsWith(frame.SmileyFile(1), L"\\007.gif"));
}

TEST_F(RichEditFacesTest, NonEmptySelectionSuppressesReplacement)
{
    RichEditFrame frame;
    frame.InsertQuietly(L";wx");
    frame.edit.SetSel(0, 1);
    frame.edit.ReplaceFaceCodes();
    EXPECT_EQ(0, frame.ObjectCount());
    frame.edit.SetSel(3, 3);
    frame.edit.ReplaceFaceCodes();
    EXPECT_EQ(1, frame.ObjectCount());
}

TEST_F(RichEditFacesTest, CodeBeforeTheLastObjectIsNotRescanned)
{
    RichEditFrame frame;
    frame.Type(L";ka");
    ASSERT_EQ(1, frame.ObjectCount());
    frame.edit.SetSel(0, 0);
    frame.InsertQuietly(L";wx "); // before the smiley
    frame.edit.SetSel(-1, -1);    // caret after the smiley
    frame.edit.ReplaceFaceCodes();
    EXPECT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(L";wx ", frame.Text().substr(0, 4));
    // With the caret before the smiley the code is seen.
    frame.edit.SetSel(3, 3);
    frame.edit.ReplaceFaceCodes();
    EXPECT_EQ(2, frame.ObjectCount());
}

TEST_F(RichEditFacesTest, LongTextIsScannedWhole)
{
    RichEditFrame frame;
    std::wstring text(700, L'x');
    text += L" ;dk";
    frame.edit.ReplaceSel(text.c_str());
    ASSERT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(701, frame.ObjectPosition(0));
}

// Every code of a message appended to a long conversation that has no
// object in it becomes a smiley: the cap is the message's, not the text's.
TEST_F(RichEditFacesTest, AppendAfterLongPlainTextTurnsEveryCode)
{
    RichEditFrame frame;
    frame.edit.SendMessage(EM_EXLIMITTEXT, 0, (LPARAM)-1);
    std::string line(98, 'x');
    line += "\r\n";
    std::string plain;
    for (int i = 0; i < 2500; i++)
        plain += line;
    frame.edit.AppendRtf(plain.data(), (int)plain.size(), TRUE);
    ASSERT_EQ(0, frame.ObjectCount());
    ASSERT_GT(frame.edit.GetWindowTextLength(), 240000);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 ;wx ;ka ;cy ;dk ;wx}";
    frame.edit.AppendRtf(rtf.data(), (int)rtf.size(), FALSE);
    EXPECT_EQ(5, frame.ObjectCount());
    EXPECT_FALSE(frame.edit.TakeFacesCapped());
}

TEST_F(RichEditFacesTest, UnknownOrUnfinishedCodesStayText)
{
    RichEditFrame frame;
    frame.Type(L";zz ;w ;");
    EXPECT_EQ(0, frame.ObjectCount());
    EXPECT_EQ(L";zz ;w ;", frame.Text());
}

// How a sender turns smileys back into codes: each object (last first)
// replaced by ';' and the code of the face its file names.
TEST_F(RichEditFacesTest, SmileysBackToFaceCodes)
{
    RichEditFrame frame;
    frame.Type(L"a;wx b;kz");
    ASSERT_EQ(2, frame.ObjectCount());
    for (int i = frame.ObjectCount() - 1; i >= 0; i--) {
        std::wstring file = frame.SmileyFile(i);
        int face = _wtoi(file.substr(file.size() - 7, 3).c_str());
        std::string code = Gbk(ChatFaceCodes[face]);
        LONG at = frame.ObjectPosition(i);
        DWORD mask = frame.edit.SetEventMask(0); // the scratch edit does not convert back
        frame.edit.ReplaceRange((int)code.size(), code.data(), at, at + 1);
        frame.edit.SetEventMask(mask);
    }
    EXPECT_EQ(0, frame.ObjectCount());
    EXPECT_EQ(L"a;wx b;kz", frame.Text());
}

// Without the smiley control (not registered) a rich edit still works and
// typed codes stay text.
TEST_F(RichEditFacesTest, MissingControlLeavesCodesAsText)
{
    ASSERT_EQ(0u, RunRegsvr32(true));
    {
        RichEditFrame frame;
        EXPECT_FALSE(frame.edit.HasSmileyControl());
        frame.Type(L";wx ok");
        EXPECT_EQ(0, frame.ObjectCount());
        EXPECT_EQ(L";wx ok", frame.Text());
        std::string rtf = "{\\rtf1 ;ka}";
        frame.edit.AppendRtf(rtf.data(), (int)rtf.size(), FALSE);
        EXPECT_EQ(L";wx ok;ka", frame.Text());
    }
    ASSERT_EQ(0u, RunRegsvr32(false));
    RichEditFrame again;
    EXPECT_TRUE(again.edit.HasSmileyControl());
}

} // namespace
