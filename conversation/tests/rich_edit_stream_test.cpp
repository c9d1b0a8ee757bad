// COleRichEditCtrl streaming in a real rich edit: RTF with Chinese text in
// and out, plain text, empty input, ranges replaced, the history flag, the
// format setters, and a worker thread appending while the UI thread reads.
#include "conversation/tests/conversation_test_support.h"

#include <process.h>

#include <algorithm>
#include <vector>

#include "conversation/history_flag.h"
#include "foundation/background_queues.h"
#include "foundation/list.h"

class RichEditStreamTest : public ConversationTest {};

namespace {

std::string RtfOf(COleRichEditCtrl& edit)
{
    char* bytes = NULL;
    int length = -1;
    EXPECT_EQ(0, edit.GetRtf(&bytes, &length));
    std::string rtf = bytes != NULL ? std::string(bytes, length) : std::string();
    free(bytes);
    return rtf;
}

TEST_F(RichEditStreamTest, ChineseRtfRoundTrip)
{
    RichEditFrame a, b(40, 300);
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " + Gbk(L"宋体") +
                      ";}}\\f0\\fs18 " + "\\'c4\\'e3\\'ba\\'c3 hello {\\b " + "\\u19990?\\u30028?" + "}}";
    EXPECT_EQ((int)rtf.size(), a.edit.AppendRtf(rtf.data(), (int)rtf.size(), FALSE));
    EXPECT_EQ(L"你好 hello 世界", a.Text());

    std::string out = RtfOf(a.edit);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ('}', out.back()) << "no trailing NUL";
    EXPECT_EQ(0u, out.find("{\\rtf1"));

    b.edit.AppendRtf(out.data(), (int)out.size(), FALSE);
    // The rich edit writes a closing paragraph mark, read back as CR LF.
    std::wstring copied = b.Text();
    while (!copied.empty() && (copied.back() == L'\n' || copied.back() == L'\r'))
        copied.pop_back();
    EXPECT_EQ(L"你好 hello 世界", copied);
    // The bold run survives the trip.
    b.edit.SetSel(9, 11);
    CHARFORMAT2W format = {};
    b.edit.GetSelectionCharFormat(format);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    b.edit.SetSel(0, 2);
    b.edit.GetSelectionCharFormat(format);
    EXPECT_FALSE(format.dwEffects & CFE_BOLD);
}

TEST_F(RichEditStreamTest, AppendsAtTheEndAndMarksHistory)
{
    RichEditFrame frame;
    TakeHistoryAppended();
    std::string first = Gbk(L"第一行\r\n");
    std::string second = "{\\rtf1 second}";
    frame.edit.AppendRtf(first.data(), (int)first.size(), TRUE);
    EXPECT_TRUE(TakeHistoryAppended());
    EXPECT_FALSE(TakeHistoryAppended());
    frame.edit.SetSel(0, 1); // appending ignores the selection
    frame.edit.AppendRtf(second.data(), (int)second.size(), FALSE);
    EXPECT_EQ(L"第一行\r\nsecond", frame.Text().substr(0, 11));
    EXPECT_TRUE(TakeHistoryAppended());
}

TEST_F(RichEditStreamTest, EmptyInputChangesNothing)
{
    RichEditFrame frame;
    frame.InsertQuietly(L"keep");
    TakeHistoryAppended();
    EXPECT_EQ(0, frame.edit.AppendRtf("x", 0, FALSE));
    EXPECT_EQ(0, frame.edit.AppendRtf(NULL, 5, TRUE));
    EXPECT_EQ(0, frame.edit.ReplaceRange(0, "x", 0, 1));
    EXPECT_EQ(L"keep", frame.Text());
    EXPECT_FALSE(TakeHistoryAppended());
}

TEST_F(RichEditStreamTest, PlainTextShowsControlWordsLiterally)
{
    RichEditFrame frame;
    const char text[] = "{\\rtf1 {\\b x}}";
    EXPECT_EQ((int)strlen(text), frame.edit.AppendRtf(text, (int)strlen(text), TRUE));
    EXPECT_EQ(L"{\\rtf1 {\\b x}}", frame.Text());
}

TEST_F(RichEditStreamTest, EmptyControlStillStreamsItsFrame)
{
    RichEditFrame frame;
    std::string out = RtfOf(frame.edit);
    // An empty rich edit still writes its RTF header; the text part is empty.
    EXPECT_EQ(0u, out.find("{\\rtf1"));
}

TEST_F(RichEditStreamTest, ReplaceRangePutsPlainTextInPlace)
{
    RichEditFrame frame;
    frame.InsertQuietly(L"abcdef");
    std::string text = Gbk(L"文字");
    EXPECT_EQ((int)text.size(), frame.edit.ReplaceRange((int)text.size(), text.data(), 2, 4));
    EXPECT_EQ(L"ab文字ef", frame.Text());
    EXPECT_EQ(0, frame.ObjectCount());
    // A face code put in place becomes a smiley like any other change.
    std::string code = Gbk(L";微笑");
    EXPECT_EQ((int)code.size(), frame.edit.ReplaceRange((int)code.size(), code.data(), 2, 4));
    EXPECT_EQ(1, frame.ObjectCount());
    EXPECT_EQ(2, frame.ObjectPosition(0));
    EXPECT_EQ(5u, frame.Text().size());
}

TEST_F(RichEditStreamTest, FormatSettersActOnTheSelection)
{
    RichEditFrame frame;
    frame.InsertQuietly(L"format me");
    frame.edit.SetSel(0, 6);
    frame.edit.m_bold = 1;
    frame.edit.SetBold();
    frame.edit.m_italic = 1;
    frame.edit.SetItalic();
    frame.edit.m_underline = 1;
    frame.edit.SetUnderline();
    frame.edit.SetFontColor(RGB(200, 10, 20));
    frame.edit.SetFontSize(120);
    frame.edit.SetFontFace(L"Arial");

    CHARFORMAT2W format = {};
    frame.edit.GetSelectionCharFormat(format);
    EXPECT_TRUE(format.dwEffects & CFE_BOLD);
    EXPECT_TRUE(format.dwEffects & CFE_ITALIC);
    EXPECT_TRUE(format.dwEffects & CFE_UNDERLINE);
    EXPECT_FALSE(format.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(RGB(200, 10, 20), format.crTextColor);
    EXPECT_EQ(240, format.yHeight);
    EXPECT_STREQ(L"Arial", format.szFaceName);
    EXPECT_EQ(120, frame.edit.m_fontSize);
    EXPECT_EQ(RGB(200, 10, 20), frame.edit.m_textColor);
    EXPECT_EQ(CString(L"Arial"), frame.edit.m_faceName);

    frame.edit.m_bold = 0;
    frame.edit.SetBold();
    frame.edit.GetSelectionCharFormat(format);
    EXPECT_FALSE(format.dwEffects & CFE_BOLD);
    // The text after the selection was not touched.
    frame.edit.SetSel(7, 9);
    frame.edit.GetSelectionCharFormat(format);
    EXPECT_FALSE(format.dwEffects & CFE_ITALIC);
    EXPECT_EQ(180, format.yHeight);
}

struct WorkerAppend {
    COleRichEditCtrl* edit;
    int lines;
};

unsigned __stdcall AppendLines(void* argument)
{
    WorkerAppend* work = (WorkerAppend*)argument;
    for (int i = 0; i < work->lines; i++) {
        char line[32];
        int length = snprintf(line, sizeof(line), "line %03d\r\n", i);
        work->edit->AppendRtf(line, length, TRUE);
    }
    return 0;
}

// A worker appends (holding the stream lock while it sends to the window)
// while the UI thread keeps reading the content under the same lock: both
// must finish, and every line arrives.
TEST_F(RichEditStreamTest, WorkerAppendsWhileTheWindowReads)
{
    RichEditFrame frame;
    WorkerAppend work = {&frame.edit, 200};
    HANDLE worker = (HANDLE)_beginthreadex(NULL, 0, AppendLines, &work, 0, NULL);
    ASSERT_NE((HANDLE)NULL, worker);
    int reads = 0;
    bool finished = PumpUntil(
        [&] {
            std::string rtf = RtfOf(frame.edit);
            reads++;
            return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0;
        },
        60000);
    ASSERT_TRUE(finished) << "the worker and the window stopped each other";
    CloseHandle(worker);
    std::wstring text = frame.Text();
    for (int i = 0; i < 200; i++) {
        wchar_t line[16];
        swprintf(line, 16, L"line %03d", i);
        EXPECT_NE(std::wstring::npos, text.find(line)) << i;
    }
    EXPECT_GT(reads, 0);
}

} // namespace

// Appends between FreezeRedraw and ThawRedraw: the view does not draw until
// the outermost thaw, then repaints from the first new line down, and the
// posted scroll brings the last line into view.
TEST_F(RichEditStreamTest, FrozenAppendsRepaintOnlyWhatChanged)
{
    RichEditFrame frame;
    auto drawing = [&] { return (frame.edit.GetStyle() & WS_VISIBLE) != 0; };
    auto append = [&](const char* text) { frame.edit.AppendRtf(text, (int)strlen(text), TRUE); };
    append("first line\r\nsecond line\r\n");
    frame.edit.UpdateWindow();
    CRect client;
    frame.edit.GetClientRect(&client);

    frame.edit.FreezeRedraw();
    frame.edit.FreezeRedraw();
    EXPECT_FALSE(drawing());
    append("third line\r\n");
    append("fourth line\r\n");
    frame.edit.ThawRedraw();
    EXPECT_FALSE(drawing()) << "the inner thaw keeps it frozen";
    frame.edit.ThawRedraw();
    EXPECT_TRUE(drawing());
    EXPECT_EQ(L"first line\r\nsecond line\r\nthird line\r\nfourth line\r\n", frame.Text());
    CRect dirty;
    ASSERT_TRUE(::GetUpdateRect(frame.edit.m_hWnd, &dirty, FALSE));
    POINTL third = {};
    frame.edit.SendMessage(EM_POSFROMCHAR, (WPARAM)&third, frame.edit.SendMessage(EM_LINEINDEX, 2));
    EXPECT_EQ(third.y, dirty.top) << "from the first new line down";
    EXPECT_GT(dirty.top, client.top);
    EXPECT_EQ(client.bottom, dirty.bottom);
    frame.edit.ThawRedraw();
    EXPECT_TRUE(drawing()) << "an unmatched thaw changes nothing";
    frame.edit.UpdateWindow();

    // Enough lines to scroll: the scroll to the bottom that the appends
    // posted brings the last line into view once drawing is on again.
    frame.edit.FreezeRedraw();
    for (int i = 0; i < 40; i++)
        append("more\r\n");
    frame.edit.ThawRedraw();
    MSG scroll;
    ASSERT_TRUE(PeekMessageW(&scroll, frame.edit.m_hWnd, WM_VSCROLL, WM_VSCROLL, PM_REMOVE));
    DispatchMessageW(&scroll);
    EXPECT_GT(frame.edit.SendMessage(EM_GETFIRSTVISIBLELINE), 0);
    SCROLLINFO bar = {sizeof(bar), SIF_ALL};
    ASSERT_TRUE(::GetScrollInfo(frame.edit.m_hWnd, SB_VERT, &bar));
    EXPECT_GT(bar.nMax, (int)bar.nPage) << "the scroll bar knows the new lines";
    EXPECT_GT(bar.nPos, 0);
    EXPECT_GE(bar.nPos + (int)bar.nPage, bar.nMax - 1) << "and stands at the bottom";
    POINTL last = {};
    frame.edit.SendMessage(EM_POSFROMCHAR, (WPARAM)&last, frame.edit.SendMessage(EM_LINEINDEX, 43));
    EXPECT_GE(last.y, client.top);
    EXPECT_LT(last.y, client.bottom);

    // A view that scrolled while frozen repaints whole.
    frame.edit.UpdateWindow();
    frame.edit.FreezeRedraw();
    frame.edit.SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
    append("after the scroll\r\n");
    frame.edit.ThawRedraw();
    ASSERT_TRUE(::GetUpdateRect(frame.edit.m_hWnd, &dirty, FALSE));
    frame.edit.GetClientRect(&client); // narrower now: the scroll bar shows
    EXPECT_TRUE(client == dirty) << dirty.left << "," << dirty.top << "," << dirty.right << "," << dirty.bottom
                                 << " in " << client.right << "," << client.bottom;
}

// Appends made before the queue runs share one posted scroll to the bottom;
// once it came, the next append posts again. While frozen, the view tells
// its owner only of changes.
TEST_F(RichEditStreamTest, AppendsShareOnePostedScrollAndFrozenViewsOnlyTellChanges)
{
    RichEditFrame frame;
    auto append = [&](const char* text) { frame.edit.AppendRtf(text, (int)strlen(text), TRUE); };
    auto queuedScrolls = [&] {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessageW(&msg, frame.edit.m_hWnd, WM_VSCROLL, WM_VSCROLL, PM_REMOVE))
            taken.push_back(msg);
        for (const MSG& m : taken)
            DispatchMessageW(&m);
        return taken.size();
    };
    DWORD mask = frame.edit.GetEventMask();
    ASSERT_NE(0u, mask & ENM_SELCHANGE);
    frame.edit.FreezeRedraw();
    EXPECT_EQ((DWORD)ENM_CHANGE, frame.edit.GetEventMask());
    for (int i = 0; i < 30; i++)
        append("a line\r\n");
    frame.edit.ThawRedraw();
    EXPECT_EQ(mask, frame.edit.GetEventMask());
    EXPECT_EQ(1u, queuedScrolls()) << "thirty appends, one scroll";
    EXPECT_GT(frame.edit.SendMessage(EM_GETFIRSTVISIBLELINE), 0) << "and it brought the end into view";
    append("one more\r\n");
    EXPECT_EQ(1u, queuedScrolls()) << "after it came, the next append posts again";
}

// Text appended after a link (one the rich edit marked itself) is no link;
// after plain text nothing needs changing.
TEST_F(RichEditStreamTest, TextAfterALinkIsNoLink)
{
    RichEditFrame frame;
    auto linkAt = [&](long position) {
        frame.edit.SetSel(position, position + 1);
        CHARFORMAT2W format = {};
        frame.edit.GetSelectionCharFormat(format);
        return (format.dwEffects & CFE_LINK) != 0;
    };
    frame.edit.ReplaceSel(L"see ");
    long start = frame.edit.GetTextLength();
    frame.edit.ReplaceSel(L"link");
    frame.edit.SetSel(start, start + 4);
    CHARFORMAT2W format = {};
    format.dwMask = CFM_LINK;
    format.dwEffects = CFE_LINK;
    frame.edit.SetSelectionCharFormat(format);
    ASSERT_TRUE(linkAt(start));
    frame.edit.AppendRtf("after", 5, TRUE);
    EXPECT_FALSE(linkAt(start + 4)) << "the appended text";
    EXPECT_TRUE(linkAt(start)) << "the link itself stays";
    frame.edit.AppendRtf(" more", 5, TRUE);
    EXPECT_FALSE(linkAt(start + 9));
}

TEST_F(RichEditStreamTest, StreamedTextsAreNotKeptAfterTheirStream)
{
    // Each stream's copy of its text is read only while it streams: the
    // next stream frees it at once rather than queueing it for minutes, in
    // which a cleared view would still hold every message's text.
    RichEditFrame frame;
    int waiting = ListCount(DeferQueue);
    for (int i = 0; i < 20; i++) {
        frame.edit.AppendRtf("line\r\n", 6, TRUE);
        char* rtf = NULL;
        int length = 0;
        frame.edit.GetRtf(&rtf, &length);
        EXPECT_GT(length, 0);
        free(rtf);
    }
    EXPECT_EQ(waiting, ListCount(DeferQueue));
    std::wstring text = frame.Text();
    EXPECT_EQ(20, (int)std::count(text.begin(), text.end(), L'l'));
}

namespace {

// What a character looks like: its format but the face name's unused end.
std::wstring LookAt(COleRichEditCtrl& edit, long at)
{
    CHARFORMAT2W f = FormatAt(edit, at);
    wchar_t look[160];
    swprintf(look, 160, L"%ls|%d|%d|%ld|%06lx|%06lx|%lx|%lx|%d|%d|%d|%lu", f.szFaceName, f.bCharSet, f.bPitchAndFamily,
             (long)f.yHeight, (unsigned long)f.crTextColor, (unsigned long)f.crBackColor, (unsigned long)f.dwEffects,
             (unsigned long)f.dwMask, f.wWeight, (int)f.sSpacing, (int)f.bUnderlineType, (unsigned long)f.lcid);
    return look;
}

// A peer's message body as its rich edit streams it out: one font.
std::string PeerBody(const char* fontTable, const std::string& text)
{
    return std::string("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052") + fontTable +
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs20 " + text +
           "\\par\r\n}";
}

} // namespace

#define PEER_FONT "{\\fonttbl{\\f0\\fswiss\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}"

// Bodies of one font table share their formats once the view has seen that
// table: each body after the first has the second's formats byte for byte.
// A body streamed in with its table got formats of its own (under Wine the
// face name's unused end was left from the stack), so the rich edit kept
// more formats with every message and each append searched them all.
TEST_F(RichEditStreamTest, BodiesOfOneFontTableShareTheirFormats)
{
    RichEditFrame frame;
    frame.edit.LearnTableFonts();
    std::string body = PeerBody(PEER_FONT, "\\'d5\\'fd\\'ce\\'c4 body {\\b bold}");
    std::vector<long> starts;
    for (int i = 0; i < 4; i++) {
        starts.push_back(frame.edit.GetTextLengthEx(GTL_NUMCHARS));
        frame.edit.AppendRtf(body.data(), (int)body.size(), FALSE);
    }
    std::wstring text = frame.Text();
    EXPECT_EQ(0u, text.find(L"正文 body bold"));
    for (long offset : {0L, 3L, 8L}) { // Chinese, Latin, bold
        CHARFORMAT2W second = FormatAt(frame.edit, starts[1] + offset);
        EXPECT_EQ(LookAt(frame.edit, starts[0] + offset), LookAt(frame.edit, starts[1] + offset)) << offset;
        for (size_t i = 2; i < starts.size(); i++) {
            CHARFORMAT2W later = FormatAt(frame.edit, starts[i] + offset);
            EXPECT_EQ(0, memcmp(&second, &later, sizeof(later))) << "body " << i << " at " << offset;
        }
    }
}

// Each body looks as it did streamed in with its font table, whatever font
// the text before it has: the same text, every character the same format
// (but the face name's unused end), and a body whose table gives other
// bytes or fonts without it goes in with it. On code page 1252 too, where
// the rich edit reads a GBK face name as Latin letters.
TEST_F(RichEditStreamTest, BodiesLookAsWithTheirFontTable)
{
    const std::string chinese = "\\'d5\\'fd\\'ce\\'c4 a{\\b b}{\\i\\f0 c}\\cf0 d\\u19990?";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"one Chinese font", PeerBody(PEER_FONT, chinese)},
        {"another face", PeerBody("{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset134 Arial;}}", chinese)},
        {"a Latin font in a Western document",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
         "\\pard\\f0\\fs24 caf\\'e9 \\'d5\\'fd\\par}"},
        {"a Latin font in a Chinese document",
         "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard\\f0 caf\\'e9 "
         "\\'d5\\'fd\\par}"},
        {"a Big5 font", "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset136 \\'b7\\'73;}}\\pard\\f0 "
                        "\\'a4\\'a4\\'d5\\'fd\\par}"},
        {"two fonts",
         "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss"
         "\\fcharset0 Arial;}}\\pard\\f0 \\'d5\\'fd {\\f1 caf\\'e9} x\\par}"},
        {"a smiley first", PeerBody(PEER_FONT, ";wx \\'d5\\'fd {\\b b}")},
        {"a font not in the table", PeerBody(PEER_FONT, "a{\\f1 b}c")},
        {"plain text again", PeerBody(PEER_FONT, "a\\plain\\f0 b\\plain c")},
        {"another default font",
         "{\\rtf1\\ansi\\ansicpg936\\deff1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}}\\pard a\\f0 b\\par}"},
        {"no code page", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}}\\pard\\'d5\\'fd\\par}"},
        {"the chat's own line",
         "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2\\fcharset134 "
         "\\'cb\\'ce\\'cc\\'e5;}}{\\colortbl ;\\red0\\green0\\blue255;}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\fs18 "
         "x\\cf0\\par}"},
    };
    const std::string before = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"
                               "\\pard\\f0\\fs30 before {\\ul under}\\par}";
    for (const auto& c : cases) {
        RichEditFrame learning, plain(40, 300);
        learning.edit.LearnTableFonts();
        for (int i = 0; i < 3; i++)
            for (COleRichEditCtrl* edit : {&learning.edit, &plain.edit}) {
                edit->AppendRtf(before.data(), (int)before.size(), FALSE);
                edit->AppendRtf(c.body.data(), (int)c.body.size(), FALSE);
                edit->AppendRtf(c.body.data(), (int)c.body.size(), FALSE);
            }
        std::wstring text = learning.Text();
        ASSERT_EQ(plain.Text(), text) << c.name;
        for (long at = 0; at < (long)text.size(); at++)
            ASSERT_EQ(LookAt(plain.edit, at), LookAt(learning.edit, at)) << c.name << " at " << at;
    }
}
