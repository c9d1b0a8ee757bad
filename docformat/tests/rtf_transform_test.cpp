/*
 * rtf_transform_test.cpp - paragraphs indented and documents joined on the
 * RTF text: the edits on small documents, what is refused, and against a
 * real Rich Edit 2.0 control the same result as the control's own (its
 * start indent set on all its text; two documents streamed in one after the
 * other).
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "docformat/rtf_transform.h"
#include "docformat/tests/support/richedit_host.h"

namespace {

// An edit's result of length bytes as text, "(refused)" for NULL (then
// with length 0); out is freed.
std::string Made(char* out, int length)
{
    // NULL means refused, and then the function must have set length to 0; callers start it at -1
    // so an unwritten length fails here. The result is cut to exactly length bytes, so it need not
    // be NUL-terminated. free(NULL) is a no-op.
    std::string text = out != NULL ? std::string(out, (size_t)length) : std::string("(refused)");
    if (out == NULL) {
        EXPECT_EQ(0, length);
    }
    free(out);
    return text;
}

// length starts at -1 so that Made can tell whether the function wrote it.
std::string Indented(const std::string& rtf, int indent)
{
    int length = -1;
    char* out = RtfIndentParagraphs(rtf.data(), (int)rtf.size(), indent, &length);
    return Made(out, length);
}

// Unlike Indented, a refusal here does not check what length was set to.
std::string Joined(const std::string& head, const std::string& body)
{
    int length = -1;
    char* out = RtfJoinDocuments(head.data(), (int)head.size(), body.data(), (int)body.size(), &length);
    std::string text = out != NULL ? std::string(out, (size_t)length) : std::string("(refused)");
    free(out);
    return text;
}

// A document opening with a one-font table; each case appends its paragraphs and the closing
// brace.
#define DOC "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil A;}}"

// The first line sits at \li plus \fi, so each \li is written as 250 minus the current \fi, and an
// \li is inserted after each \fi. Example: "\fi-360\li720" becomes "\fi-360\li610\li610", since
// 250 - (-360) = 610, and "\li720\fi200" becomes "\li250\fi200\li50", since 250 - 200 = 50.
// Escaped backslashes and braces, destinations, and the five bytes after \bin5 are not control
// words. Styles, tables, numbering, right to left, formats in groups, text or pictures before the
// first \pard, unbalanced braces and empty input are all refused.
TEST(RtfTransform, IndentsEveryParagraphKeepingFirstLineOffsets)
{
    const struct {
        const char *name, *rtf, *indented;
    } cases[] = {
        {"one paragraph", DOC "\\pard\\f0 one\\par}", DOC "\\pard\\li250\\f0 one\\par}"},
        {"a paragraph's own indent is replaced", DOC "\\pard\\li720\\f0 a\\par\\pard\\ri5 b\\par}",
         DOC "\\pard\\li250\\li250\\f0 a\\par\\pard\\li250\\ri5 b\\par}"},
        {"first-line offset before the indent", DOC "\\pard\\fi-360\\li720 a\\par}",
         DOC "\\pard\\li250\\fi-360\\li610\\li610 a\\par}"},
        {"first-line offset after the indent", DOC "\\pard\\li720\\fi200 a\\par}",
         DOC "\\pard\\li250\\li250\\fi200\\li50 a\\par}"},
        {"the space that ends a word stays", DOC "\\pard 1\\par\\pard\\li5 2\\par}",
         DOC "\\pard\\li250 1\\par\\pard\\li250\\li250 2\\par}"},
        {"indents in destinations and escaped text are no paragraphs' ",
         DOC "{\\*\\x\\li9}\\pard \\\\li \\{\\\\pard\\}\\'5c\\par}",
         DOC "{\\*\\x\\li9}\\pard\\li250 \\\\li \\{\\\\pard\\}\\'5c\\par}"},
        {"binary data is left as it is", DOC "\\pard{\\*\\y\\bin5 \\pard}x\\par}",
         DOC "\\pard\\li250{\\*\\y\\bin5 \\pard}x\\par}"},
        {"a paragraph style", DOC "\\pard\\s1 a\\par}", "(refused)"},
        {"a table", DOC "\\trowd\\pard\\intbl a\\cell\\row}", "(refused)"},
        {"numbering", DOC "{\\pntext *}{\\*\\pn\\pnlvlblt}\\pard a\\par}", "(refused)"},
        {"right to left", DOC "\\pard\\rtlpar a\\par}", "(refused)"},
        {"a paragraph format in a group", DOC "\\pard{\\li5 a}\\par}", "(refused)"},
        {"text before the first paragraph's format", DOC "a\\pard b\\par}", "(refused)"},
        {"a picture before it", DOC "{\\pict\\wmetafile8 00}\\pard b\\par}", "(refused)"},
        {"braces that do not close", DOC "\\pard a\\par", "(refused)"},
        {"no document", "", "(refused)"},
    };
    // All cases use an indent of 250.
    for (const auto& c : cases)
        EXPECT_EQ(c.indented, Indented(c.rtf, 250)) << c.name;
}

// The head as the chat's own header line is made: two fonts, one colour.
#define HEAD                                                                                                           \
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}{\\f1\\fmodern\\fcharset134 "      \
    "\\'cb\\'ce;}}{\\colortbl ;\\red0\\green128\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs18 "              \
    "Me\\cf0\\f1\\par}"
#define HEAD_FONTS "{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}{\\f1\\fmodern\\fcharset134 \\'cb\\'ce;}"

// The head's fonts go after the body's and are renumbered: with f0 and f1 in the body, the head's
// \f0 and \f1 become \f2 and \f3. Its colour is appended, so \cf1 becomes \cf2, and a colour table
// is added if the body has none. The head's paragraphs, from its \pard and preceded by \plain, go
// before the body's first \pard. A code page other than the head's, fonts outside groups, no font
// table, no \pard, a colour table after the text, or an unclosed document are refused.
TEST(RtfTransform, JoinsAHeadBeforeADocument)
{
    const struct {
        const char *name, *body, *joined;
    } cases[] = {
        {"fonts and colours after the body's",
         "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}{\\f1 B;}}\r\n{\\colortbl ;\\red1\\green2\\blue3;}\r\n"
         "\\viewkind4\\pard\\cf1\\f1 x\\par}\r\n",
         "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}{\\f1 B;}{\\f2\\fnil\\fcharset134 \\'cb\\'ce;}{\\f3\\fmodern"
         "\\fcharset134 \\'cb\\'ce;}}\r\n{\\colortbl ;\\red1\\green2\\blue3;\\red0\\green128\\blue0;}\r\n\\viewkind4"
         "\\plain \\pard\\cf2\\lang2052\\f2\\fs18 Me\\cf0\\f3\\par\\pard\\cf1\\f1 x\\par}\r\n"},
        {"a colour table of its own where the body has none",
         "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}}\\pard x\\par}",
         "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce;}{\\f2\\fmodern\\fcharset134 "
         "\\'cb\\'ce;}}{\\colortbl ;\\red0\\green128\\blue0;}\\plain \\pard\\cf1\\lang2052\\f1\\fs18 Me\\cf0\\f2\\par"
         "\\pard x\\par}"},
        {"another code page", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}}\\pard x\\par}", "(refused)"},
        {"fonts not in groups", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl\\f0 A;}\\pard x\\par}", "(refused)"},
        {"no font table", "{\\rtf1\\ansi\\ansicpg936\\pard x\\par}", "(refused)"},
        {"no \\pard", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}}x\\par}", "(refused)"},
        {"colours after the text", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}}\\pard x{\\colortbl ;}\\par}",
         "(refused)"},
        {"not a document", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 A;}}\\pard x", "(refused)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.joined, Joined(HEAD, c.body)) << c.name;
}

// --- against the rich edit -------------------------------------------------------

const int kIndent = 250;

// The rich edit's own indent: every paragraph's start indent set, written out.
std::string IndentedByTheEdit(const std::string& rtf)
{
    // Selecting 0 to -1 covers all the text, so EM_SETPARAFORMAT sets the start indent of every
    // paragraph; the mask limits the change to that one field.
    RichEditHost host;
    host.StreamInRtf(rtf, false);
    SendMessageW(host.Window(), EM_SETSEL, 0, -1);
    PARAFORMAT format = {};
    format.cbSize = sizeof(format);
    format.dwMask = PFM_STARTINDENT;
    format.dxStartIndent = kIndent;
    SendMessageW(host.Window(), EM_SETPARAFORMAT, 0, (LPARAM)&format);
    return host.StreamOutRtf();
}

// rtf read in by a fresh rich edit and written out again.
std::string ReadByTheEdit(const std::string& rtf)
{
    // Passing the transform's output through a fresh control makes it comparable with
    // IndentedByTheEdit, since both are then written by the control itself.
    RichEditHost host;
    host.StreamInRtf(rtf, false);
    return host.StreamOutRtf();
}

// Documents as the rich edit writes them: the recorded samples, typed, and
// paragraphs of their own indents and first-line offsets.
std::vector<std::pair<std::string, std::string>> EditDocuments()
{
    // One document per recorded sample, typed by the helper and written out by the control.
    std::vector<std::pair<std::string, std::string>> documents;
    for (int sample = 0; sample < SAMPLE_COUNT; sample++) {
        RichEditHost host;
        RichEditTypeSample(host, sample);
        documents.push_back({RichEditSampleName(sample), host.StreamOutRtf()});
    }
    RichEditHost host;
    // The two runs differ in font, size, bold, colour and character set, and "\r\r" leaves an
    // empty paragraph between them.
    CHARFORMAT2W bold = RichEditFormat(L"SimSun", 9, CFE_BOLD, RGB(255, 0, 0), GB2312_CHARSET);
    CHARFORMAT2W plain = RichEditFormat(L"Arial", 12, 0, CLR_INVALID, ANSI_CHARSET);
    host.Append(L"\x7b2c\x4e00\x884c bold red\r\r", &bold);
    host.Append(L"after a blank line\rhanging", &plain);
    // The selection lies within the first paragraph, so the format below applies to it.
    SendMessageW(host.Window(), EM_SETSEL, 0, 3);
    PARAFORMAT format = {};
    format.cbSize = sizeof(format);
    // Setting offset and right indent as well gives paragraphs whose first line differs from their
    // other lines, plus a right indent, which the indent transform must carry through.
    format.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT;
    format.dxStartIndent = 400;
    format.dxOffset = 300;
    format.dxRightIndent = 100;
    SendMessageW(host.Window(), EM_SETPARAFORMAT, 0, (LPARAM)&format);
    // A start of -1 removes the selection before the same format is applied a second time.
    SendMessageW(host.Window(), EM_SETSEL, -1, -1);
    SendMessageW(host.Window(), EM_SETPARAFORMAT, 0, (LPARAM)&format);
    documents.push_back({"typed with offsets", host.StreamOutRtf()});
    return documents;
}

// table may be NULL; that input is refused, as the last check of the next test shows.
std::string WithoutTable(const std::string& rtf, const char* table)
{
    int length = -1;
    char* out = RtfWithoutFontTable(rtf.data(), (int)rtf.size(), table, &length);
    return Made(out, length);
}

// The exact table the next test asks to leave out.
#define ONE_FONT "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}}"

// The table is removed only when it is the document's first group, matches the given text byte for
// byte, and has no text before it. One differing escaped byte, a second font, or another group
// ahead of it leads to refusal, as do unbalanced or empty input.
TEST(RtfTransform, LeavesOutAKnownFontTable)
{
    const struct {
        const char *name, *rtf, *without;
    } cases[] = {
        {"the first group", "{\\rtf1\\ansi\\deff0" ONE_FONT "{\\colortbl ;}\\pard\\f0 x\\par}",
         "{\\rtf1\\ansi\\deff0{\\colortbl ;}\\pard\\f0 x\\par}"},
        {"right after the document's brace", "{\\rtf1" ONE_FONT "\\pard x\\par}", "{\\rtf1\\pard x\\par}"},
        {"another table", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'cf;}}\\pard x\\par}",
         "(refused)"},
        {"a second font", "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}{\\f1 A;}}\\pard x\\par}",
         "(refused)"},
        {"not the first group", "{\\rtf1{\\colortbl ;}" ONE_FONT "\\pard x\\par}", "(refused)"},
        {"text before it", "{\\rtf1 a" ONE_FONT "\\pard x\\par}", "(refused)"},
        {"no font table", "{\\rtf1\\ansi\\pard x\\par}", "(refused)"},
        {"unbalanced", "{\\rtf1" ONE_FONT "\\pard x\\par", "(refused)"},
        {"no document", "", "(refused)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.without), WithoutTable(c.rtf, ONE_FONT)) << c.name;
    // A NULL document is refused and length is set to 0.
    int length = -1;
    EXPECT_EQ(NULL, RtfWithoutFontTable(NULL, 0, ONE_FONT, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ("(refused)", WithoutTable("{\\rtf1" ONE_FONT "\\pard x\\par}", NULL));
}

// Where a lone font table is, as "[from,to)", or "(none)".
std::string LoneTable(const std::string& rtf)
{
    int from = -1, to = -1;
    if (RtfLoneFontTable(rtf.data(), (int)rtf.size(), &from, &to) == 0) {
        EXPECT_EQ(0, from);
        EXPECT_EQ(0, to);
        return "(none)";
    }
    return rtf.substr((size_t)from, (size_t)(to - from));
}

#define CHINESE_HEAD "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033"
#define CHINESE_FONT "{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 \\'cb\\'ce;}}"

// A table is reported only when it is the document's first group, holds exactly one font whose
// number \deff names and whose \fcharset fits \ansicpg (134 with 936, 0 with 1252), and has no
// group, code page or text inside. It is also refused if the body names another font, uses \f with
// no number, \plain, a style, or a later character set or code page, or if the document is \mac,
// unbalanced or empty.
TEST(RtfTransform, FindsALoneFontTable)
{
    const struct {
        const char *name, *rtf, *table;
    } cases[] = {
        {"a peer's body",
         CHINESE_HEAD CHINESE_FONT "{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\cf1\\f0\\fs20 "
                                   "\\'d5\\'fd{\\b x}\\par}",
         CHINESE_FONT},
        {"white space in the table", CHINESE_HEAD "{\\fonttbl\r\n{\\f0\\fcharset134 A;}\r\n}\\pard x\\par}",
         "{\\fonttbl\r\n{\\f0\\fcharset134 A;}\r\n}"},
        {"a Western font in a Western document",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard\\f0 caf\\'e9\\par}",
         "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"},
        {"a font of another number", "{\\rtf1\\ansi\\ansicpg936\\deff2{\\fonttbl{\\f2\\fcharset134 A;}}\\f2 x}",
         "{\\fonttbl{\\f2\\fcharset134 A;}}"},
        {"a Western font in a Chinese document",
         CHINESE_HEAD "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard caf\\'e9\\par}", "(none)"},
        {"a Big5 font in a Chinese document", CHINESE_HEAD "{\\fonttbl{\\f0\\fcharset136 A;}}\\pard x\\par}", "(none)"},
        {"no character set", CHINESE_HEAD "{\\fonttbl{\\f0\\fnil A;}}\\pard x\\par}", "(none)"},
        {"no code page", "{\\rtf1\\ansi\\deff0" CHINESE_FONT "\\pard x\\par}", "(none)"},
        {"no default font", "{\\rtf1\\ansi\\ansicpg936" CHINESE_FONT "\\pard x\\par}", "(none)"},
        {"another default font", "{\\rtf1\\ansi\\ansicpg936\\deff1" CHINESE_FONT "\\pard x\\par}", "(none)"},
        {"two fonts", CHINESE_HEAD "{\\fonttbl{\\f0\\fcharset134 A;}{\\f1\\fcharset134 B;}}\\pard x\\par}", "(none)"},
        {"two numbers in one font", CHINESE_HEAD "{\\fonttbl{\\f0\\f1\\fcharset134 A;}}\\pard x\\par}", "(none)"},
        {"a group in the font", CHINESE_HEAD "{\\fonttbl{\\f0\\fcharset134{\\*\\panose 0}A;}}\\pard x\\par}", "(none)"},
        {"a code page in the font", CHINESE_HEAD "{\\fonttbl{\\f0\\fcharset134\\cpg936 A;}}\\pard x\\par}", "(none)"},
        {"text in the table", CHINESE_HEAD "{\\fonttbl x{\\f0\\fcharset134 A;}}\\pard x\\par}", "(none)"},
        {"another font named", CHINESE_HEAD CHINESE_FONT "\\pard a{\\f1 b}\\par}", "(none)"},
        {"another associated font", CHINESE_HEAD CHINESE_FONT "\\pard\\af1 a\\par}", "(none)"},
        {"a font without number", CHINESE_HEAD CHINESE_FONT "\\pard\\f a\\par}", "(none)"},
        {"plain", CHINESE_HEAD CHINESE_FONT "\\pard a\\plain\\f0 b\\par}", "(none)"},
        {"a style", CHINESE_HEAD CHINESE_FONT "{\\stylesheet{\\s1 A;}}\\pard\\s1 a\\par}", "(none)"},
        {"a character set later", CHINESE_HEAD CHINESE_FONT "\\pard\\fcharset0 \\'e9\\par}", "(none)"},
        {"a code page later", CHINESE_HEAD CHINESE_FONT "\\pard\\ansicpg1252 \\'e9\\par}", "(none)"},
        {"a Mac document", "{\\rtf1\\mac\\ansicpg936\\deff0" CHINESE_FONT "\\pard x\\par}", "(none)"},
        {"not the first group", CHINESE_HEAD "{\\colortbl ;}" CHINESE_FONT "\\pard x\\par}", "(none)"},
        {"no font table", CHINESE_HEAD "\\pard x\\par}", "(none)"},
        {"unbalanced", CHINESE_HEAD CHINESE_FONT "\\pard x\\par", "(none)"},
        {"no document", "", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.table), LoneTable(c.rtf)) << c.name;
    // A NULL document gives 0 even with a nonzero length, and both outputs are overwritten from
    // their starting -1.
    int from = -1, to = -1;
    EXPECT_EQ(0, RtfLoneFontTable(NULL, 5, &from, &to));
    EXPECT_EQ(0, from + to);
}

// Each document's indented result is checked by reading it back through a fresh control and
// comparing that with the control's own indent. EditDocuments gives SAMPLE_COUNT samples plus the
// typed one; only table.rtf may be refused, which leaves exactly SAMPLE_COUNT indented.
TEST(RtfTransform, IndentedReadsAsTheEditIndentsIt)
{
    RichEditHost probe;
    ASSERT_TRUE(probe.Ok());
    int indented = 0;
    for (const auto& document : EditDocuments()) {
        const std::string& rtf = document.second;
        std::string made = Indented(rtf, kIndent);
        if (made == "(refused)") {
            EXPECT_EQ(std::string("table.rtf"), document.first) << rtf;
            continue;
        }
        indented++;
        EXPECT_EQ(IndentedByTheEdit(rtf), ReadByTheEdit(made)) << document.first << "\n" << rtf << "\n" << made;
    }
    EXPECT_EQ(SAMPLE_COUNT, indented) << "every document but the table";
}

// No document may be refused. Both controls first get the same italic line, then one streams in
// the head and the body separately and the other the joined result; their text and their written
// RTF must match.
TEST(RtfTransform, JoinedReadsAsTheTwoStreamedInOneAfterTheOther)
{
    RichEditHost probe;
    ASSERT_TRUE(probe.Ok());
    for (const auto& document : EditDocuments()) {
        const std::string& body = document.second;
        std::string joined = Joined(HEAD, body);
        ASSERT_NE("(refused)", joined) << document.first << "\n" << body;
        // Each after a line of its own format, as the chat view takes them.
        RichEditHost apart, together;
        CHARFORMAT2W before = RichEditFormat(L"Arial", 14, CFE_ITALIC, RGB(0, 0, 255), ANSI_CHARSET);
        apart.Append(L"before\r", &before);
        together.Append(L"before\r", &before);
        apart.StreamInRtf(HEAD, true);
        apart.StreamInRtf(body, true);
        together.StreamInRtf(joined, true);
        EXPECT_EQ(apart.Text(), together.Text()) << document.first;
        EXPECT_EQ(apart.StreamOutRtf(), together.StreamOutRtf()) << document.first << "\n" << joined;
    }
}

} // namespace
