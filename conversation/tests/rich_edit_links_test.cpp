// Links of COleRichEditCtrl in a real rich edit: keys from positions,
// blanking, clicks (mouse messages at the link's character position) posted
// to the owner by type, the plain "接收" link, and unregistered links that
// go to the browser only when they are web addresses.
#include "conversation/tests/conversation_test_support.h"

#include "uikit/browser_link.h"

namespace {

// Each URL the browser function was given, cleared in SetUp so every test starts empty.
std::vector<std::wstring> g_opened;

INT_PTR RecordOpen(LPCWSTR url)
{
    // Records the URL rather than opening anything.
    g_opened.push_back(url);
    return 42;
}

class RichEditLinksTest : public ConversationTest {
protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        g_opened.clear();
        // Browser opening goes to RecordOpen for each test; TearDown puts NULL back.
        SetBrowserOpenFunction(RecordOpen);
    }
    void TearDown() override
    {
        SetBrowserOpenFunction(NULL);
        ConversationTest::TearDown();
    }

    // A press and release on the character at position, as the mouse does.
    static void ClickAt(RichEditFrame& frame, long position)
    {
        // Without ENM_LINK in the event mask the rich edit sends no EN_LINK notice, and the click
        // is lost.
        frame.edit.SetEventMask(frame.edit.GetEventMask() | ENM_LINK);
        CPoint point = frame.edit.PosFromChar(position);
        // The small offset puts the point inside the character cell rather than on its corner.
        LPARAM at = MAKELPARAM(point.x + 2, point.y + 4);
        frame.edit.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        frame.edit.SendMessage(WM_LBUTTONUP, 0, at);
    }
    static bool CFELinkAt(RichEditFrame& frame, long position)
    {
        // Selects the one character and reads whether CFE_LINK is set on it.
        frame.edit.SetSel(position, position + 1);
        CHARFORMAT2W format = {};
        frame.edit.GetSelectionCharFormat(format);
        return (format.dwEffects & CFE_LINK) != 0;
    }
};

TEST_F(RichEditLinksTest, KeysFollowPositionsAndRemovalLeavesBlanks)
{
    RichEditFrame frame;
    std::string head(120, 'h');
    frame.edit.AppendRtf(head.data(), (int)head.size(), TRUE);
    frame.edit.SetSel(5, 10); // a selection elsewhere does not become a link
    // The key is "start-end" in characters. After 120 head characters, "abc" is keyed "120-123",
    // at the end despite the selection.
    EXPECT_EQ(0, frame.edit.AppendLink("abc", "C:\\files\\a.txt", 1));
    const LinkRecord* link = frame.edit.FindLink("120-123");
    ASSERT_NE(nullptr, link);
    EXPECT_STREQ("120-123", link->key);
    EXPECT_EQ(1, link->type);
    EXPECT_STREQ("C:\\files\\a.txt", link->payload);
    EXPECT_EQ(120, link->start);
    EXPECT_EQ(123, link->end);
    EXPECT_TRUE(CFELinkAt(frame, 121));
    EXPECT_FALSE(CFELinkAt(frame, 6));

    frame.edit.AppendRtf(" tail", 5, TRUE);
    EXPECT_FALSE(CFELinkAt(frame, 125)) << "text after a link is no link";

    // After " tail" the text is 128 characters long, so this two-character link is keyed
    // "128-130".
    EXPECT_EQ(0, frame.edit.AppendLink(Gbk(L"打开").c_str(), NULL, 2));
    ASSERT_NE(nullptr, frame.edit.FindLink("128-130"));

    // Removal blanks the text with as many spaces, so later positions and keys stay valid; "abc"
    // becomes three spaces and "打开" stays at 128.
    EXPECT_EQ(0, frame.edit.RemoveLink("120-123"));
    EXPECT_EQ(nullptr, frame.edit.FindLink("120-123"));
    std::wstring text = frame.Text();
    EXPECT_EQ(L"    tail打开", text.substr(120, 10));
    EXPECT_FALSE(CFELinkAt(frame, 121));
    // The later link's key still names its text.
    EXPECT_EQ(L"打开", text.substr(128, 2));
    // An unknown key, an empty text and a NULL text all return 0, the same as success.
    EXPECT_EQ(0, frame.edit.RemoveLink("no-such"));
    EXPECT_EQ(0, frame.edit.AppendLink("", "x", 0));
    EXPECT_EQ(0, frame.edit.AppendLink(NULL, "x", 0));
}

struct ClickCase {
    int type;
    UINT posted; // 0: nothing
};

class RichEditLinkClickTest : public RichEditLinksTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(RichEditLinkClickTest, RegisteredLinkPostsItsTypesMessage)
{
    RichEditFrame frame;
    frame.edit.AppendRtf("file: ", 6, TRUE);
    frame.edit.AppendLink("report.doc", "D:\\report.doc", GetParam().type);
    const LinkRecord* link = frame.edit.FindLink("6-16");
    ASSERT_NE(nullptr, link);
    ClickAt(frame, 8);
    // The click posts while it is handled: one pass over the queue sees it.
    PumpFor(0);
    if (GetParam().posted == 0) {
        EXPECT_TRUE(frame.owner.posted.empty());
    } else {
        ASSERT_EQ(1u, frame.owner.posted.size());
        EXPECT_EQ(GetParam().posted, frame.owner.posted[0].message);
        EXPECT_EQ(0u, frame.owner.posted[0].wParam);
        // lParam carries the LinkRecord pointer itself.
        EXPECT_EQ((LPARAM)link, frame.owner.posted[0].lParam);
    }
    EXPECT_TRUE(g_opened.empty());
}

// Types 0 to 3 post 3034, 3035, 3039 and 3040; type 7 posts nothing.
const ClickCase kClickCases[] = {{0, 3034}, {1, 3035}, {2, 3039}, {3, 3040}, {7, 0}};
INSTANTIATE_TEST_SUITE_P(Types, RichEditLinkClickTest, ::testing::ValuesIn(kClickCases));

// A link the rich edit marked itself (not registered) with the given text.
void AppendPlainLink(RichEditFrame& frame, const wchar_t* text)
{
    // Sets CFE_LINK directly, so no LinkRecord exists for this text, and ends with the caret at
    // the end.
    long start = frame.edit.GetTextLength();
    frame.edit.SetSel(-1, -1);
    frame.edit.ReplaceSel(text);
    frame.edit.SetSel(start, start + (long)wcslen(text));
    CHARFORMAT2W format = {};
    format.dwMask = CFM_LINK;
    format.dwEffects = CFE_LINK;
    frame.edit.SetSelectionCharFormat(format);
    frame.edit.SetSel(-1, -1);
}

TEST_F(RichEditLinksTest, PlainReceiveLinkPostsWithoutRecord)
{
    RichEditFrame frame;
    frame.edit.ReplaceSel(L"文件 ");
    AppendPlainLink(frame, L"接收");
    ClickAt(frame, 3);
    PumpFor(0);
    ASSERT_FALSE(frame.owner.posted.empty());
    EXPECT_EQ(3034u, frame.owner.posted[0].message);
    EXPECT_EQ(0u, frame.owner.posted[0].wParam);
    // With no record, the plain link posts 3034 with lParam 0.
    EXPECT_EQ(0, frame.owner.posted[0].lParam);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(RichEditLinksTest, DetectedUrlOpensInTheBrowser)
{
    RichEditFrame frame;
    frame.edit.SetAutoURLDetect(TRUE);
    // Auto detection marks the URL, and a click opens it through the browser function instead of
    // posting to the owner.
    frame.edit.ReplaceSel(L"see http://example.com/page now");
    ClickAt(frame, 8);
    ASSERT_FALSE(g_opened.empty());
    EXPECT_EQ(L"http://example.com/page", g_opened[0]);
    EXPECT_TRUE(frame.owner.posted.empty());
}

TEST_F(RichEditLinksTest, LinkThatIsNoWebAddressIsNotRun)
{
    RichEditFrame frame;
    frame.edit.ReplaceSel(L"x ");
    // A path marked as a link is no web address, so it is neither opened nor posted.
    AppendPlainLink(frame, L"C:\\windows\\system32\\calc.exe");
    ClickAt(frame, 5);
    PumpFor(0);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(frame.owner.posted.empty());
}

TEST_F(RichEditLinksTest, WithoutOwnerNothingHappens)
{
    RichEditFrame frame;
    // Without an owner, neither the detected URL nor the registered link does anything when
    // clicked.
    frame.edit.SetOwner(NULL);
    frame.edit.SetAutoURLDetect(TRUE);
    frame.edit.ReplaceSel(L"http://example.com/x ");
    frame.edit.AppendLink("abc", NULL, 0);
    ClickAt(frame, 3);
    ClickAt(frame, 22);
    PumpFor(0);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(frame.owner.posted.empty());
}

TEST(BrowserLink, OnlyWebAndMailAddresses)
{
    struct {
        const wchar_t* text;
        BOOL browsable;
    } cases[] = {
        {L"http://example.com", TRUE}, {L"HTTPS://example.com/a?b", TRUE}, {L"ftp://host/file", TRUE},
        {L"mailto:a@b.c", TRUE},       {L"www.example.com", TRUE},         {L"http://", FALSE},
        {L"file:///C:/x.exe", FALSE},  {L"calc.exe", FALSE},               {L"C:\\x\\y.bat", FALSE},
        {L"javascript:alert(1)", FALSE}, {L"", FALSE},                    {NULL, FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.browsable, IsBrowserLink(c.text)) << (c.text ? std::string(c.text, c.text + wcslen(c.text)) : "NULL");
}

} // namespace
