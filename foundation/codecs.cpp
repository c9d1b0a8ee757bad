/*
 * codecs.cpp - base64 and quoted-printable into caller buffers.
 *
 * Used by the zipped payloads, the remembered password, the stanza builders
 * and the webmail client. No shared state: safe from any thread.
 */
#include "foundation/codecs.h"

static const char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static const char HEX_UPPER[] = "0123456789ABCDEF";

/* Value of each byte as a base64 character; -1 outside the alphabet. */
struct Base64Table {
    signed char value[256];
    // The constexpr constructor fills the table at compile time; value() zero-initialises the
    // array first, as a constexpr constructor must initialise every member before the loops write
    // to it.
    constexpr Base64Table() : value()
    {
        for (int i = 0; i < 256; i++) value[i] = -1;
        // The unsigned char cast keeps the index in 0..255 for every character; only the 64
        // alphabet characters get a value, so "=" stays -1.
        for (int i = 0; i < 64; i++) value[(unsigned char)BASE64_ALPHABET[i]] = (signed char)i;
    }
};
static constexpr Base64Table BASE64_VALUES;

/* Value of an upper-case hex digit, or -1. */
static int HexValue(unsigned char c)
{
    // Lower-case digits give -1, so QPDecode copies an "=3d" as plain text.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Base64EncodeRoom(int length, bool lineBreaks)
{
    if (length <= 0) return 0;
    // Rounds up to whole 4-character groups: 4 bytes give 2 groups, so 8 characters; 57 bytes give
    // 76 characters, plus 2 for one CR LF, so 78.
    int chars = (length + 2) / 3 * 4;
    return lineBreaks ? chars + 2 * (chars / BASE64_LINE_LENGTH) : chars;
}

int Base64DecodeRoom(int length)
{
    // Rounds a partial group up to 3 bytes: 6 characters give 3 + 3 = 6. Skipped characters only
    // make this larger than needed.
    return length <= 0 ? 0 : length / 4 * 3 + (length % 4 ? 3 : 0);
}

int QPEncodeRoom(int length)
{
    // An empty input still needs room for the NUL that QPEncode writes.
    if (length <= 0) return 4;
    /* every byte may take 3 characters; a soft break (3) per 76 characters */
    int chars = 3 * length;
    // For 30 bytes: 90 characters, 3 * (90 / 76 + 1) = 6 for soft breaks, 1 for the NUL, so 97.
    return chars + 3 * (chars / QP_LINE_LENGTH + 1) + 1;
}

int Base64Encode(const void* bytes, int length, char* out, bool lineBreaks)
{
    const unsigned char* in = (const unsigned char*)bytes;
    int written = 0;
    int lineChars = 0;
    int i = 0;
    // Only whole 3-byte groups are taken here; 19 groups fill a 76-character line.
    for (; i + 3 <= length; i += 3) {
        unsigned int v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out[written++] = BASE64_ALPHABET[(v >> 18) & 63];
        out[written++] = BASE64_ALPHABET[(v >> 12) & 63];
        out[written++] = BASE64_ALPHABET[(v >> 6) & 63];
        out[written++] = BASE64_ALPHABET[v & 63];
        lineChars += 4;
        if (lineBreaks && lineChars >= BASE64_LINE_LENGTH) {
            out[written++] = '\r';
            out[written++] = '\n';
            lineChars = 0;
        }
    }
    int rest = length - i;
    if (rest > 0) {
        // A 1- or 2-byte tail is padded with zero bits: one byte gives two characters and "==",
        // two bytes give three characters and "=".
        unsigned int v = in[i] << 16;
        if (rest == 2) v |= in[i + 1] << 8;
        out[written++] = BASE64_ALPHABET[(v >> 18) & 63];
        out[written++] = BASE64_ALPHABET[(v >> 12) & 63];
        out[written++] = rest == 2 ? BASE64_ALPHABET[(v >> 6) & 63] : '=';
        out[written++] = '=';
    }
    return written;
}

int Base64Decode(const char* text, int length, void* out)
{
    unsigned char* bytes = (unsigned char*)out;
    int written = 0;
    unsigned int group = 0;
    int count = 0;
    for (int i = 0; i < length; i++) {
        int v = BASE64_VALUES.value[(unsigned char)text[i]];
        // Padding, CR LF and any other byte outside the alphabet are skipped.
        if (v < 0) continue;
        group = (group << 6) | (unsigned int)v;
        if (++count == 4) {
            bytes[written++] = (unsigned char)(group >> 16);
            bytes[written++] = (unsigned char)(group >> 8);
            bytes[written++] = (unsigned char)group;
            group = 0;
            count = 0;
        }
    }
    // Three characters hold 18 bits: the top 16 are two bytes. Two characters hold 12 bits: the
    // top 8 are one byte. One character's 6 bits are dropped.
    if (count == 3) {
        bytes[written++] = (unsigned char)(group >> 10);
        bytes[written++] = (unsigned char)(group >> 2);
    } else if (count == 2) {
        bytes[written++] = (unsigned char)(group >> 4);
    }
    return written;
}

/* true for the bytes quoted-printable writes as "=XX". */
static bool QPMustEncode(unsigned char c)
{
    if (c == '\n' || c == '\r') return false;
    return c < 0x20 || c == ' ' || c == '=' || c >= 0x80;
}

int QPEncode(int length, const void* bytes, char* out)
{
    const unsigned char* in = (const unsigned char*)bytes;
    int written = 0;
    int lineChars = 0;
    for (int i = 0; i < length; i++) {
        // The length is checked before each byte, so a line at 75 characters can still take a
        // 3-character escape and reach 78.
        if (lineChars >= QP_LINE_LENGTH) {
            out[written++] = '=';
            out[written++] = '\r';
            out[written++] = '\n';
            lineChars = 0;
        }
        unsigned char c = in[i];
        if (QPMustEncode(c)) {
            out[written++] = '=';
            out[written++] = HEX_UPPER[c >> 4];
            out[written++] = HEX_UPPER[c & 15];
            lineChars += 3;
        } else {
            out[written++] = (char)c;
            /* a copied line break starts a new line */
            lineChars = c == '\n' ? 0 : lineChars + 1;
        }
    }
    // The final soft break covers a last line that reached 76 characters.
    if (lineChars >= QP_LINE_LENGTH) {
        out[written++] = '=';
        out[written++] = '\r';
        out[written++] = '\n';
    }
    // The NUL is counted in QPEncodeRoom but not in the returned count.
    out[written] = '\0';
    return written;
}

int QPDecode(void* out, const char* text, int length)
{
    unsigned char* bytes = (unsigned char*)out;
    int written = 0;
    int i = 0;
    while (i < length) {
        unsigned char c = (unsigned char)text[i];
        // Three characters are skipped on the assumption that LF follows the CR.
        if (c == '=' && i + 1 < length && text[i + 1] == '\r') {
            i += 3; /* soft break "=" CR LF */
            continue;
        }
        // Both hex digits must lie inside length; otherwise the "=" is copied like any other
        // character.
        if (c == '=' && i + 2 < length) {
            int high = HexValue((unsigned char)text[i + 1]);
            int low = HexValue((unsigned char)text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes[written++] = (unsigned char)(high * 16 + low);
                i += 3;
                continue;
            }
        }
        bytes[written++] = c;
        i++;
    }
    return written;
}
