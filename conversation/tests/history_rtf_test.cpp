// The history pages' documents in real rich edits: a stored RTF message
// taken into a page's one document reads exactly as it does when streamed
// on its own between the rows' headers (text, and every character's face,
// size, colour and effects); messages the page cannot take are refused and
// leave the page as it was.
#include "conversation/tests/conversation_test_support.h"

#include <richedit.h>

#include "conversation/history_rtf.h"

namespace {

// Adds nothing to ConversationTest. It exists so these cases run with that fixture's setup.
class HistoryRtfTest : public ConversationTest {};

// Each character of the view with its look.
std::vector<std::wstring> Looks(COleRichEditCtrl& edit)
{
    // For each character index i: read that one character, select it alone, read the selection's
    // format, and write one line with both. Two views then compare line by line.
    std::vector<std::wstring> looks;
    long length = edit.GetTextLengthEx(GTL_NUMCHARS);
    for (long i = 0; i < length; i++) {
        wchar_t text[4] = {};
        TEXTRANGEW range = {{i, i + 1}, text};
        edit.SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&range);
        // Selecting each character in turn moves the view's selection. When the loop ends, the
        // selection is the last character.
        edit.SetSel(i, i + 1);
        CHARFORMAT2W format = {};
        format.cbSize = sizeof format;
        edit.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&format);
        // Only these five effect flags are kept, so other flags that a view may set differently do
        // not make two looks differ.
        DWORD effects = format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR);
        wchar_t look[160];
        // Auto-coloured text prints as ffffff whatever crTextColor holds. For example, a bold red
        // 'x' in Arial at 180 twips as character 3 prints "3 'x' Arial 180 0000ff 1 cs0", because
        // a COLORREF keeps red in its low byte.
        swprintf(look, 160, L"%d '%lc' %ls %ld %06lx %lx cs%d", (int)i, text[0], format.szFaceName,
                 (long)format.yHeight, (effects & CFE_AUTOCOLOR) ? 0xFFFFFFUL : (unsigned long)format.crTextColor,
                 (unsigned long)effects, (int)format.bCharSet);
        looks.push_back(look);
    }
    return looks;
}

// Streams a page document into frame at the end.
void Stream(RichEditFrame& frame, const std::string& rtf)
{
    frame.edit.ReplaceRangeRtf(rtf.data(), (int)rtf.size(), -1, -1);
}

// The page document of one header paragraph.
std::string HeaderDocument(const char* text, bool own)
{
    // A page holding nothing but this one header, turned into a complete document to be streamed
    // on its own.
    HistoryRtf page;
    HistoryAddHeader(&page, text, own);
    return HistoryDocument(page);
}

// A message written by a real rich edit with the chat's format setters.
std::string WrittenByARichEdit()
{
    RichEditFrame writer(450, 20);
    writer.edit.SetWindowText(L"");
    writer.edit.ReplaceSel(L"普通 ");
    writer.edit.m_bold = 1;
    writer.edit.SetBold();
    writer.edit.SetFontColor(RGB(200, 30, 40));
    writer.edit.ReplaceSel(L"加粗红色 ");
    writer.edit.SetFontFace(L"黑体");
    writer.edit.SetFontSize(140);
    writer.edit.ReplaceSel(L"大字 end");
    char* rtf = NULL;
    int length = 0;
    // The string keeps exactly the length the edit reported, so the body is not cut at the first
    // zero byte. The buffer is released with free.
    writer.edit.GetRtf(&rtf, &length);
    std::string body(rtf != NULL ? rtf : "", (size_t)length);
    free(rtf);
    return body;
}

TEST_F(HistoryRtfTest, ATakenMessageReadsAsItDoesOnItsOwn)
{
    // A font name written as four hex escapes, shared by the hand-written cases below.
    const std::string kSimSun = "\\'cb\\'ce\\'cc\\'e5";
    const std::string written = WrittenByARichEdit();
    // Fails the test up front if the edit wrote no RTF, since that case would then compare nothing
    // the page needs to take.
    ASSERT_NE(std::string::npos, written.find("{\\rtf")) << written;
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"written by a rich edit", written},
        {"as the chat stores a plain message",
         "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " + kSimSun +
             ";}}\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'c4\\'e3\\'ba\\'c3 #1\\par}"},
        {"fonts, colours, groups and two paragraphs",
         "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 " + kSimSun +
             ";}{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
             "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'c4\\'e3 \\cf1 red "
             "{\\b bold} \\f1\\cf2\\i blue italic\\i0\\cf0\\f0\\par second \\ul line\\ulnone\\par}"},
        {"a colour the page has already", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 " + kSimSun +
                                              ";}}{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\f0\\fs20\\cf1 "
                                              "blue like a header\\cf0\\par}"},
        {"Unicode escapes", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 " + kSimSun +
                                ";}}\\uc1\\pard\\f0\\fs18 \\u20320?\\u22909? ok\\par}"},
        {"text before any font", "{\\rtf1\\ansi\\ansicpg936\\deff1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 " +
                                     kSimSun + ";}}\\pard\\fs18 no font word\\par}"},
    };
    // For each body, two views: one built from three separately streamed documents (header, body,
    // header), and one from a single page document built from the same three parts. Their text and
    // the look of every character must match.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each part its own document, the way the rows went in one by one.
        RichEditFrame alone(20, 240);
        Stream(alone, HeaderDocument("me  10:00:00", true));
        alone.edit.ReplaceRangeRtf(c.body.data(), (int)c.body.size(), -1, -1);
        Stream(alone, HeaderDocument("peer  10:01:00", false));
        // One document for the page.
        HistoryRtf page;
        HistoryAddHeader(&page, "me  10:00:00", true);
        // Stops the test at the first refused body, since comparing the views without it would say
        // nothing.
        ASSERT_TRUE(HistoryAddRtfBody(&page, c.body.c_str())) << c.body;
        HistoryAddHeader(&page, "peer  10:01:00", false);
        RichEditFrame together(20, 460);
        Stream(together, HistoryDocument(page));

        std::wstring text = together.Text();
        EXPECT_EQ(alone.Text(), text);
        // Checks that the second header reached the merged view and was not swallowed by the body
        // before it.
        EXPECT_NE(std::wstring::npos, text.find(L"peer  10:01:00"));
        EXPECT_EQ(Looks(alone.edit), Looks(together.edit));
    }
}

TEST_F(HistoryRtfTest, TwoMessagesShareTheirEqualTableEntries)
{
    // A body with two fonts and one colour, added twice to an empty page.
    const char* body = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier;}}"
                       "{\\colortbl ;\\red1\\green2\\blue3;}\\pard\\f1\\cf1 x\\f0 y\\par}";
    HistoryRtf page;
    ASSERT_TRUE(HistoryAddRtfBody(&page, body));
    ASSERT_TRUE(HistoryAddRtfBody(&page, body));
    std::string document = HistoryDocument(page);
    // The body's f0 and f1 come out as f2 and f3 in the page's font table. No f4 appears, so the
    // second copy maps onto the same two entries instead of adding its own.
    EXPECT_NE(std::string::npos, document.find("{\\f2 \\fswiss Arial;}{\\f3 \\fmodern Courier;}")) << document;
    EXPECT_EQ(std::string::npos, document.find("{\\f4 ")) << document;
    // The page's own colour comes before the body's, and the body's colour is stored only once.
    EXPECT_NE(std::string::npos, document.find("\\red53\\green105\\blue187;\\red1\\green2\\blue3;}")) << document;
    // Traced through the renumbering, "\f1\cf1 x\f0 y" becomes "\f3\cf4 x\f2 y". Each body goes
    // into its own group, and a newline comes after the first.
    EXPECT_NE(std::string::npos, document.find("{\\pard\\f3\\cf4 x\\f2 y\\par}\n{\\pard\\f3\\cf4 x\\f2 y\\par}"))
        << document;
}

TEST_F(HistoryRtfTest, MessagesThePageCannotTakeAreRefused)
{
    const char* kFonts = "{\\fonttbl{\\f0\\fnil\\fcharset134 x;}}";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"empty", ""},
        {"plain text", "hello"},
        {"another code page", std::string("{\\rtf1\\ansi\\ansicpg1252") + kFonts + "\\f0 a\\par}"},
        {"no code page", std::string("{\\rtf1\\ansi") + kFonts + "\\f0 a\\par}"},
        {"unbalanced", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0 {a\\par}"},
        {"text after the document", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0 a\\par} more"},
        {"a style sheet", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "{\\stylesheet{\\s0 Normal;}}\\f0 a\\par}"},
        {"binary data", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "{\\pict\\bin2 ab}\\f0 a\\par}"},
        {"an undefined font", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f3 a\\par}"},
        {"an undefined colour", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0\\cf2 a\\par}"},
        {"a first colour that is not automatic",
         std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "{\\colortbl\\red0\\green0\\blue0;}\\f0\\cf0 a\\par}"},
        {"a broken escape", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0 \\'c\\par}"},
        {"fonts without their own groups", "{\\rtf1\\ansi\\ansicpg936{\\fonttbl\\f0\\fnil x;}\\f0 a\\par}"},
        // Streamed on its own, its bold would run on into the next header.
        {"no closing paragraph", std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0\\b still bold}"},
    };
    // Each case starts from a fresh page with one header, so the document taken before the call
    // shows exactly what a refusal must leave unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistoryRtf page;
        HistoryAddHeader(&page, "me", true);
        std::string before = HistoryDocument(page);
        EXPECT_FALSE(HistoryAddRtfBody(&page, c.body.c_str()));
        EXPECT_EQ(before, HistoryDocument(page));
    }
    HistoryRtf page;
    // A NULL body is refused like any other bad input, and the page stays empty.
    EXPECT_FALSE(HistoryAddRtfBody(&page, NULL));
    EXPECT_TRUE(HistoryRtfEmpty(page));
    // The same message without the fault is taken.
    EXPECT_TRUE(HistoryAddRtfBody(&page, (std::string("{\\rtf1\\ansi\\ansicpg936") + kFonts + "\\f0 a\\par}").c_str()));
    EXPECT_FALSE(HistoryRtfEmpty(page));
}

} // namespace
