// Parts of the application object and its windows that need no window: the
// chat font file and the main window's tray icon choice.
#include <gtest/gtest.h>

#include "res/resource.h"
#include "shell/font_settings.h"
#include "shell/main_dlg.h"
#include "shell/tests/app/shell_test_support.h"

namespace {

TEST(ParseFontLine, FieldsOfTheFirstLine)
{
    const std::string heiti = ShellTestGbk("黑体");
    const struct {
        const char* name;
        std::string text;
        BOOL read;
        const wchar_t* face;
        int size;
        BYTE bold, italic, underline;
        COLORREF colour;
    } cases[] = {
        {"all fields", heiti + "\t120\tTRUE\tFALSE\tTRUE\t255\t0\t16\r\nArial\t90", TRUE, L"\u9ed1\u4f53", 120, 1, 0,
         1, RGB(255, 0, 16)},
        {"only TRUE counts", "Arial\t100\ttrue\tTRUE \t1\t1\t2\t3", TRUE, L"Arial", 100, 0, 0, 0, RGB(1, 2, 3)},
        {"face and size only", "Arial\t110", TRUE, L"Arial", 110, 0, 0, 0, RGB(0, 0, 0)},
        {"empty first line", "\r\nArial\t110\tTRUE", FALSE, L"\u5b8b\u4f53", 90, 0, 0, 0, RGB(0, 0, 0)},
        {"empty text", "", FALSE, L"\u5b8b\u4f53", 90, 0, 0, 0, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatFont font;
        EXPECT_EQ(c.read, ParseFontLine(c.text.c_str(), &font));
        EXPECT_STREQ(c.face, (LPCWSTR)font.face);
        EXPECT_EQ(c.size, font.size);
        EXPECT_EQ(c.bold, font.bold);
        EXPECT_EQ(c.italic, font.italic);
        EXPECT_EQ(c.underline, font.underline);
        EXPECT_EQ(c.colour, font.colour);
    }
    ChatFont untouched;
    EXPECT_FALSE(ParseFontLine(NULL, &untouched));
}

TEST(LoadFontSettings, MissingFileKeepsTheDefaults)
{
    ShellTestContext();
    ChatFont font;
    EXPECT_FALSE(LoadFontSettings("nobody-here@vantri.test", &font));
    EXPECT_STREQ(L"\u5b8b\u4f53", (LPCWSTR)font.face);
    EXPECT_EQ(90, font.size);
}

TEST(MainTrayIconFor, BlinksWhileMessagesWaitElseFollowsStatus)
{
    const struct {
        int blink;
        bool waiting;
        int status;
        int icon;
    } cases[] = {
        {1, true, 2, IDI_TRAY_MESSAGE}, {2, true, 2, IDI_TRAY_ONLINE}, {3, true, 1, IDI_TRAY_MESSAGE},
        {4, true, 5, IDI_TRAY_ONLINE},  {1, false, 1, IDI_TRAY_OFFLINE}, {1, false, 2, IDI_TRAY_ONLINE},
        {1, false, 3, IDI_TRAY_INVISIBLE}, {1, false, 4, IDI_TRAY_BUSY}, {2, false, 5, IDI_TRAY_AWAY},
        {1, false, 0, IDI_TRAY_ONLINE}, {1, false, 99, IDI_TRAY_ONLINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blink << " " << c.waiting << " " << c.status);
        EXPECT_EQ(c.icon, MainTrayIconFor(c.blink, c.waiting, c.status));
    }
}

}  // namespace
