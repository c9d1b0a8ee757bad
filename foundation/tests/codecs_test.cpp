// Base64 (with and without line breaks) and quoted-printable.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "foundation/codecs.h"

namespace {

std::string Encode64(const std::string& bytes, bool lineBreaks)
{
    // Sized by Base64EncodeRoom plus one spare byte; the written count must stay within the room,
    // so an encoder that writes past its own estimate is caught.
    std::vector<char> out(Base64EncodeRoom((int)bytes.size(), lineBreaks) + 1, '\0');
    int written = Base64Encode(bytes.data(), (int)bytes.size(), out.data(), lineBreaks);
    EXPECT_LE(written, (int)out.size() - 1);
    return std::string(out.data(), written);
}

std::string Decode64(const std::string& text)
{
    // Same check for decoding against Base64DecodeRoom.
    std::vector<char> out(Base64DecodeRoom((int)text.size()) + 1, '\0');
    int written = Base64Decode(text.data(), (int)text.size(), out.data());
    EXPECT_LE(written, (int)out.size() - 1);
    return std::string(out.data(), written);
}

std::string EncodeQP(const std::string& bytes)
{
    // Filled with 'x' so the check for a terminating zero at out[written] cannot pass by chance;
    // the returned count excludes that zero.
    std::vector<char> out(QPEncodeRoom((int)bytes.size()), 'x');
    int written = QPEncode((int)bytes.size(), bytes.data(), out.data());
    EXPECT_LT(written, (int)out.size());
    EXPECT_EQ('\0', out[written]);
    return std::string(out.data(), written);
}

std::string DecodeQP(const std::string& text)
{
    std::vector<char> out(text.size() + 1, '\0');
    // Unlike QPEncode, the output buffer comes first, then the input and its length.
    int written = QPDecode(out.data(), text.data(), (int)text.size());
    return std::string(out.data(), written);
}

std::string RandomBytes(int length, unsigned seed)
{
    // Seeded per call so each length gets the same bytes on every run; only the low 8 bits of each
    // rand() value are kept.
    srand(seed);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = (char)(rand() & 0xFF);
    return bytes;
}

struct Base64Case {
    const char* bytes;
    const char* text;
};

TEST(Base64Test, EncodesPublishedVectors)
{
    const Base64Case cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"}, {"a", "YQ=="}};
    for (const Base64Case& c : cases) {
        EXPECT_EQ(c.text, Encode64(c.bytes, false)) << c.bytes;
        EXPECT_EQ(c.bytes, Decode64(c.text)) << c.text;
    }
}

TEST(Base64Test, BreaksLinesEvery76Characters)
{
    std::string full(57, 'm');
    std::string oneLine = Encode64(full, true);
    // 57 bytes are 19 groups of 3, so they encode to exactly 76 characters; with the CRLF that
    // makes 78.
    ASSERT_EQ(78u, oneLine.size());
    EXPECT_EQ(Encode64(full, false) + "\r\n", oneLine);

    // the break follows the last full line, before the padding group
    std::string withPadding = Encode64(full + "m", true);
    EXPECT_EQ(oneLine + "bQ==", withPadding);

    // 114 bytes are two full lines: 2 * (76 + 2) = 156 characters, with breaks at offsets 76 and
    // 154.
    std::string twoLines = Encode64(std::string(114, 'm'), true);
    EXPECT_EQ(156u, twoLines.size());
    EXPECT_EQ("\r\n", twoLines.substr(76, 2));
    EXPECT_EQ("\r\n", twoLines.substr(154, 2));

    // 56 bytes also make 76 characters, the last group padded, yet get no break.
    EXPECT_EQ(Encode64(std::string(56, 'm'), false), Encode64(std::string(56, 'm'), true));
}

TEST(Base64Test, DecodeSkipsEverythingOutsideTheAlphabet)
{
    // Spaces, CRLF, bytes above 0x7F and 0x7F itself are skipped, so the remaining alphabet
    // characters decode as if they were contiguous.
    EXPECT_EQ("a", Decode64("Y Q = ="));
    EXPECT_EQ("foobar", Decode64("Zm9v\r\nYm\xC4\xFF" "Fy=="));
    EXPECT_EQ("foobar", Decode64("\x80Zm9vYmFy\x7F"));
}

TEST(Base64Test, TruncatedInputKeepsItsWholeBytes)
{
    // n leftover characters give floor(6n / 8) whole bytes: 3 characters make 2 bytes, 7 make 5,
    // and 5 make 3.
    EXPECT_EQ("ab", Decode64("YWJ"));
    EXPECT_EQ("fooba", Decode64("Zm9vYmF"));
    EXPECT_EQ("foo", Decode64("Zm9vY"));  // a single character left over is dropped
    EXPECT_EQ("", Decode64("Y"));
    EXPECT_EQ("", Decode64("===="));
}

TEST(Base64Test, RandomBytesRoundTripWithAndWithoutBreaks)
{
    // Lengths straddle the 3-byte groups and the 57-byte line of the breaking encoder.
    for (int length : {0, 1, 2, 3, 56, 57, 58, 1000, 4099}) {
        std::string bytes = RandomBytes(length, 1000 + length);
        EXPECT_EQ(bytes, Decode64(Encode64(bytes, false))) << length;
        EXPECT_EQ(bytes, Decode64(Encode64(bytes, true))) << length;
    }
}

struct QPCase {
    std::string bytes;
    std::string text;
};

TEST(QuotedPrintableTest, EncodesTheBytesThatMustBeQuoted)
{
    const QPCase cases[] = {
        {" ", "=20"},
        {"a=b", "a=3Db"},
        {"\xC4", "=C4"},
        {"line\r\nnext", "line\r\nnext"},
        {std::string("\0\t\x1F", 3), "=00=09=1F"},
        {"~plain-text~", "~plain-text~"},
    };
    // Space, '=' and bytes outside printable ASCII become =XX with upper-case hex, while CRLF and
    // other printable characters are copied.
    for (const QPCase& c : cases) {
        EXPECT_EQ(c.text, EncodeQP(c.bytes));
        EXPECT_EQ(c.bytes, DecodeQP(c.text));
    }
}

TEST(QuotedPrintableTest, SoftBreakOnceALineHolds76Characters)
{
    std::string letters(100, 'q');
    // 100 letters give 76, the soft break "=\r\n", then the other 24.
    EXPECT_EQ(std::string(76, 'q') + "=\r\n" + std::string(24, 'q'), EncodeQP(letters));
    // a line that ends the text at 76 characters also gets its soft break
    EXPECT_EQ(std::string(76, 'q') + "=\r\n", EncodeQP(std::string(76, 'q')));
    // quoted bytes count three each: 26 of them fill 78 characters
    std::string quoted = EncodeQP(std::string(27, '\xC4'));
    // 25 quoted bytes make 75 characters, still under 76; the 26th brings the line to 78, so the
    // break comes at offset 78, before the 27th.
    EXPECT_EQ(78u, quoted.find("=\r\n"));
    // a copied line break starts a new line
    std::string lines = std::string(50, 'q') + "\n" + std::string(50, 'q');
    EXPECT_EQ(lines, EncodeQP(lines));
}

TEST(QuotedPrintableTest, DecodeHandlesSoftBreaksAndStrayEquals)
{
    // Lower-case hex is left as text, a trailing or non-hex "=" is copied, and a final "=\r"
    // yields nothing.
    EXPECT_EQ("=", DecodeQP("=3D"));
    EXPECT_EQ("xy", DecodeQP("x=\r\ny"));
    EXPECT_EQ("=c4", DecodeQP("=c4"));  // only upper-case digits are hex
    EXPECT_EQ("a=", DecodeQP("a="));
    EXPECT_EQ("a=G1", DecodeQP("a=G1"));
    EXPECT_EQ("a=4", DecodeQP("a=4"));
    EXPECT_EQ("", DecodeQP("=\r"));
}

TEST(QuotedPrintableTest, RandomBytesRoundTrip)
{
    // Lengths around 76 test the soft break at the line limit.
    for (int length : {1, 75, 76, 77, 500, 3000}) {
        std::string bytes = RandomBytes(length, 7 * length);
        EXPECT_EQ(bytes, DecodeQP(EncodeQP(bytes))) << length;
    }
}

} // namespace
