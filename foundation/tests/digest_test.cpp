// MD5 and SHA-1 through CryptoAPI against published test vectors.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "foundation/digest.h"

namespace {

// Renders each byte as two lower-case hex digits, high nibble first, so a 16-byte MD5 digest
// becomes 32 characters and a 20-byte SHA-1 digest becomes 40.
std::string Hex(const unsigned char* bytes, int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < length; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct DigestCase {
    std::string input;
    const char* md5;
    const char* sha1;
};

TEST(DigestTest, MatchesPublishedVectors)
{
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const DigestCase& c : cases) {
        // Zeroed so that a digest call that writes nothing gives an all-zero hex string and fails
        // the comparison instead of reading stack garbage.
        unsigned char md5[MD5_DIGEST_SIZE] = {0};
        unsigned char sha1[SHA1_DIGEST_SIZE] = {0};
        Md5Digest(c.input.data(), (int)c.input.size(), md5);
        Sha1Digest(c.input.data(), (int)c.input.size(), sha1);
        // The input length is printed instead of the input, because the last case is a million
        // bytes.
        EXPECT_EQ(c.md5, Hex(md5, MD5_DIGEST_SIZE)) << c.input.size();
        EXPECT_EQ(c.sha1, Hex(sha1, SHA1_DIGEST_SIZE)) << c.input.size();
    }
}

TEST(DigestTest, Md5HexWritesLowerCaseTextAndNul)
{
    char text[DIGEST_HEX_SIZE + 1];
    // Filling with 'x' shows that DIGEST_HEX_SIZE covers the 32 digits and their NUL, and that the
    // byte past it is never written.
    memset(text, 'x', sizeof(text));
    Md5Hex("abc", 3, text);
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", text);
    EXPECT_EQ('x', text[DIGEST_HEX_SIZE]);

    // Bytes at the nibble edges (0x00, 0x7F, 0x80, 0xFF) and every digit a to f check the high-bit
    // bytes and the lower-case letters.
    const unsigned char digest[MD5_DIGEST_SIZE] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xCD, 0xEF, 0xFF,
                                                   0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x9A};
    DigestToHex(digest, text);
    EXPECT_STREQ("00017f80abcdefff102030405060709a", text);
}

} // namespace
