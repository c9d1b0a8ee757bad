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
