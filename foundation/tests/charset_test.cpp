// GBK to UTF-8 through libiconv, checked against the platform's code pages.
#include <gtest/gtest.h>

#include <stdlib.h>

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

TEST(CharsetTest, ConvertsChineseAndAsciiText)
{
    EXPECT_EQ("\xE4\xB8\xAD\xE6\x96\x87", ToUtf8("\xD6\xD0\xCE\xC4"));  // 中文
    EXPECT_EQ("id:\xE4\xB8\xAD 42", ToUtf8("id:\xD6\xD0 42"));
    EXPECT_EQ("plain ascii <x/>", ToUtf8("plain ascii <x/>"));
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
