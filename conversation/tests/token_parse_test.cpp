// CTokenParse: the table built from the alias texts and the matching of
// typed text after a ';', as a table of cases.
#include <gtest/gtest.h>

#include "conversation/face_aliases.h"
#include "conversation/token_parse.h"

namespace {

struct MatchCase {
    const wchar_t* text;
    int face;   // -1: no match
    int length; // alias length when matched
};

class TokenParseTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(TokenParseTest, MatchesTypedText)
{
    CTokenParse parse;
    parse.Init();
    const MatchCase& c = GetParam();
    unsigned int answer = parse.Match(c.text);
    if (c.face < 0) {
        EXPECT_EQ((unsigned)TOKEN_NO_FACE, answer & 0xFFFF) << "text: " << (c.text ? "" : "(null)");
    } else {
        EXPECT_EQ((unsigned)c.face, answer & 0xFFFF);
        EXPECT_EQ((unsigned)c.length, answer >> 16);
    }
}

const MatchCase kCases[] = {
    {L"微笑 ", 0, 2},     // Chinese name, ended by a space
    {L"wx", 0, 2},        // code at the very end of the text
    {L"wxq", 0, 2},       // no alias begins with "wxq"
    {L"wxy", 0, 2},
    {L"w", -1, 0},        // "w" is no alias and the text ended
    {L"色", 7, 1},        // one-character name: its padding is no part of it
    {L"色 好", 7, 1},
    {L":O", 0, 2},        // shared emoticons pick the lowest face
    {L":<", 10, 2},
    {L":'(", 14, 3},
    {L":'( ", 14, 3},
    {L"8-)", 4, 3},
    {L":|", 3, 2},
    {L"", -1, 0},         // empty text
    {L" wx", -1, 0},      // separator right after the ';'
    {L";wx", -1, 0},
    {L"\twx", -1, 0},
    {L"kz;", 35, 2},      // ended by the next ';'
    {L"xi\r\n", 32, 2},
    {L"笑", 32, 1},
    {L"坏笑", 25, 2},
    {L"abc", -1, 0},
    {L"WX", -1, 0},       // case matters
    {L"yu", 34, 2},
    {L"y", -1, 0},        // yh, yu, yw, yx all begin with y
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenParseTest, ::testing::ValuesIn(kCases));

TEST(TokenParseTable, HoldsEveryAliasSortedByAliasThenFace)
{
    CTokenParse parse;
    parse.Init();
    const auto& entries = parse.Entries();
    ASSERT_EQ(108u, entries.size());
    for (size_t i = 1; i < entries.size(); i++) {
        int order = entries[i - 1].alias.compare(entries[i].alias);
        EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].face < entries[i].face)) << i;
    }
    // Every face's code is ';' and its third alias, and the code table agrees.
    for (int face = 0; face < FACE_COUNT; face++) {
        ASSERT_EQ(L';', ChatFaceCodes[face][0]) << face;
        unsigned int answer = parse.Match(ChatFaceCodes[face] + 1);
        EXPECT_EQ((unsigned)face, answer & 0xFFFF) << face;
        EXPECT_EQ(2u, answer >> 16) << face;
    }
}

TEST(TokenParseTable, InitTwiceGivesTheSameTable)
{
    CTokenParse parse;
    parse.Init();
    parse.Init();
    EXPECT_EQ(108u, parse.Entries().size());
}

TEST(TokenParseTable, NullTextMatchesNothing)
{
    CTokenParse parse;
    parse.Init();
    EXPECT_EQ((unsigned)TOKEN_NO_FACE, parse.Match(NULL) & 0xFFFF);
}

} // namespace
