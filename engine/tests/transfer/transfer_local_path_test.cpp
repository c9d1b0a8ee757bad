// The forms of a local file a transfer takes: the GBK name the offer and the
// texts carry ("_" for what GBK lacks), and the wide name kept for opening
// the file when GBK cannot hold it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "engine/transfer.h"
#include "foundation/foundation.h"

namespace {

std::string Owned(char* text)
{
    std::string out = text != NULL ? text : "<null>";
    free(text);
    return out;
}

TEST(TransferGbkName, WhatGbkLacksBecomesAnUnderscore)
{
    const struct {
        const char* name;
        const wchar_t* wide;
        const char* gbk;
    } cases[] = {
        {"Ascii", L"C:\\files\\report.doc", "C:\\files\\report.doc"},
        {"Chinese", L"\u5b63\u5ea6.bin", "\xBC\xBE\xB6\xC8.bin"},            // 季度
        {"German", L"Gr\u00f6\u00dfe.xlsx", "Gr__e.xlsx"},
        {"EuroIsInCodePage936", L"5\u20ac.txt", "5\x80.txt"},
        {"SurrogatePairIsOne", L"a\U0001F600b", "a_b"},
        {"LookAlikeIsNotTaken", L"\u00aa.txt", "_.txt"},
        {"Empty", L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.gbk, Owned(TransferGbkName(c.wide))) << c.name;
    EXPECT_EQ(nullptr, TransferGbkName(NULL));
}

TEST(TransferLocalPathOf, TheWideNameIsKeptOnlyWhereGbkLosesSomething)
{
    char* gbk = NULL;
    wchar_t* wide = NULL;
    ASSERT_EQ(0, TransferLocalPathOf(L"D:\\\u5b63\u5ea6.bin", &gbk, &wide));
    EXPECT_EQ("D:\\\xBC\xBE\xB6\xC8.bin", Owned(gbk));
    EXPECT_EQ(nullptr, wide);

    ASSERT_EQ(0, TransferLocalPathOf(L"D:\\\u00c4rger\\Gr\u00f6\u00dfe.xlsx", &gbk, &wide));
    EXPECT_EQ("D:\\_rger\\Gr__e.xlsx", Owned(gbk));
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(std::wstring(L"D:\\\u00c4rger\\Gr\u00f6\u00dfe.xlsx"), wide);
    free(wide);

    for (const wchar_t* none : {(const wchar_t*)NULL, L""}) {
        EXPECT_EQ(ERR_FILE_OPEN, TransferLocalPathOf(none, &gbk, &wide));
        EXPECT_EQ(nullptr, gbk);
        EXPECT_EQ(nullptr, wide);
    }
}

} // namespace
