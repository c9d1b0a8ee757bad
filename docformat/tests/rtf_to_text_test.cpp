/*
 * rtf_to_text_test.cpp - ConvertRtfToText: hand-written bodies, bodies
 * recorded from a real Rich Edit 2.0 (fixtures/), and hostile input.
 */
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "docformat/rtf_to_text.h"
#include "docformat/tests/support/richedit_host.h"

namespace {

std::string RtfText(const std::string& rtf)
{
    char* text = ConvertRtfToText(rtf.c_str());
    EXPECT_NE(text, nullptr);
    std::string result = text ? text : "";
    free(text);
    return result;
}

TEST(ConvertRtfToText, NullInputGivesNull)
{
    EXPECT_EQ(ConvertRtfToText(NULL), nullptr);
}

TEST(ConvertRtfToText, HandWrittenBodies)
{
    struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1}", ""},
        {"", ""},
        {"{\\rtf1 Hello\\par World}", "Hello\nWorld"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3}", "\xc4\xe3\xba\xc3"},
        {"{\\rtf1\\ansi\\ansicpg936 \\u20320?\\u22909?}", "\xc4\xe3\xba\xc3"},
        {"{\\rtf1 a\xc4\xe3" "b}", "ab"}, /* unescaped bytes carry no text */
        {"{\\rtf1 \\ldblquote Hi\\rdblquote}", "Hi"},
        {"{\\rtf1 {\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue255;}\\cf1\\b Blue\\b0\\par}",
         "Blue\n"},
        {"{\\rtf1 \\intbl a\\cell b\\cell\\row\\pard c}",
         "\r\n-----------------------------------\r\n| a | b |\r\n-----------------------------------\r\nc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfText(c.rtf), c.text) << c.rtf;
}

/* \'xx bytes are decoded by the code page of their run's font: its
   \fcharset, else the document's \ansicpg, else GBK; the text stays GBK
   ("?" for what GBK lacks). */
TEST(ConvertRtfToText, EscapedBytesFollowTheRunsCharacterSet)
{
    const std::string fonts = "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}"
                              "{\\f2\\fcharset136{\\*\\panose 02020500000000000000} PMingLiU;}{\\f3 NoSet;}"
                              "{\\f4\\fcharset1 DefaultSet;}{\\f5\\fcharset204 Cyr;}}";
    const std::string head936 = "{\\rtf1\\ansi\\ansicpg936\\deff0" + fonts;
    const std::string head1252 = "{\\rtf1\\ansi\\ansicpg1252\\deff0" + fonts;
    struct {
        const char* name;
        std::string rtf;
        const char* text;
    } cases[] = {
        {"GbkRun", head936 + "\\f0 \\'c4\\'e3\\'80}", "\xc4\xe3\x80"},
        {"LatinRunAccent", head936 + "\\f1 caf\\'e9 ok}", "caf\xa8\xa6 ok"},
        {"LatinRunEuro", head936 + "\\f1 \\'80 5}", "\x80 5"},
        {"LatinRunNotInGbk", head936 + "\\f1 Gr\\'f6\\'dfe}", "Gr??e"},
        {"LatinThenGbkRun", head936 + "\\f1\\'e9\\f0\\'c4\\'e3}", "\xa8\xa6\xc4\xe3"},
        {"Big5RunEscaped", head936 + "\\f2 \\'c1\\'63\\'c5\\'e9 \\'b1\\'69\\'c4\\'52}", "\xb7\xb1\xf3\x77 \x8f\x88\xfb\x90"},
        {"Big5RunLiteralTrail", head936 + "\\f2 \\'c1c\\'c5\\'e9}", "\xb7\xb1\xf3\x77"},
        {"Big5RunEscapedBraceTrail", head936 + "\\f2 \\'a6\\{}", "\xd6\xdd"},
        {"Big5LeadCutByControlWord", head936 + "\\f2 \\'c1\\par x}", "\nx"},
        {"CyrillicRun", head936 + "\\f5 \\'c4\\'e0}", "\xa7\xa5\xa7\xd1"},
        {"NoSetTakesDocument936", head936 + "\\f3 \\'c4\\'e3}", "\xc4\xe3"},
        {"NoSetTakesDocument1252", head1252 + "\\f3 \\'e9}", "\xa8\xa6"},
        {"DefaultSetTakesDocument", head1252 + "\\f4 \\'e9}", "\xa8\xa6"},
        {"DefaultFontWithoutF", "{\\rtf1\\ansi\\ansicpg936\\deff1" + fonts + "\\'e9}", "\xa8\xa6"},
        {"PlainReturnsToDefaultFont", head936 + "\\f1\\'e9\\plain\\'c4\\'e3}", "\xa8\xa6\xc4\xe3"},
        {"GroupRestoresFont", head936 + "{\\f1\\'e9}\\'c4\\'e3}", "\xa8\xa6\xc4\xe3"},
        {"NoFontTableNoCodePage", "{\\rtf1 \\'c4\\'e3}", "\xc4\xe3"},
        {"UnknownFontNumber", head1252 + "\\f9 \\'e9}", "\xa8\xa6"},
        {"FallbackAfterUnicodeInLatinRun", head936 + "\\f1 \\u233\\'e9 x}", "\xa8\xa6 x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfText(c.rtf), c.text) << c.name << "\n" << c.rtf;
}

/* What Wine's and Windows' rich edits write for Latin letters, the euro sign
   and traditional characters, in the fonts a chat may use. */
TEST(ConvertRtfToText, RichEditRunsOfOtherCharacterSets)
{
    const wchar_t text[] = L"a \u7e41\u9ad4 \u5f35\u9e97 \u20ac \u00e9 z";
    const char expected[] = "a \xb7\xb1\xf3\x77 \x8f\x88\xfb\x90 \x80 \xa8\xa6 z\n";
    const struct {
        const wchar_t* face;
        BYTE charset;
    } fonts[] = {{L"SimSun", GB2312_CHARSET}, {L"Arial", ANSI_CHARSET}, {L"PMingLiU", CHINESEBIG5_CHARSET},
                 {L"SimSun", DEFAULT_CHARSET}};
    for (const auto& font : fonts) {
        RichEditHost host;
        ASSERT_TRUE(host.Ok());
        CHARFORMAT2W format = RichEditFormat(font.face, 10, 0, CLR_INVALID, font.charset);
        host.Append(text, &format);
        std::string rtf = host.StreamOutRtf();
        std::string plain = RtfText(rtf);
        if (font.charset == CHINESEBIG5_CHARSET) {
            /* Big5 has no euro sign and no e acute: the rich edit writes
               what it put in their place. */
            EXPECT_EQ(plain.substr(0, 14), std::string(expected, 14)) << rtf;
        } else {
            EXPECT_EQ(plain, expected) << (int)font.charset << "\n" << rtf;
        }
    }
}

TEST(ConvertRtfToText, RichEditFixtures)
{
    /* Recorded from Rich Edit 2.0 by docformat_fixture_maker; the expected
       texts are GBK, as the message log receives them. */
    for (int sample = 0; sample < SAMPLE_COUNT; sample++) {
        std::string name = RichEditSampleName(sample);
        std::string rtf = ReadFixtureFile(name);
        ASSERT_FALSE(rtf.empty()) << name;
        EXPECT_EQ(RtfText(rtf), SampleExpectedText(sample)) << name;
    }
}

TEST(ConvertRtfToTextHostile, TenMegabyteBody)
{
    std::string rtf = "{\\rtf1\\ansi ";
    std::string expected;
    while (rtf.size() < 10 * 1024 * 1024) {
        rtf += "{\\b chunk} \\'c4\\'e3\\par ";
        expected += "chunk \xc4\xe3\n";
    }
    rtf += "}";
    EXPECT_EQ(RtfText(rtf), expected);
}

TEST(ConvertRtfToTextHostile, MalformedBodiesGivePartialText)
{
    struct {
        const char* name;
        std::string rtf;
        std::string text;
    } cases[] = {
        {"unbalanced closing", "}}}{\\rtf1 a}}}b", "ab"},
        {"unclosed groups", "{\\rtf1{{{{ a\\par b", " a\nb"},
        {"unknown words", "{\\rtf1\\foo\\bar12\\baz-3 x\\qux}", "x"},
        {"truncated escape", "{\\rtf1 ok\\'c", "ok"},
        {"bare backslash at end", "{\\rtf1 ok\\", "ok"},
        {"unterminated destination", "{\\rtf1 ok{\\*\\foo never closed", "ok"},
        {"unterminated colour table", "{\\rtf1 ok{\\colortbl;\\red1", "ok"},
        {"long word", "{\\rtf1 a\\" + std::string(1 << 20, 'z') + " b}", "ab"},
        {"long parameter", "{\\rtf1 a\\b" + std::string(1 << 20, '9') + " b}", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RtfText(c.rtf), c.text) << c.name;
}

TEST(ConvertRtfToTextHostile, DeepNestingStaysSmall)
{
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    before.cb = after.cb = sizeof before;
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
    /* Ten million opening braces, and a style change at the bottom. */
    std::string rtf(10 * 1024 * 1024, '{');
    rtf += "\\b deep";
    EXPECT_EQ(RtfText(rtf), "deep");
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
    /* The input and the output buffer take some tens of megabytes; per-level
       style copies would need gigabytes. (Wine keeps the peak of the working
       set, not that of the page-file usage.) */
    EXPECT_LT(after.PeakWorkingSetSize - before.WorkingSetSize, (SIZE_T)256 * 1024 * 1024);
}

/* Peak working set that converting rtf adds (Wine keeps the peak of the
   working set, not that of the page-file usage). */
SIZE_T PeakGrowthOfConverting(const std::string& rtf, const std::string& expected)
{
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    before.cb = after.cb = sizeof before;
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
    EXPECT_EQ(RtfText(rtf), expected);
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
    return after.PeakWorkingSetSize > before.WorkingSetSize ? after.PeakWorkingSetSize - before.WorkingSetSize : 0;
}

TEST(ConvertRtfToTextHostile, RepeatedColourTablesStaySmall)
{
    /* 100,000 one-entry tables (1.2 MB): each closes its group, and the
       entries add up in one table of 100,000 colours. Were each group left
       open with its own copy of all colours before it, they would take
       some 80 GB. */
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 100000; i++)
        rtf += "{\\colortbl;}";
    rtf += "{\\colortbl\\red255\\green0\\blue0;}\\cf100000 red}after";
    EXPECT_LT(PeakGrowthOfConverting(rtf, "redafter"), (SIZE_T)64 * 1024 * 1024);
}

TEST(ConvertRtfToTextHostile, LargeColourTableWithManyGroupsStaysSmall)
{
    /* A table of 50,000 colours, then groups that copy the style or read a
       table of their own: no group copies the 50,000 entries. */
    std::string rtf = "{\\rtf1{\\colortbl";
    for (int i = 0; i < 50000; i++)
        rtf += "\\red1;";
    rtf += "}";
    for (int i = 0; i < 20000; i++)
        rtf += "{\\b b}{{\\colortbl;}\\cf50000 c}";
    rtf += "}";
    std::string expected;
    for (int i = 0; i < 20000; i++)
        expected += "bc";
    EXPECT_LT(PeakGrowthOfConverting(rtf, expected), (SIZE_T)64 * 1024 * 1024);
}

/*
 * Random bodies made of letters, spaces, "\par " and braces, against a naive
 * reference: letters and spaces stay, "\par " is LF, braces vanish.
 */
TEST(ConvertRtfToTextHostile, RandomBodiesMatchNaiveReference)
{
    std::mt19937 random(20120202);
    const char* const tokens[] = {"a", "b", "Z", " ", "\\par ", "{", "}", "}}", "{{{"};
    const int tokenCount = sizeof tokens / sizeof tokens[0];
    for (int round = 0; round < 200; round++) {
        std::string rtf, expected;
        int length = (int)(random() % 400);
        for (int i = 0; i < length; i++) {
            std::string token = tokens[random() % tokenCount];
            rtf += token;
            if (token == "\\par ")
                expected += "\n";
            else if (token[0] != '{' && token[0] != '}')
                expected += token;
        }
        ASSERT_EQ(RtfText(rtf), expected) << rtf;
    }
}

}  // namespace
