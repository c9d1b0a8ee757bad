/*
 * html_reader_test.cpp - the HTML reader, its tag handlers and entities,
 * seen through the events a recording writer receives.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "docformat/html_reader.h"
#include "docformat/tests/support/recording_writer.h"

using DoxEngine::HtmlReader;
using DoxEngine::Logger;

namespace {

RecordingWriter ReadHtml(const std::string& html)
{
    // Reading continues until Read returns false. The further Read checked below must also return
    // false, so every case also checks that the reader stays finished.
    RecordingWriter writer;
    std::istringstream in(html);
    HtmlReader reader(in, writer, Logger());
    while (reader.Read()) {
    }
    EXPECT_FALSE(reader.Read());
    return writer;
}

// One case holds the test name gtest shows, the input, and the exact events the RecordingWriter
// must record. As the cases show, "c233" is the character 233 and "p0" is a paragraph.
struct HtmlCase {
    const char* name;
    std::string html;
    Events events;
};

// Only the name is printed, so a failure names its case instead of dumping the input and events.
void PrintTo(const HtmlCase& c, std::ostream* out)
{
    *out << c.name;
}

class HtmlEvents : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlEvents, EmitsExactly)
{
    EXPECT_EQ(ReadHtml(GetParam().html).events, GetParam().events);
}

// Each case's name becomes its test name through the lambda at the end. ByteOrderMarkDropped and
// GbkLeadByteKept together show that only the full EF BB BF mark is dropped: EF A3 is kept and
// recorded as the signed values -17 and -93.
INSTANTIATE_TEST_SUITE_P(
    Reader, HtmlEvents,
    ::testing::Values(
        HtmlCase{"NamedEntity", "&eacute;", {"c233"}},
        HtmlCase{"DecimalReference", "&#233;", {"c233"}},
        HtmlCase{"HexReference", "&#xE9;&#Xe9;", {"c233", "c233"}},
        HtmlCase{"EntityCaseMatters", "&Eacute;&EACUTE;x", {"c201", "c120"}},
        HtmlCase{"MarkupEntities", "&quot;&amp;&lt;&gt;", {"c34", "c38", "c60", "c62"}},
        HtmlCase{"EntityWithoutSemicolon", "&amp x", {"c38", "c32", "c120"}},
        HtmlCase{"UnknownEntityWritesNothing", "&bogus;x", {"c120"}},
        HtmlCase{"LoneAmpersandIsText", "a & b", {"c97", "c32", "c38", "c32", "c98"}},
        HtmlCase{"EntityCutByEnd", "x&amp", {"c120"}},
        HtmlCase{"EmptyOrHugeReferenceWritesNothing", "&#;&#x;&#0;&#99999999999;&#x110000;y", {"c121"}},
        HtmlCase{"BoldTagsAnyCase", "<B>bold</B>", {"sBj0#auto", "c98", "c111", "c108", "c100", PLAIN_STYLE}},
        HtmlCase{"ItalicUnderline", "<i><u>x</u></i>", {"sIj0#auto", "sIUj0#auto", "c120", "sIj0#auto", PLAIN_STYLE}},
        HtmlCase{"ScriptDropped", "<script>var a;</script>text", {"c116", "c101", "c120", "c116"}},
        HtmlCase{"IframeDropsNamedButNotNumeric", "<iframe>a&amp;&#66;</iframe>", {"c66"}},
        HtmlCase{"CommentSkipped", "<!-- a > b -->x", {"c120"}},
        HtmlCase{"UnterminatedComment", "a<!-- never", {"c97"}},
        HtmlCase{"EmptyCommentsEndAtOnce", "<!-->a<!--->b", {"c97", "c98"}},
        HtmlCase{"ByteOrderMarkDropped", "\xef\xbb\xbfx", {"c120"}},
        HtmlCase{"GbkLeadByteKept", "\xef\xa3x", {"c-17", "c-93", "c120"}},
        HtmlCase{"LineBreaksCollapse", "a\n\n\r\nb", {"c97", "c32", "c98"}},
        HtmlCase{"LeadingLineBreakIgnored", "\na", {"c97"}},
        HtmlCase{"CodePageBytesPass", "\xc4\xe3", {"c-60", "c-29"}},
        HtmlCase{"ListItem", "<li>one</li>", {"c42", "c111", "c110", "c101", "p0"}},
        HtmlCase{"BreakForms", "<br><br /><BR/></br>", {"p0", "p0", "p0", "p0"}},
        HtmlCase{"ParagraphOpening", "<p>a</p>", {"p1", "c97"}},
        HtmlCase{"Table",
                 "<table><tr><td>a</td><th>b</th></tr></table>",
                 {"t0", "t3", "t1", "c97", "t2", "t1", "c98", "t2", "t4", "t5"}},
        HtmlCase{"SelfClosingTableTagsDoNothing", "<table/><tr /><td/>", {}},
        HtmlCase{"CenterAndEnd", "<center>a</center>", {"sj2#auto", "c97", PLAIN_STYLE}},
        HtmlCase{"DivAlign",
                 "<div align=right>a</div><DIV ALIGN=\"Center\">b</div><div align='justify'>c<div>d",
                 {"sj3#auto", "c97", PLAIN_STYLE, "sj2#auto", "c98", PLAIN_STYLE, "sj4#auto", "c99", "sj4#auto",
                  "c100"}},
        HtmlCase{"UnknownAndEmptyTags", "<>a<foo bar>b<!DOCTYPE html>c", {"c97", "c98", "c99"}},
        HtmlCase{"TagCutByEndStillCounts", "a<b", {"c97", "sBj0#auto"}},
        HtmlCase{"UnclosedTagsKeepStyle", "<b><i>x", {"sBj0#auto", "sBIj0#auto", "c120"}}),
    [](const ::testing::TestParamInfo<HtmlCase>& info) { return std::string(info.param.name); });

TEST(HtmlReaderHostile, LongInputsEndCleanly)
{
    // The string is "a<" followed by 1,048,576 x's, a tag that never closes before the input ends.
    // Only the "a" before it may come through.
    std::string longTag = "a<" + std::string(1 << 20, 'x');
    EXPECT_EQ(ReadHtml(longTag).Text(), "a");
    // The entity name is a megabyte long before its semicolon. It writes nothing, and the "b"
    // after it is still read.
    std::string longEntity = "&" + std::string(1 << 20, 'x') + ";b";
    EXPECT_EQ(ReadHtml(longEntity).Text(), "b");
    std::string manyTags;
    // This builds 100,000 repeats of nested and stray tags, about 1.9 MB, with script opened over
    // and over. The only text expected is the "z" after the final </script>.
    for (int i = 0; i < 100000; i++)
        manyTags += "<b><td><script></i>";
    RecordingWriter writer = ReadHtml(manyTags + "</script>z");
    EXPECT_EQ(writer.Text(), "z");
}

}  // namespace
