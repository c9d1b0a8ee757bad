// Zipped base64 payloads: compress + base64 and back, and damaged input.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "foundation/zip_base64.h"

namespace {

TEST(ZipBase64Test, RepeatedLettersPackShortAndComeBack)
{
    std::string letters(20000, 'z');
    char* packed = ZipBase64((int)letters.size(), letters.data());
    ASSERT_NE(nullptr, packed);
    int packedLength = (int)strlen(packed);
    EXPECT_LT(packedLength, 1000);
    EXPECT_EQ(nullptr, strpbrk(packed, "\r\n"));

    char* plain = UnzipBase64(packedLength, packed, 20000);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(letters, std::string(plain));
    free(plain);
    free(packed);
}

TEST(ZipBase64Test, IncompressibleBytesGiveNull)
{
    srand(42);
    std::string noise(4096, '\0');
    for (char& c : noise) c = (char)(rand() & 0xFF);
    EXPECT_EQ(nullptr, ZipBase64((int)noise.size(), noise.data()));
    EXPECT_EQ(nullptr, ZipBase64(0, ""));
}

TEST(ZipBase64Test, DamagedPayloadKeepsWhatCameOutFirst)
{
    std::string text;
    for (int i = 0; i < 2000; i++) text += "line " + std::to_string(i) + "\n";
    char* packed = ZipBase64((int)text.size(), text.data());
    ASSERT_NE(nullptr, packed);
    int packedLength = (int)strlen(packed);

    // a cut-off payload: a prefix of the text (possibly empty), never garbage
    char* half = UnzipBase64(packedLength / 2, packed, (int)text.size());
    ASSERT_NE(nullptr, half);
    EXPECT_LT(strlen(half), text.size());
    EXPECT_EQ(0, text.compare(0, strlen(half), half));
    free(half);

    // an announced length shorter than the text cuts it there
    char* shorter = UnzipBase64(packedLength, packed, 100);
    ASSERT_NE(nullptr, shorter);
    EXPECT_EQ(text.substr(0, 100), std::string(shorter));
    free(shorter);

    // base64 that is not a zlib stream
    char* junk = UnzipBase64(8, "QUJDREVG", 50);
    ASSERT_NE(nullptr, junk);
    EXPECT_STREQ("", junk);
    free(junk);
    free(packed);
}

TEST(ZipBase64Test, NoLengthOrNegativeAnnouncedLengthGivesNull)
{
    EXPECT_EQ(nullptr, UnzipBase64(0, "eJw=", 10));
    EXPECT_EQ(nullptr, UnzipBase64(4, "eJw=", -1));
    EXPECT_EQ(nullptr, UnzipBase64(4, "eJw=", 0x7FFFFFFF));
}

} // namespace
