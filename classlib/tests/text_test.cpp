/*
 * text_test.cpp - CString: formatting, searching and editing, and the GBK
 * and UTF-8 conversions.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "classlib/text.h"

namespace {

TEST(Text, FormatUsesThePlatformConventions)
{
    struct Case {
        CString got;
        const wchar_t* want;
    };
    CString a, b, c, d, e;
    // The numeric cases here come from format flags. %05.1f pads 3.1 with zeros to five characters
    // ("003.1"), and %-3d left-aligns 7 in three columns ("7  ").
    a.Format(L"%d", 32908);
    b.Format(L"%s=%S", L"宽", "narrow");
    c.Format(L"%I64X", 0x1234ABCDEF01ULL);
    d.Format(L"%05.1f|%-3d|", 3.14159, 7);
    e.Format(L"%s", CString(L"x", 1).GetString());
    // AppendFormat adds to what Format left, so e becomes "x" followed by "-2".
    e.AppendFormat(L"-%d", 2);
    Case cases[] = {{a, L"32908"}, {b, L"宽=narrow"}, {c, L"1234ABCDEF01"}, {d, L"003.1|7  |"}, {e, L"x-2"}};
    for (const Case& k : cases)
        EXPECT_STREQ(k.want, k.got.GetString());
}

TEST(Text, FormatGrowsForLongResults)
{
    // 5000 characters plus the two brackets exceed FormatV's first 256-character buffer. The
    // buffer doubles to 8192 before the 5002-character result fits.
    CString longText(L'字', 5000);
    CString formatted;
    formatted.Format(L"<%s>", longText.GetString());
    EXPECT_EQ(5002, formatted.GetLength());
    EXPECT_EQ(L'>', formatted[5001]);
}

TEST(Text, SearchingAndCutting)
{
    CString s(L"ab,cd,,ef");
    EXPECT_EQ(2, s.Find(L','));
    EXPECT_EQ(5, s.Find(L',', 3));
    EXPECT_EQ(3, s.Find(L"cd"));
    EXPECT_EQ(-1, s.Find(L"zz"));
    // A start past the end returns -1 instead of reading out of range.
    EXPECT_EQ(-1, s.Find(L',', 100));
    EXPECT_EQ(6, s.ReverseFind(L','));
    EXPECT_EQ(CString(L"cd"), s.Mid(3, 2));
    EXPECT_EQ(CString(L"ef"), s.Right(2));
    // Counts longer than the text are clamped, so the whole string comes back.
    EXPECT_EQ(CString(L"ab,cd,,ef"), s.Right(100));
    EXPECT_EQ(CString(L""), s.Mid(100));
    EXPECT_EQ(CString(L"ab"), s.Left(2));
    int start = 0;
    CString tokens;
    // Tokenize skips runs of separators, so ",," yields no empty token. The loop checks start
    // before the body and ends once start turns -1 after "ef".
    for (CString t = s.Tokenize(L",", start); start != -1; t = s.Tokenize(L",", start))
        tokens += t + L"|";
    EXPECT_EQ(CString(L"ab|cd|ef|"), tokens);
}

TEST(Text, EditingInPlace)
{
    CString s(L"  一二 三  ");
    s.Trim();
    EXPECT_EQ(CString(L"一二 三"), s);
    EXPECT_EQ(1, s.Replace(L"二", L"22"));
    EXPECT_EQ(CString(L"一22 三"), s);
    // The earlier Replace put two '2' characters into the text, and both change.
    EXPECT_EQ(2, s.Replace(L'2', L'x'));
    EXPECT_EQ(2, s.Remove(L'x'));
    s.Insert(1, L"[");
    // Insert puts "[" after the first character, then Delete(0) removes that first character,
    // leaving "[ 三".
    s.Delete(0);
    EXPECT_EQ(CString(L"[ 三"), s);
    CString t(L"aaa");
    // Each search resumes after the text just inserted, so each of the three original characters
    // is replaced exactly once.
    EXPECT_EQ(3, t.Replace(L"a", L"aa")); // the replacement is not searched again
    EXPECT_EQ(CString(L"aaaaaa"), t);
    CString u(L"MiXeD");
    // MakeLower runs on a copy, so u keeps its mixed case for the two comparisons that follow.
    EXPECT_EQ(CString(L"mixed"), CString(u).MakeLower());
    EXPECT_EQ(0, u.CompareNoCase(L"mixed"));
    EXPECT_NE(0, u.Compare(L"mixed"));
}

TEST(Text, BufferAccess)
{
    CString s;
    wchar_t* buffer = s.GetBuffer(10);
    wcscpy(buffer, L"hello");
    // With no length, ReleaseBuffer cuts at the first NUL, so the 10-character buffer shrinks to
    // the 5 written characters.
    s.ReleaseBuffer();
    EXPECT_EQ(5, s.GetLength());
    buffer = s.GetBuffer(0);
    buffer[1] = L'E';
    // An explicit length keeps exactly three characters of the edited buffer.
    s.ReleaseBuffer(3);
    EXPECT_EQ(CString(L"hEl"), s);
}

TEST(Text, GbkAndUtf8Conversions)
{
    const char gbk[] = "\xC4\xE3\xBA\xC3 hello";  // 你好 hello
    const char utf8[] = "\xE4\xBD\xA0\xE5\xA5\xBD hello";
    CString fromGbk = CString::FromGbk(gbk);
    EXPECT_EQ(CString(L"你好 hello"), fromGbk);
    EXPECT_EQ(fromGbk, CString::FromUtf8(utf8));
    // Both copies are heap blocks from DupCodePage and are released with free.
    char* backGbk = fromGbk.DupGbk();
    char* backUtf8 = fromGbk.DupUtf8();
    ASSERT_NE(nullptr, backGbk);
    ASSERT_NE(nullptr, backUtf8);
    EXPECT_STREQ(gbk, backGbk);
    EXPECT_STREQ(utf8, backUtf8);
    free(backGbk);
    free(backUtf8);
    EXPECT_TRUE(CString::FromGbk(NULL).IsEmpty());
    // A length of 2 bytes converts only the first character of the GBK text.
    EXPECT_EQ(CString(L"你"), CString::FromGbk(gbk, 2));
    // Even an empty string gives a heap block holding an empty text, not NULL.
    char* empty = CString().DupGbk();
    ASSERT_NE(nullptr, empty);
    EXPECT_STREQ("", empty);
    free(empty);
}

TEST(Text, CopyToCodePageCutsAtWholeCharacters)
{
    // In GBK this text needs 6 bytes, one for each Latin letter and two for each Chinese
    // character, as the first case shows.
    CString s(L"ab你好");
    char buffer[16];
    struct Case {
        int size;
        int written;
        const char* text;
    } cases[] = {
        {16, 6, "ab\xC4\xE3\xBA\xC3"},
        {6, 4, "ab\xC4\xE3"},  // 好 would leave no room for the NUL
        {4, 2, "ab"},          // half a character is never written
        {1, 0, ""},
    };
    for (const Case& c : cases) {
        // The buffer is filled with 'x' first, so each case shows that the terminator really is
        // written.
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(c.written, s.CopyToCodePage(CP_GBK, buffer, c.size)) << c.size;
        EXPECT_STREQ(c.text, buffer) << c.size;
    }
    // A NULL buffer writes nothing and returns 0.
    EXPECT_EQ(0, s.CopyToCodePage(CP_GBK, NULL, 10));
}

} // namespace
