/*
 * writers_test.cpp - the text, RTF and HTML writers, driven by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "docformat/html_writer.h"
#include "docformat/rtf_writer.h"
#include "docformat/text_writer.h"

using DoxEngine::DOX_CELL_BEGIN;
using DoxEngine::DOX_CELL_END;
using DoxEngine::DOX_JUSTIFY_CENTRE;
using DoxEngine::DOX_JUSTIFY_LEFT;
using DoxEngine::DOX_JUSTIFY_RIGHT;
using DoxEngine::DOX_PARA_DOUBLE;
using DoxEngine::DOX_PARA_SINGLE;
using DoxEngine::DOX_ROW_BEGIN;
using DoxEngine::DOX_ROW_END;
using DoxEngine::DOX_TABLE_BEGIN;
using DoxEngine::DOX_TABLE_END;
using DoxEngine::HtmlWriter;
using DoxEngine::Logger;
using DoxEngine::RtfWriter;
using DoxEngine::TextStyle;
using DoxEngine::TextWriter;
using DoxEngine::WriterInterface;

namespace {

/* One writer on a string stream; Output() destroys it first, so the
   writer's epilogue is included. */
template <class WRITER>
class Harness {
public:
    Harness() : writer_(new WRITER(out_, Logger())) {}
    Harness& Char(int code)
    {
        writer_->WriteChar(&code);
        return *this;
    }
    Harness& Chars(const char* text)
    {
        // Each byte is cast through signed char, so bytes 0x80 to 0xFF arrive as -128 to -1, as
        // TextReader passes them.
        for (; *text; text++)
            Char((signed char)*text);
        return *this;
    }
    Harness& Para(int kind)
    {
        writer_->WriteParagraph(kind);
        return *this;
    }
    Harness& Table(int event)
    {
        writer_->WriteTableEvent(event);
        return *this;
    }
    Harness& Style(const TextStyle& style)
    {
        writer_->SetStyle(style);
        return *this;
    }
    std::string Output()
    {
        // Resetting runs the writer's destructor, which writes its epilogue before the stream is
        // read.
        writer_.reset();
        return out_.str();
    }

private:
    std::ostringstream out_;
    std::unique_ptr<WriterInterface> writer_;
};

TextStyle Bold()
{
    TextStyle style;
    style.bold = 1;
    return style;
}

TextStyle Coloured(int red, int green, int blue)
{
    TextStyle style;
    // Clearing all three unset flags makes HasColour true, so the red, green and blue values count
    // in comparisons.
    style.redUnset = style.greenUnset = style.blueUnset = 0;
    style.red = red;
    style.green = green;
    style.blue = blue;
    return style;
}

// The rule the text writer draws above and below a table row: 35 dashes and CRLF.
const std::string RULE = std::string(35, '-') + "\r\n";

TEST(TextStyleCompare, DiffersOnlyWhereItShows)
{
    TextStyle plain, other;
    EXPECT_TRUE(plain == other);
    other.underline = 1;
    EXPECT_TRUE(plain != other);
    /* Colour values of an automatic colour do not count. */
    other = TextStyle();
    other.red = 200;
    EXPECT_TRUE(plain == other);
    EXPECT_TRUE(Coloured(1, 2, 3) != Coloured(1, 2, 4));
    EXPECT_TRUE(Coloured(1, 2, 3) == Coloured(1, 2, 3));
    EXPECT_TRUE(Coloured(1, 2, 3) != plain);
    other = TextStyle();
    other.justification = DOX_JUSTIFY_RIGHT;
    EXPECT_TRUE(plain != other);
}

TEST(TextWriter, CharactersAndParagraphs)
{
    Harness<TextWriter> w;
    // Only -60 reaches the output, as byte 0xC4; 149 and 233 write nothing. A single paragraph
    // gives "\n", a double one "\n\n", and a bold style adds no markup.
    w.Chars("ab").Char(149).Char(-60).Char(233).Para(DOX_PARA_SINGLE).Chars("c").Para(DOX_PARA_DOUBLE);
    w.Style(Bold()).Chars("d");
    EXPECT_EQ(w.Output(), "ab\xc4\nc\n\nd");
}

TEST(TextWriter, TableDrawing)
{
    Harness<TextWriter> w;
    w.Table(DOX_TABLE_BEGIN).Table(DOX_ROW_BEGIN).Table(DOX_CELL_BEGIN).Chars("a").Para(DOX_PARA_SINGLE);
    w.Table(DOX_CELL_END).Table(DOX_ROW_END).Table(DOX_TABLE_END).Para(DOX_PARA_SINGLE);
    EXPECT_EQ(w.Output(), "\r\n" + RULE + "| a |\r\n" + RULE + "\n");
}

TEST(RtfWriter, FrameStylesAndParagraphs)
{
    Harness<RtfWriter> w;
    // A repeated identical Bold style opens no new group. The single and double paragraphs
    // together give three \par, each followed by CRLF.
    w.Chars("a").Style(Bold()).Chars("b").Style(Bold()).Para(DOX_PARA_SINGLE).Para(DOX_PARA_DOUBLE);
    TextStyle all = Bold();
    all.italic = all.underline = 1;
    // The bold, italic and underline group stays empty because plain comes before any text. The
    // table event and code 233 write nothing.
    w.Style(all).Style(TextStyle()).Chars("c").Table(DOX_TABLE_BEGIN).Char(233);
    EXPECT_EQ(w.Output(),
              "{\\rtf\\ansi{a}{\\b b\\par\r\n\\par\r\n\\par\r\n}{\\b \\i \\ul }{c}}");
}

TEST(RtfWriter, EscapesWhatRtfReservesAndCodePageBytes)
{
    struct {
        const char* name;
        std::vector<int> codes;
        const char* body;
    } cases[] = {
        {"reserved characters", {'{', 'a', '\\', 'b', '}'}, "\\{a\\\\b\\}"},
        {"GBK characters", {-60, -29, -70, -61}, "\\u20320?\\u22909?"},
        {"GBK trail byte in ASCII range", {-127, 0x40, 'x'}, "\\u19970?x"},
        {"character above 0x7FFF", {-54, -44}, "\\u-29739?"},
        {"lead byte without trail", {-60, ' ', -128}, "\\'c4 \\'80"},
        {"lead byte at the end", {'a', -60}, "a\\'c4"},
    };
    for (const auto& c : cases) {
        Harness<RtfWriter> w;
        for (int code : c.codes)
            w.Char(code);
        EXPECT_EQ(w.Output(), std::string("{\\rtf\\ansi{") + c.body + "}}") << c.name;
    }
}

TEST(HtmlWriter, TextEscapes)
{
    struct {
        const char* name;
        std::string input; /* chars; '\x01' stands for code 233 */
        const char* body;
    } cases[] = {
        {"two spaces", "  ", " &nbsp;"},
        {"space runs reset by text", "a  b  ", "a &nbsp;b &nbsp;"},
        {"markup characters", "<a & b>", "&lt;a &amp; b&gt;"},
        {"character number", "\x01", "&#233;"},
        {"code-page bytes pass", "\xc4\xe3", "\xc4\xe3"},
    };
    for (const auto& c : cases) {
        Harness<HtmlWriter> w;
        // '\x01' marks where code 233 goes, since it cannot be written into the input string as a
        // byte.
        for (char ch : c.input)
            w.Char(ch == '\x01' ? 233 : (signed char)ch);
        EXPECT_EQ(w.Output(), std::string("<HTML>\r\n<BODY>\r\n") + c.body + "</BODY>\r\n</HTML>\r\n") << c.name;
    }
}

TEST(HtmlWriter, ParagraphsAndTables)
{
    Harness<HtmlWriter> w;
    w.Chars("a").Para(DOX_PARA_SINGLE).Para(DOX_PARA_DOUBLE);
    w.Table(DOX_TABLE_BEGIN).Table(DOX_ROW_BEGIN).Table(DOX_CELL_BEGIN).Chars("x").Table(DOX_CELL_END);
    w.Table(DOX_ROW_END).Table(DOX_TABLE_END);
    EXPECT_EQ(w.Output(),
              "<HTML>\r\n<BODY>\r\na\r\n<br><table><tr><td>x</td></tr>\r\n</table>\r\n</BODY>\r\n</HTML>\r\n");
}

TEST(HtmlWriter, StyleTagsWaitForText)
{
    Harness<HtmlWriter> w;
    TextStyle red = Coloured(255, 0, 0);
    // Bold followed by plain with no text between writes nothing. Only the style current when text
    // arrives opens tags, with the colour's font tag outside the bold tag.
    w.Style(Bold()).Style(TextStyle()).Style(red).Chars("x");
    TextStyle redBold = red;
    redBold.bold = 1;
    w.Style(redBold).Chars("y").Style(Coloured(0, 0x80, 0x0A)).Chars("z");
    EXPECT_EQ(w.Output(), "<HTML>\r\n<BODY>\r\n<font color=FF0000>x<b>y</b></font><font color=00800A>z</font>"
                          "</BODY>\r\n</HTML>\r\n");
}

TEST(HtmlWriter, JustificationDivs)
{
    Harness<HtmlWriter> w;
    TextStyle centre, right, left;
    centre.justification = DOX_JUSTIFY_CENTRE;
    right.justification = DOX_JUSTIFY_RIGHT;
    left.justification = DOX_JUSTIFY_LEFT;
    w.Style(centre).Chars("a").Style(right).Chars("b").Style(left).Chars("c");
    // Left justification writes no div; centre and right each wrap their text in a div.
    EXPECT_EQ(w.Output(), "<HTML>\r\n<BODY>\r\n<div align=center>a</div><div align=right>b</div>c"
                          "</BODY>\r\n</HTML>\r\n");
}

TEST(HtmlWriter, TableCellsCloseAndReopenFormatting)
{
    Harness<HtmlWriter> w;
    w.Style(Bold()).Chars("a").Table(DOX_TABLE_BEGIN).Table(DOX_ROW_BEGIN).Table(DOX_CELL_BEGIN).Chars("b");
    w.Table(DOX_CELL_END).Table(DOX_ROW_END).Table(DOX_TABLE_END).Chars("c");
    // The bold tag is closed before the table and reopened inside the cell and again after the
    // table.
    EXPECT_EQ(w.Output(), "<HTML>\r\n<BODY>\r\n<b>a</b><table><tr><td><b>b</b></td></tr>\r\n</table>\r\n<b>c</b>"
                          "</BODY>\r\n</HTML>\r\n");
}

TEST(HtmlWriter, ClosesOnlyWhatItOpened)
{
    /* A style change never followed by text opens nothing and closes nothing. */
    Harness<HtmlWriter> w;
    w.Chars("a").Style(Bold()).Table(DOX_TABLE_BEGIN).Table(DOX_TABLE_END);
    // The bold style pending before the table shows up only as an empty pair after the table ends.
    EXPECT_EQ(w.Output(), "<HTML>\r\n<BODY>\r\na<table></table>\r\n<b></b></BODY>\r\n</HTML>\r\n");
    Harness<HtmlWriter> pending;
    pending.Style(Bold());
    EXPECT_EQ(pending.Output(), "<HTML>\r\n<BODY>\r\n</BODY>\r\n</HTML>\r\n");
}

}  // namespace
