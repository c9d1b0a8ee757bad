/*
 * rtf_reader_test.cpp - the RTF reader, its style and its control-word
 * handlers, seen through the events a recording writer receives.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "docformat/rtf_reader.h"
#include "docformat/tests/support/recording_writer.h"

using DoxEngine::Logger;
using DoxEngine::RtfReader;

namespace {

/* Reads rtf to its end with levels 1 and 2 of the logger recorded. */
struct RtfRun {
    // The members writer, log1 and log2 are built before this body runs, so the logger and reader
    // can be handed them here. The whole input is read in the constructor: Read is called until it
    // returns false, so a test only ever sees the finished event list and logs. The extra Read
    // afterwards checks that a reader at its end keeps returning false rather than starting over
    // or emitting more events.
    explicit RtfRun(const std::string& rtf)
    {
        Logger logger;
        logger.Register(1, &log1);
        logger.Register(2, &log2);
        std::istringstream in(rtf);
        RtfReader reader(in, writer, logger);
        while (reader.Read()) {
        }
        EXPECT_FALSE(reader.Read()); /* stays at the end */
    }
    // Receives every event the reader emits; tests compare its whole events list or filter it with
    // Only.
    RecordingWriter writer;
    std::ostringstream log1;
    std::ostringstream log2;
};

// One parameterised case: a name used for the test's suffix and in failure output, the RTF input,
// and the complete event list the writer must end up with.
struct EventCase {
    const char* name;
    const char* rtf;
    Events events;
};

// gtest finds this overload by argument-dependent lookup when it prints a parameter; printing only
// the name keeps failure output to the case's label instead of its raw input.
void PrintTo(const EventCase& c, std::ostream* out)
{
    *out << c.name;
}

class RtfEvents : public ::testing::TestWithParam<EventCase> {};

// The whole event list is compared, so an extra, missing or reordered event anywhere fails the
// case, not only wrong text.
TEST_P(RtfEvents, EmitsExactly)
{
    RtfRun run(GetParam().rtf);
    EXPECT_EQ(run.writer.events, GetParam().events);
}

// Each closing brace emits a style event even when nothing changed: in NestedGroupsRestoreInOrder,
// "{{\b{\i x}y}}z" gives bold, bold-italic, x, bold again at the first '}', y, then PLAIN_STYLE at
// each of the two remaining '}' before z. The lambda names every instance from its case name, so
// names must stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    Reader, RtfEvents,
    ::testing::Values(
        EventCase{"BoldWithParameter", "\\b1 x", {"sBj0#auto", "c120"}},
        EventCase{"BoldWithoutParameter", "\\b x", {"sBj0#auto", "c120"}},
        EventCase{"BoldCleared", "\\b\\b0 x", {"sBj0#auto", PLAIN_STYLE, "c120"}},
        EventCase{"ItalicUnderlineAndNone", "\\i\\ul x\\ulnone y", {"sIj0#auto", "sIUj0#auto", "c120", "sIj0#auto", "c121"}},
        EventCase{"PlainClearsEmphasis", "\\b\\i\\plain x", {"sBj0#auto", "sBIj0#auto", PLAIN_STYLE, "c120"}},
        EventCase{"GroupRestoresStyle", "{\\b x}y", {"sBj0#auto", "c120", PLAIN_STYLE, "c121"}},
        EventCase{"NestedGroupsRestoreInOrder",
                  "{{\\b{\\i x}y}}z",
                  {"sBj0#auto", "sBIj0#auto", "c120", "sBj0#auto", "c121", PLAIN_STYLE, PLAIN_STYLE, "c122"}},
        EventCase{"SiblingGroupsStartFromTheSavedStyle",
                  "{\\b x}{\\i y}{{\\ul z}}w",
                  {"sBj0#auto", "c120", PLAIN_STYLE, "sIj0#auto", "c121", PLAIN_STYLE, "sUj0#auto", "c122", PLAIN_STYLE,
                   PLAIN_STYLE, "c119"}},
        EventCase{"ParagraphBreak", "a\\par b", {"c97", "p0", "c98"}},
        EventCase{"LineBreaksInSourceIgnored", "a\r\nb", {"c97", "c98"}},
        EventCase{"ControlSymbols", "\\\\\\{\\}", {"c92", "c123", "c125"}},
        EventCase{"SemicolonSymbol", "\\; x", {"c59", "c120"}},
        EventCase{"TypographicCharacters",
                  "\\lquote\\rquote\\ldblquote Hi\\rdblquote\\bullet\\endash\\emdash ",
                  {"c145", "c146", "c147", "c72", "c105", "c148", "c149", "c150", "c151"}},
        EventCase{"HexEscapeLowerCase", "\\'e3", {"c-29"}},
        EventCase{"HexEscapeUpperCase", "\\'C4\\'E3", {"c-60", "c-29"}},
        EventCase{"HexEscapeAscii", "\\'41", {"c65"}},
        EventCase{"UnescapedHighByteDropped", "a\xe3" "b", {"c97", "c98"}},
        EventCase{"TabAndControlCharactersDropped", "a\tb\x01" "c", {"c97", "c98", "c99"}},
        EventCase{"NulEscapeDropped", "\\'00x", {"c120"}},
        EventCase{"TruncatedEscapeAtEnd", "ab\\'c", {"c97", "c98"}},
        EventCase{"BrokenEscapeKeepsBrace", "{\\b\\'4}x", {"sBj0#auto", PLAIN_STYLE, "c120"}},
        EventCase{"WordAtEndIsDropped", "x\\b", {"c120"}},
        EventCase{"FontTableSkipped", "{\\fonttbl{\\f0 Arial;}}text", {"c116", "c101", "c120", "c116"}},
        EventCase{"StarDestinationSkipped", "{\\*\\generator Riched20 5.50;}ok", {"c111", "c107"}},
        EventCase{"EscapedBraceInSkippedGroup", "{\\*\\foo \\{}ok", {"c111", "c107"}},
        EventCase{"PictureSkipped", "{\\pict\\wmetafile8 0a1b{2c}3d}!", {"c33"}},
        EventCase{"ColourFromTable",
                  "{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x\\cf0 y",
                  {"sj0#FF0000", "c120", PLAIN_STYLE, "c121"}},
        EventCase{"ColourTableGroupEndsItsGroup",
                  "{\\b{\\colortbl;\\red255\\green0\\blue0;}\\cf1 x}y",
                  {"sBj0#auto", "sBj0#FF0000", "c120", PLAIN_STYLE, "c121"}},
        EventCase{"ColourTablesAddUp",
                  "{\\colortbl;}{\\colortbl\\red0\\green0\\blue255;}\\cf1 x",
                  {"sj0#0000FF", "c120"}},
        EventCase{"JustifyWords",
                  "\\qc a\\qr b\\ql c\\qc0 d",
                  {"sj2#auto", "c97", "sj3#auto", "c98", "sj1#auto", "c99", PLAIN_STYLE, "c100"}},
        EventCase{"TableOpensLazilyAndPardClosesIt",
                  "\\intbl x\\pard y",
                  {PLAIN_STYLE, "t0", "t3", "t1", "c120", PLAIN_STYLE, "t5", "c121"}},
        EventCase{"CellWithoutOpenCell", "\\cell", {}},
        EventCase{"RowClosesOnce", "\\intbl x\\row\\row", {PLAIN_STYLE, "t0", "t3", "t1", "c120", "t2", "t4"}},
        EventCase{"CellsAndRows",
                  "\\intbl a\\cell b\\cell\\row c\\cell\\row\\pard d",
                  {PLAIN_STYLE, "t0", "t3", "t1", "c97", "t2", "t1", "c98", "t2", "t4", "t3", "t1", "c99", "t2", "t4",
                   PLAIN_STYLE, "t5", "c100"}},
        EventCase{"RowDefinitionStartsTable",
                  "\\trowd\\cellx2000 A\\cell\\row\\pard C",
                  {PLAIN_STYLE, "t0", "t3", "t1", "c65", "t2", "t4", PLAIN_STYLE, "t5", "c67"}},
        EventCase{"SbknoneWithoutColumnsIsParagraph", "\\sbknone ", {"p0"}},
        EventCase{"ColumnsActLikeCells",
                  "\\cols2 a\\sbkcol b\\sbknone ",
                  {PLAIN_STYLE, "t0", "t3", "t1", "c97", "t2", "t1", "c98", "t2", "t4"}},
        EventCase{"UnicodeAsGbk", "\\u20320?\\u22909?", {"c-60", "c-29", "c-70", "c-61"}},
        EventCase{"NegativeUnicode", "\\u-29739?", {"c-54", "c-44"}},
        EventCase{"UnicodeAscii", "\\u65?", {"c65"}},
        EventCase{"UnicodeWithoutGbkShowsFallback", "\\u55357?", {"c63"}},
        EventCase{"UnicodeFallbackOfTwo", "\\uc2\\u20320\\'c4\\'e3x", {PLAIN_STYLE, "c-60", "c-29", "c120"}},
        EventCase{"UnicodeFallbackEndsAtGroup", "{\\u20320}?", {"c-60", "c-29", PLAIN_STYLE, "c63"}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// An unknown word is logged at level 1 with its name, and nothing reaches level 2; its parameter,
// sign included, is consumed, so only x is emitted.
TEST(RtfReaderLog, UnknownWordReportedAtLevelOne)
{
    RtfRun run("\\li-100 x");
    EXPECT_EQ(run.writer.events, Events({"c120"}));
    EXPECT_EQ(run.log1.str(), ".\\docformat\\RtfReader308Command li not found\n");
    EXPECT_EQ(run.log2.str(), "");
}

// A '}' with no open group is logged at level 2, and the text read before it is still emitted.
TEST(RtfReaderLog, MismatchedBraceReportedAtLevelTwo)
{
    RtfRun run("a}");
    EXPECT_EQ(run.writer.events, Events({"c97"}));
    EXPECT_EQ(run.log2.str(), ".\\docformat\\RtfReader83Mismatched closing brackets\n");
}

// Entry 0 of a colour table is the one before the first ';', so the first case's table holds
// indices 0 and 1 and \cf2 is out of range. Each case gets a fresh run so logs do not mix, and the
// text must still come through as "x".
TEST(RtfReaderLog, ColourIndexProblems)
{
    struct {
        const char* rtf;
        const char* log;
    } cases[] = {
        {"{\\colortbl;\\red255\\green0\\blue0;}\\cf2 x", ".\\docformat\\RtfStyle1122is beyond bounds (2\n"},
        {"\\cf-1 x", ".\\docformat\\RtfStyle108Index cannot be negative\n"},
        {"{\\colortbl;\\foo1;}x", ".\\docformat\\RtfReader519Not recognised\n"},
    };
    for (const auto& c : cases) {
        RtfRun run(c.rtf);
        EXPECT_EQ(run.log2.str(), c.log) << c.rtf;
        EXPECT_EQ(run.writer.Text(), "x") << c.rtf;
        for (const std::string& e : run.writer.Only('s'))
            EXPECT_EQ(e, PLAIN_STYLE) << c.rtf; /* a bad index leaves the colour alone */
    }
}

// Entries are 0 (automatic), 1 = red 10, green 20, blue 30, and 2 = the same with green 99. So
// \cf2 gives 0A631E (10, 99, 30) and \cf1 gives 0A141E (10, 20, 30).
TEST(RtfReaderStyle, ColourTableKeepsEntryValuesForNextColour)
{
    /* The second entry only names green: red and blue carry over. */
    RtfRun run("{\\colortbl;\\red10\\green20\\blue30;\\green99;}\\cf2 x\\cf0 y\\cf1 z");
    EXPECT_EQ(run.writer.Only('s'), Events({"sj0#0A631E", PLAIN_STYLE, "sj0#0A141E"}));
}

// \cf0 selects the automatic entry, which shows up as PLAIN_STYLE, not as a colour.
TEST(RtfReaderStyle, AutomaticColourEntry)
{
    RtfRun run("{\\colortbl;\\red255\\green0\\blue0;}\\cf1 a\\cf0 b");
    EXPECT_EQ(run.writer.Only('s'), Events({"sj0#FF0000", PLAIN_STYLE}));
}

// Each of the 100000 closing braces must pop exactly one saved level. One too many or too few
// would leave the style wrong before y, or log a mismatch at level 2.
TEST(RtfReaderHostile, DeepNestingRestoresEveryLevel)
{
    /* 100000 levels deep, a style change at the bottom, then back out. */
    const int depth = 100000;
    std::string rtf(depth, '{');
    rtf += "\\b x";
    rtf += std::string(depth, '}');
    rtf += "y";
    RtfRun run(rtf);
    EXPECT_EQ(run.writer.Text(), "xy");
    // Stops the test before indexing an empty list; the second-to-last event is the style just
    // before y.
    ASSERT_FALSE(run.writer.events.empty());
    EXPECT_EQ(run.writer.events[run.writer.events.size() - 2], PLAIN_STYLE); /* style at the outermost level */
    EXPECT_EQ(run.log2.str(), "");
}

// Twenty-digit parameters are beyond int range. Both give bold, so the negative one is not read as
// zero, and the text still follows the word.
TEST(RtfReaderHostile, ExtremeParameterSaturates)
{
    RtfRun run("\\b99999999999999999999 x\\b-99999999999999999999 y");
    EXPECT_EQ(run.writer.events, Events({"sBj0#auto", "c120", "sBj0#auto", "c121"}));
}

}  // namespace
