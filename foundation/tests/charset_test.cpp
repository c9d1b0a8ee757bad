// GBK to UTF-8 through libiconv, checked against the platform's code pages.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/charset.h"
#include "foundation/thread_error.h"
#include "temp_folder.h"

using testsupport::LastCode;

namespace {

std::string Convert(const std::string& text, UINT from, UINT to)
{
    int wide = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), (int)text.size(), NULL, 0);
    std::wstring buffer(wide, L'\0');
    MultiByteToWideChar(from, 0, text.data(), (int)text.size(), &buffer[0], wide);
    int narrow = WideCharToMultiByte(to, 0, buffer.data(), wide, NULL, 0, NULL, NULL);
    std::string out(narrow, '\0');
    WideCharToMultiByte(to, 0, buffer.data(), wide, &out[0], narrow, NULL, NULL);
    return out;
}

std::string ToUtf8(const char* gbk)
{
    char* utf8 = GbkToUtf8(gbk);
    EXPECT_NE(nullptr, utf8) << gbk;
    std::string text = utf8 != NULL ? utf8 : "";
    free(utf8);
    return text;
}

std::string Owned(char* text)
{
    std::string out = text != NULL ? text : "<null>";
    free(text);
    return out;
}

std::wstring Owned(wchar_t* text)
{
    std::wstring out = text != NULL ? text : L"<null>";
    free(text);
    return out;
}

// The same texts in the code pages a Windows may run with: the Chinese one,
// "UTF-8 for worldwide language support" and the Western one. What a code
// page cannot hold becomes "?".
TEST(CharsetTest, WideTextInEachCodePage)
{
    struct Case {
        unsigned codePage;
        const wchar_t* wide;
        const char* narrow;
    } cases[] = {
        {936, L"\u4f60\u597d a", "\xC4\xE3\xBA\xC3 a"},          // 你好 a
        {65001, L"\u4f60\u597d a", "\xE4\xBD\xA0\xE5\xA5\xBD a"}, // 你好 a
        {1252, L"\u4f60\u597d a", "?? a"},
        {1252, L"caf\u00e9", "caf\xE9"},
        {65001, L"\U0001F600", "\xF0\x9F\x98\x80"}, // beyond the basic plane
        {936, L"\U0001F600", "??"},                 // two units, neither in GBK
        {936, L"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.narrow, Owned(WideToCodePage(c.codePage, c.wide, -1))) << c.codePage;
        if (strchr(c.narrow, '?') == NULL) {
            EXPECT_EQ(c.wide, Owned(CodePageToWide(c.codePage, c.narrow, -1))) << c.codePage;
        }
    }
    EXPECT_EQ("ab", Owned(WideToCodePage(65001, L"abc", 2)));
    EXPECT_EQ(L"ab", Owned(CodePageToWide(1252, "abc", 2)));
    EXPECT_EQ(nullptr, WideToCodePage(936, NULL, 3));
    EXPECT_EQ(nullptr, CodePageToWide(936, NULL, 3));
}

// GBK is converted as GBK whatever code page the system runs with: the
// Western run of the tests (code page 1252) holds this too.
TEST(CharsetTest, GbkWhateverTheSystemCodePage)
{
    const wchar_t wide[] = L"vantri://chat/?jid=\u5f20\u4e09@vantri.test"; // 张三
    const char gbk[] = "vantri://chat/?jid=\xD5\xC5\xC8\xFD@vantri.test";
    EXPECT_EQ(gbk, Owned(WideToGbk(wide, -1)));
    EXPECT_EQ(wide, Owned(GbkToWide(gbk, -1)));
    EXPECT_EQ("a?b", Owned(WideToGbk(L"a\u0e01b", -1))); // Thai has no GBK form
}

TEST(CharsetTest, ConvertsChineseAndAsciiText)
{
    EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87", ToUtf8("\xD6\xD0\xCE\xC4"));  // 中文
    EXPECT_EQ("id:\xE4\xB8\xAD 42", ToUtf8("id:\xD6\xD0 42"));
    EXPECT_EQ("plain ascii <x/>", ToUtf8("plain ascii <x/>"));
}

// Code page 936 as the platform has it: the euro sign is the single byte
// 0x80, and the user-defined areas map to the private-use characters.
TEST(CharsetTest, CodePage936BeyondGbk)
{
    const char* texts[] = {
        "\x80",                         // euro sign
        "price 5\x80 \xC4\xE3",          // euro among ASCII and Chinese
        "\xB7\xB1\xF3\x77 \x8F\x88\xFB\x90", // traditional characters GBK holds
        "\xAA\xA1\xA1\x40",               // user-defined areas
    };
    for (const char* text : texts)
        EXPECT_EQ(Convert(text, 936, CP_UTF8), ToUtf8(text)) << text;
}

// Whether a text converts without loss: the logon refuses a password that
// would reach the server altered.
TEST(CharsetTest, WideFitsCodePage)
{
    const struct {
        unsigned codePage;
        const wchar_t* text;
        bool fits;
    } cases[] = {
        {936, L"alice-pw", true},
        {936, L"\u5bc6\u7801123", true},        // 密码123
        {936, L"5\u20ac", true},                 // the euro sign is 0x80
        {936, L"p\u00e4ss", false},              // ä: GBK has none
        {936, L"Gr\u00f6\u00dfe", false},       // ö, ß
        {936, L"caf\u00e9", true},               // é is among GBK's pinyin letters
        {936, L"\u00aa", false},                 // ª would become the look-alike "a"
        {936, L"x\U0001F600", false},            // beyond the basic plane
        {936, L"", true},
        {1252, L"Gr\u00f6\u00dfe", true},
        {1252, L"\u5bc6", false},
        {65001, L"\U0001F600\u5bc6", true},
        {65001, L"a\xd800" L"b", false},             // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, WideFitsCodePage(c.codePage, c.text, -1)) << c.codePage << " case " << (&c - cases);
    EXPECT_TRUE(WideFitsCodePage(936, L"ab\u00e4", 2));
    EXPECT_FALSE(WideFitsCodePage(936, NULL, -1));
}

TEST(CharsetTest, EmptyAndNullGiveEmptyText)
{
    EXPECT_EQ("", ToUtf8(""));
    EXPECT_EQ("", ToUtf8(NULL));
}

TEST(CharsetTest, AgreesWithThePlatformAndConvertsBack)
{
    // every character of the first 39 rows of the common hanzi area
    std::string gbk;
    for (int lead = 0xB0; lead <= 0xD6; lead++)
        for (int trail = 0xA1; trail <= 0xFE; trail++) {
            gbk += (char)lead;
            gbk += (char)trail;
        }
    std::string utf8 = ToUtf8(gbk.c_str());
    EXPECT_EQ(Convert(gbk, 936, CP_UTF8), utf8);
    EXPECT_EQ(gbk, Convert(utf8, CP_UTF8, 936));
}

TEST(CharsetTest, InvalidGbkGivesNullAndRecordsTheError)
{
    const char* invalid[] = {"\xD6", "ok\xD6", "\xFF\xFF", "\xD6\x20"};
    for (const char* text : invalid) {
        SetError(ERR_OK, NULL);
        EXPECT_EQ(nullptr, GbkToUtf8(text));
        EXPECT_EQ(CHARSET_ERR_INVALID, LastCode());
    }
}

} // namespace
