// Parts of the application object and its windows that need no window of
// their own: the chat font file, the main window's tray icon choice, where
// the tray's clicks go, the logon's version text and its messages for logins
// the server cannot complete.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <stdlib.h>

#include "engine/account.h"
#include "engine/login_failure.h"
#include "foundation/foundation.h"

#include "res/resource.h"
#include "shell/app_tray.h"
#include "shell/font_settings.h"
#include "shell/logon_failure_text.h"
#include "shell/logon_version.h"
#include "shell/main_dlg.h"
#include "shell/tests/app/shell_test_support.h"
#include "uikit/system_tray.h"

namespace {

TEST(ParseFontLine, FieldsOfTheFirstLine)
{
    // ShellTestGbk gives the bytes the font file holds for this face.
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
    // A fresh ChatFont per case makes the defaults visible: a failed read leaves the default face
    // and size 90.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatFont font;
        // "only TRUE counts": lowercase "true", "TRUE " with a trailing space and "1" all leave
        // the flags at 0.
        EXPECT_EQ(c.read, ParseFontLine(c.text.c_str(), &font));
        EXPECT_STREQ(c.face, (LPCWSTR)font.face);
        EXPECT_EQ(c.size, font.size);
        EXPECT_EQ(c.bold, font.bold);
        EXPECT_EQ(c.italic, font.italic);
        EXPECT_EQ(c.underline, font.underline);
        EXPECT_EQ(c.colour, font.colour);
    }
    ChatFont untouched;
    // A NULL text reads nothing.
    EXPECT_FALSE(ParseFontLine(NULL, &untouched));
}

TEST(LoadFontSettings, MissingFileKeepsTheDefaults)
{
    ShellTestContext();
    ChatFont font;
    // An account with no font file returns FALSE and keeps the constructor's defaults.
    EXPECT_FALSE(LoadFontSettings("nobody-here@vantri.test", &font));
    EXPECT_STREQ(L"\u5b8b\u4f53", (LPCWSTR)font.face);
    EXPECT_EQ(90, font.size);
}

TEST(ParseFontLine, BrokenFieldsKeepWhatWasThere)
{
    // A 40-character face is refused, yet the size after it is still read.
    const std::string longFace(40, 'x');
    const struct {
        const char* name;
        std::string text;
        const wchar_t* face;
        int size;
        COLORREF colour;
    } cases[] = {
        {"size not a number", "Arial\tabc\tFALSE\tFALSE\tFALSE\t1\t2\t3\t", L"Arial", 90, RGB(1, 2, 3)},
        {"size zero", "Arial\t0\t", L"Arial", 90, RGB(0, 0, 0)},
        {"size negative", "Arial\t-120\t", L"Arial", 90, RGB(0, 0, 0)},
        {"size with junk", "Arial\t12x\t", L"Arial", 90, RGB(0, 0, 0)},
        {"size huge", "Arial\t99999999999\t", L"Arial", 90, RGB(0, 0, 0)},
        {"colour out of range", "Arial\t100\tFALSE\tFALSE\tFALSE\t300\t0\t0\t", L"Arial", 100, RGB(0, 0, 0)},
        {"colour empty", "Arial\t100\tFALSE\tFALSE\tFALSE\t\t\t\t", L"Arial", 100, RGB(0, 0, 0)},
        {"face too long", longFace + "\t100\t", L"\u5b8b\u4f53", 100, RGB(0, 0, 0)},
        {"binary", std::string("\x01\x02\xff\t\xfe\t", 6), L"\u5b8b\u4f53", 90, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChatFont font;
        // Each bad field keeps only its own value: "size not a number" keeps size 90 but still
        // reads colour 1, 2, 3, while "colour out of range" (300) leaves all three colour parts at
        // 0.
        ParseFontLine(c.text.c_str(), &font);
        // For the binary text only size and colour are checked.
        if (std::string(c.name) != "binary") {
            EXPECT_STREQ(c.face, (LPCWSTR)font.face);
        }
        EXPECT_EQ(c.size, font.size);
        EXPECT_EQ(c.colour, font.colour);
    }
}

TEST(FormatFontLine, EightFieldsEachEndedByATab)
{
    ChatFont font;
    font.bold = 1;
    font.colour = RGB(0, 0, 128);
    char* line = FormatFontLine(font);
    ASSERT_NE(nullptr, line);
    // Eight fields each end with a tab, including the last; bold is written TRUE and the colour as
    // red, green, blue (0, 0, 128).
    EXPECT_EQ(ShellTestGbk("宋体") + "\t90\tTRUE\tFALSE\tFALSE\t0\t0\t128\t", line);
    // The line comes back allocated and is released with free.
    free(line);
}

TEST(SaveFontSettings, WritesTheLineAndReadsBack)
{
    ShellTestContext();
    const char* account = "fonts@vantri.test";
    // The returned directory string is allocated and freed once the path is built.
    char* conf = AccountUserDir(account, "conf");
    ASSERT_NE(nullptr, conf);
    // Creates the conf directory and any missing parents so the save has somewhere to write.
    SHCreateDirectoryExA(NULL, conf, NULL);
    std::string path = std::string(conf) + "\\font.dat";
    free(conf);
    // Removes any earlier file so the read-back checks this write only.
    DeleteFileA(path.c_str());

    ChatFont font;
    font.face = L"\u9ed1\u4f53";
    font.size = 140;
    font.italic = 1;
    font.underline = 1;
    font.colour = RGB(200, 100, 7);
    // An unnamed mutex is passed to SaveFontSettings, which returns 0 on success.
    HANDLE mutex = CreateMutexW(NULL, FALSE, NULL);
    ASSERT_EQ(0, SaveFontSettings(account, font, mutex));
    char* text = ReadWholeFile(path.c_str());
    ASSERT_NE(nullptr, text);
    // The saved file holds exactly one line.
    EXPECT_EQ(ShellTestGbk("黑体") + "\t140\tFALSE\tTRUE\tTRUE\t200\t100\t7\t", text); // no line break
    free(text);
    ChatFont back;
    ASSERT_TRUE(LoadFontSettings(account, &back));
    EXPECT_STREQ(L"\u9ed1\u4f53", (LPCWSTR)back.face);
    EXPECT_EQ(140, back.size);
    EXPECT_EQ(0, back.bold);
    EXPECT_EQ(1, back.italic);
    EXPECT_EQ(1, back.underline);
    EXPECT_EQ(RGB(200, 100, 7), back.colour);

    // A write that cannot replace the file (another program holds it
    // without sharing) leaves the old file whole and no stray new file.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    // Share mode 0 keeps every other open of the file from succeeding while this handle lives.
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    font.size = 200;
    // A failed save returns a negative value.
    EXPECT_LT(SaveFontSettings(account, font, mutex), 0);
    CloseHandle(held);
    // The save writes beside the file under a ".new" name and removes that on failure.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((path + ".new").c_str()));
    ChatFont kept;
    ASSERT_TRUE(LoadFontSettings(account, &kept));
    EXPECT_EQ(140, kept.size);
    // The mutex was released: the next write goes through.
    EXPECT_EQ(0, SaveFontSettings(account, font, mutex));
    ASSERT_TRUE(LoadFontSettings(account, &kept));
    EXPECT_EQ(200, kept.size);
    CloseHandle(mutex);
    DeleteFileA(path.c_str());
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

// The logon dialog makes the tray icon for itself: its clicks go to the
// dialog, not to the tray's hidden window (which would post to itself).
TEST(TrayCreateFor, TheCallbacksGoToTheWindowGiven)
{
    CSystemTray tray;
    // A hidden STATIC popup serves as the owner window.
    HWND owner = CreateWindowExW(0, L"STATIC", L"tray owner", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, owner);
    TrayCreateFor(owner, IDI_TRAY_OFFLINE, L"Vantri");
    // The queries on this local tray object are expected to see what TrayCreateFor set up.
    EXPECT_TRUE(tray.IsEnabled());
    EXPECT_EQ(owner, tray.GetTargetWindow());
    EXPECT_NE(tray.GetHiddenWindow(), tray.GetTargetWindow());
    // The icon is removed before its owner window is destroyed.
    TrayRemove();
    DestroyWindow(owner);
}

// Width of text in the version label's font, measured on its own.
int VersionTextWidth(HDC dc, const wchar_t* text)
{
    // A 12-unit Arial at normal weight, made here so the measurement does not depend on the
    // label's own DC.
    HFONT font = CreateFontW(12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0x20, L"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, text, (int)wcslen(text), &size);
    SelectObject(dc, old);
    // The font is deselected before it is deleted.
    DeleteObject(font);
    return size.cx;
}

TEST(LogonVersionPlace, TheWholeTextEndsInsideTheWindow)
{
    EXPECT_STREQ(L"2.0.0（201202021021）", LogonVersionText());
    // The screen DC is used only for measuring text.
    HDC dc = GetDC(NULL);
    ASSERT_NE(nullptr, dc);
    const struct {
        const wchar_t* text;
        int clientWidth;
        bool movesLeft;
    } cases[] = {
        {LogonVersionText(), 340, true},   // wider than the 106 pixels from x 234
        {L"1.0", 340, false},              // keeps the layout's left edge
        {L"2.0.0（201202021021）2.0.0（201202021021）2.0.0（201202021021）", 200, true},   // wider than all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientWidth << " " << wcslen(c.text));
        RECT place = LogonVersionPlace(dc, c.text, c.clientWidth);
        int width = VersionTextWidth(dc, c.text);
        // The place is always 18 pixels high, from 25 to 43, and ends 4 pixels in from the right,
        // for example at 336 in a 340-wide window.
        EXPECT_EQ(25, place.top);
        EXPECT_EQ(43, place.bottom);
        EXPECT_EQ(c.clientWidth - 4, place.right);
        // Even text wider than the whole window (the third case in 200 pixels) never starts left
        // of 0.
        EXPECT_GE(place.left, 0);
        EXPECT_EQ(c.movesLeft, place.left < 234);
        // Only text that fits in the space left of the right edge must be shown whole.
        if (width <= c.clientWidth - 4) {
            EXPECT_GE(place.right - place.left, width);   // nothing cut off
        }
    }
    EXPECT_GT(VersionTextWidth(dc, LogonVersionText()), 340 - 234);   // the old place did cut it
    ReleaseDC(NULL, dc);
}

// The logon's message for each login the server cannot complete names what
// is missing; none is the wrong-password message.
TEST(LogonFailureText, EachReasonNamesWhatIsMissing)
{
    const struct {
        int reason;
        const wchar_t* names;
    } cases[] = {
        {LOGIN_FAILURE_NO_DIGEST, L"不支持摘要认证"},
        {LOGIN_FAILURE_AUTH_QUERY_REFUSED, L"拒绝了登录方式的查询"},
        {LOGIN_FAILURE_AUTH_REFUSED, L"服务器出错或缺少登录服务"},
        {LOGIN_FAILURE_DIRECTORY_REFUSED, L"不提供本单位的组织架构和通讯录服务"},
        {0, L"服务器无法完成本次登录"},
        {99, L"服务器无法完成本次登录"},
    };
    for (const auto& c : cases) {
        std::wstring text = LogonFailureText(c.reason);
        // Every message begins with the same prefix at position 0.
        EXPECT_EQ(0u, text.find(L"无法登录：")) << c.reason;
        EXPECT_NE(std::wstring::npos, text.find(c.names)) << c.reason;
        EXPECT_EQ(std::wstring::npos, text.find(L"用户名或密码错误")) << c.reason;
    }
}

}  // namespace
