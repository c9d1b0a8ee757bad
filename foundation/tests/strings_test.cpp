// Heap strings and text helpers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

#include <tinyxml.h>

#include "foundation/strings.h"
#include "foundation/thread_error.h"

namespace {

// Takes ownership of a heap string and returns its text ("(null)" for NULL).
std::string Take(char* text)
{
    std::string result = text ? text : "(null)";
    free(text);
    return result;
}

std::vector<std::string> TakeSplit(char** parts)
{
    std::vector<std::string> result;
    for (int i = 0; parts && parts[i]; i++)
        result.push_back(parts[i]);
    StrSplitFree(parts);
    return result;
}

TEST(StringsTest, DupLenAndPrintf)
{
    // StrDup passes NULL through as NULL rather than turning it into an empty string.
    EXPECT_EQ(nullptr, StrDup(NULL));
    EXPECT_EQ("abc", Take(StrDup("abc")));
    EXPECT_EQ(0, StrLen(NULL));
    // StrLen counts bytes, not characters, so four non-ASCII bytes give 4.
    EXPECT_EQ(4, StrLen("\xC4\xE3\xBA\xC3"));
    EXPECT_EQ(nullptr, StrPrintf(NULL));
    EXPECT_EQ("id=1A2B name=x", Take(StrPrintf("id=%X name=%s", 0x1A2B, "x")));

    // Beyond the first 1024-byte buffer the size doubles until the text fits.
    std::string longText(5000, 'q');
    std::string formatted = Take(StrPrintf("<%s>", longText.c_str()));
    EXPECT_EQ("<" + longText + ">", formatted);
    // 1023 characters plus the terminator exactly fill 1024 bytes, so this fits the first buffer.
    std::string edge(1023, 'e');
    EXPECT_EQ(edge, Take(StrPrintf("%s", edge.c_str())));
    // One more character means 1025 bytes are needed: this is the smallest text that forces the
    // buffer to grow.
    EXPECT_EQ(edge + "f", Take(StrPrintf("%sf", edge.c_str())));
}

TEST(StringsTest, AppendTakesOwnership)
{
    // StrAppend with a NULL start returns a fresh heap copy of the suffix.
    char* s = StrAppend(NULL, "abc");
    EXPECT_STREQ("abc", s);
    // An empty or NULL suffix hands back the same pointer unchanged, so the caller keeps ownership
    // of the one block.
    char* same = StrAppend(s, "");
    EXPECT_EQ(s, same);
    EXPECT_EQ(s, StrAppend(s, NULL));
    // The result is stored back into s because only the returned pointer is checked and freed from
    // here on.
    s = StrAppend(s, "\xC4\xE3");
    EXPECT_STREQ("abc\xC4\xE3", s);
    free(s);
    // With both sides NULL there is nothing to build, so the result is NULL.
    EXPECT_EQ(nullptr, StrAppend(NULL, NULL));

    // A NULL body still yields the prefix alone, not NULL.
    EXPECT_EQ("<iq><query>", Take(PrependIqQuery(NULL)));
    EXPECT_EQ("<iq><query><item/>", Take(PrependIqQuery(StrDup("<item/>"))));
}

TEST(StringsTest, TokNextSkipsEveryDelimiterRun)
{
    char text[] = "x  y";
    char* rest = NULL;
    // The two spaces between "x" and "y" form one delimiter run, so the second call returns "y"
    // rather than an empty token.
    EXPECT_STREQ("x", StrTokNext(text, " ", &rest));
    EXPECT_STREQ("y", StrTokNext(NULL, " ", &rest));
    // Once the text is used up, every further call keeps returning NULL.
    EXPECT_EQ(nullptr, StrTokNext(NULL, " ", &rest));
    EXPECT_EQ(nullptr, StrTokNext(NULL, " ", &rest));

    char other[] = "a b";
    // Without a place to keep the position the call returns NULL even for text that has tokens.
    EXPECT_EQ(nullptr, StrTokNext(other, " ", NULL));
}

TEST(StringsTest, Split)
{
    struct Case {
        const char* text;
        const char* set;
        std::vector<std::string> expected;
    } cases[] = {
        {"a;;b", ";", {"a", "b"}},
        {";a;b;;", ";", {"a", "b"}},
        {";;", ";", {}},
        {"", ";", {}},
        {"abc", ";", {"abc"}},
        {"/dept/\xC4\xE3/team", "/", {"dept", "\xC4\xE3", "team"}},
        {"k=v&x=y", "&=", {"k", "v", "x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Leading, trailing and repeated delimiters make no empty parts, and text with no parts
        // still yields a non-NULL empty array. Each character of the set is a delimiter on its
        // own, so "k=v&x=y" with "&=" gives four parts.
        char** parts = StrSplit(c.text, c.set);
        ASSERT_NE(nullptr, parts);
        // StrSplitCount must agree with the number of entries before the NULL end marker.
        EXPECT_EQ((int)c.expected.size(), StrSplitCount(parts));
        EXPECT_EQ(c.expected, TakeSplit(parts));
    }
    // NULL text or a NULL set gives NULL, and StrSplitCount and StrSplitFree accept NULL.
    EXPECT_EQ(nullptr, StrSplit(NULL, ";"));
    EXPECT_EQ(nullptr, StrSplit("a", NULL));
    EXPECT_EQ(0, StrSplitCount(NULL));
    StrSplitFree(NULL);
}

TEST(StringsTest, Trim)
{
    struct Case {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
    } cases[] = {
        {"///", "/", "///", ""},
        {"//a/b//", "/", "a/b//", "//a/b"},
        {"", "/", "", ""},
        {"abc", "/", "abc", "abc"},
        {" \t x \t", " \t", "x \t", " \t x"},
    };
    // Text made only of set characters is left unchanged by StrTrimLeft but emptied by
    // StrTrimRight, as the "///" case shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each side gets its own writable copy of the text, so the left and right results cannot
        // affect each other.
        std::string left = c.text, right = c.text;
        EXPECT_STREQ(c.left, StrTrimLeft(c.set, &left[0]));
        EXPECT_STREQ(c.right, StrTrimRight(c.set, &right[0]));
    }
    EXPECT_EQ(nullptr, StrTrimRight("/", NULL));
    // Both ends, as the group-path code does it.
    char path[] = "/a/b/";
    // "/a/b/" becomes "a/b/" after the left trim and then "a/b". Under this order "///" would come
    // out as "", because the left trim keeps it and the right trim empties it.
    EXPECT_STREQ("a/b", StrTrimRight("/", StrTrimLeft("/", path)));
}

TEST(StringsTest, FindAndEndsWith)
{
    const char* text = "xAAAB";
    // In "xAAAB" a match tried at offset 1 fails on its third byte ('A' against 'b'), and the
    // search restarts at offset 2, where "AAB" matches "aab" regardless of case.
    EXPECT_EQ(text + 2, StrIFind(text, "aab"));
    const char* aab = "aab";
    // The partial match at offset 0 must restart one byte later, not past the bytes it consumed;
    // otherwise the match at offset 1 would be missed.
    EXPECT_EQ(aab + 1, StrFind(aab, "ab"));
    // StrFind is case-sensitive, so the same needle is not found in "xAAAB".
    EXPECT_EQ(nullptr, StrFind(text, "aab"));
    // An empty needle matches at the very start of the text.
    EXPECT_EQ(text, StrFind(text, ""));
    EXPECT_EQ(text, StrIFind(text, ""));
    // A NULL on either side, or a needle longer than the text, gives NULL.
    EXPECT_EQ(nullptr, StrFind(NULL, "a"));
    EXPECT_EQ(nullptr, StrIFind(text, NULL));
    EXPECT_EQ(nullptr, StrIFind("ab", "abc"));
    // Only ASCII folds: 0xC4 and 0xE4 are different bytes.
    EXPECT_EQ(nullptr, StrIFind("\xC4\xE3", "\xE4\xE3"));

    // StrIEndsWith ignores case and returns 0 for an empty suffix, for a suffix longer than the
    // text, and for NULL text.
    struct Case {
        const char* text;
        const char* suffix;
        int expected;
    } cases[] = {
        {"photo.JPG", ".jpg", 1}, {"photo.jpg", "", 0},   {"jpg", "a.jpg", 0},
        {"a.gif", ".jpg", 0},     {".jpg", ".JPG", 1},     {NULL, ".jpg", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StrIEndsWith(c.text, c.suffix)) << (c.text ? c.text : "NULL") << " " << c.suffix;
}

TEST(StringsTest, CompareOrdersNullAndEmptyFirst)
{
    struct Case {
        const char* a;
        const char* b;
        // StrCompare is checked for the exact values -1, 0 and 1; StrICompare is checked only for
        // its sign.
        int compare;
        int icompare;
    } cases[] = {
        {NULL, NULL, 0, 0},
        {"a", NULL, 1, 1},
        {NULL, "a", -1, -1},
        {"", "", 0, 0},
        {"x", "", 1, -1},
        {"", "x", -1, 1},
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"abc", "abcd", -1, 1},
        {"abd", "abc", 1, 1},
        {"\xC4\xE3", "a", 1, 1}, // unsigned bytes
        {"\xC4x", "\xE4X", -1, -1},
        {"Alice@Example.COM", "alice@example.com", -1, 0},
    };
    // When one string is a proper prefix of the other, the two functions disagree. StrCompare puts
    // the shorter one first, while StrICompare puts it last, so "" sorts after "x" and "abc" after
    // "abcd". A NULL sorts below any string for both.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "NULL") + " vs " + (c.b ? c.b : "NULL"));
        // With unsigned bytes, 0xC4 is above 'a', and 'A' (0x41) is below 'a' (0x61), so
        // "Alice@..." sorts before its lowercase form.
        EXPECT_EQ(c.compare, StrCompare(c.a, c.b));
        if (c.icompare == 0)
            EXPECT_EQ(0, StrICompare(c.a, c.b));
        else
            EXPECT_EQ(c.icompare > 0, StrICompare(c.a, c.b) > 0);
    }
}

TEST(StringsTest, ReplaceAll)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected; // NULL: no result
    } cases[] = {
        {"aaaa", "aa", "a", "aa"},
        {"a-b-c", "-", "--", "a--b--c"},
        {"abc", "x", "y", NULL},
        {"abc", "", "y", NULL},
        {"<br>text<br>", "<br>", "\r\n", "\r\ntext\r\n"},
        {"aXa", "a", "", "X"},
    };
    // Matches do not overlap, and the search resumes after each replacement. "aaaa" with "aa"
    // matches at offsets 0 and 2, giving "aa", and the "--" that replaces "-" is not searched
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No match, or an empty search text, gives NULL rather than an unchanged copy.
        char* result = StrReplaceAll(c.text, c.from, c.to);
        if (c.expected)
            EXPECT_EQ(c.expected, Take(result));
        else
            EXPECT_EQ(nullptr, result);
    }
    // NULL text or a NULL replacement also gives NULL.
    EXPECT_EQ(nullptr, StrReplaceAll(NULL, "a", "b"));
    EXPECT_EQ(nullptr, StrReplaceAll("a", "a", NULL));
}

TEST(StringsTest, XmlEscapeAndUnescape)
{
    struct Case {
        const char* text;
        const char* escaped;
    } escapes[] = {
        {"a<b&c", "a&lt;b&amp;c"},
        {"say \"hi\" > 2", "say &quot;hi&quot; &gt; 2"},
        {"plain \xC4\xE3", "plain \xC4\xE3"},
        {"", ""},
        {"&amp;", "&amp;amp;"},
    };
    // Each escaped form must decode back to the original text, so escaping an existing "&amp;"
    // produces "&amp;amp;".
    for (const Case& c : escapes) {
        EXPECT_EQ(c.escaped, Take(XmlEscape(c.text)));
        EXPECT_EQ(c.text, Take(XmlUnescape(c.escaped)));
    }
    // Unknown entities, a bare '&', and "&amp" without its semicolon all pass through unchanged.
    struct Case unescapes[] = {
        {"&amp;lt;", "&lt;"}, // "&amp;" is decoded last, never again
        {"a&sp;b&tab;c&nl;d&rt;e", "a b\tc\nd\re"},
        {"&quot;&gt;&lt;", "\"><"},
        {"&unknown; & &amp", "&unknown; & &amp"},
    };
    for (const Case& c : unescapes)
        EXPECT_EQ(c.escaped, Take(XmlUnescape(c.text))) << c.text;
    EXPECT_EQ(nullptr, XmlEscape(NULL));
    EXPECT_EQ(nullptr, XmlUnescape(NULL));
}

TEST(StringsTest, XmlElementReaders)
{
    TiXmlDocument document;
    // TinyXML decodes "&amp;amp;lt;" once, to "&amp;lt;". XmlElementText then decodes it again,
    // and since "&amp;" is decoded only once, "a &lt; b" comes out.
    document.Parse("<c><text>a &amp;amp;lt; b</text><yes>TRUE</yes><no>yes</no><num>5222</num>"
                   "<bad>x1</bad><empty/><nested><x>1</x></nested></c>");
    ASSERT_FALSE(document.Error());
    TiXmlElement* root = document.RootElement();
    EXPECT_EQ("a &lt; b", Take(XmlElementText(root->FirstChildElement("text"))));
    // An empty element and an element holding only child elements both give NULL text.
    EXPECT_EQ(nullptr, XmlElementText(root->FirstChildElement("empty")));
    EXPECT_EQ(nullptr, XmlElementText(root->FirstChildElement("nested")));
    EXPECT_EQ(nullptr, XmlElementText(NULL));
    // The text "TRUE" counts as true, while "yes" and missing text do not.
    EXPECT_TRUE(XmlElementIsTrue(root->FirstChildElement("yes")));
    EXPECT_FALSE(XmlElementIsTrue(root->FirstChildElement("no")));
    EXPECT_FALSE(XmlElementIsTrue(root->FirstChildElement("empty")));
    EXPECT_EQ(5222, XmlElementInt(root->FirstChildElement("num")));
    // Text that is not a number ("x1"), an empty element and a NULL element all read as 0.
    EXPECT_EQ(0, XmlElementInt(root->FirstChildElement("bad")));
    EXPECT_EQ(0, XmlElementInt(root->FirstChildElement("empty")));
    EXPECT_EQ(0, XmlElementInt(NULL));
}

TEST(StringsTest, ParseDateTime)
{
    const int KEEP = -7; // a field the text does not set keeps this
    struct Case {
        const char* text;
        // tm_year counts from 1900 and tm_mon from 0, so "2012-02-02" gives 112 and 1.
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"2012-02-02", 112, 1, 2, KEEP, KEEP, KEEP},
        {"2012-02-02 10:20:30", 112, 1, 2, 10, 20, 30},
        {"2012-2-3   4:5", 112, 1, 3, KEEP, 4, 5},
        {"12:34:56", KEEP, KEEP, KEEP, 12, 34, 56},
        {"7", KEEP, KEEP, 7, KEEP, KEEP, KEEP},
        {"3-9", KEEP, 2, 9, KEEP, KEEP, KEEP},
        {"1800-13-40 24:60:61", 0, 0, 1, 0, 0, 0},
        {"2012-00-31", 112, 0, 31, KEEP, KEEP, KEEP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        struct tm calendar;
        calendar.tm_year = calendar.tm_mon = calendar.tm_mday = KEEP;
        calendar.tm_hour = calendar.tm_min = calendar.tm_sec = KEEP;
        // tm_isdst starts at 1 so that the parser's reset to 0 is visible.
        calendar.tm_isdst = 1;
        // A date alone leaves the time fields untouched, and a two-part time such as "4:5" fills
        // the minute and second. A lone number sets the day, and "3-9" sets month 2 and day 9.
        // Out-of-range fields fall to their lowest value: year 1800 becomes 0, day 40 becomes 1,
        // and hour 24 becomes 0. Month 0 also gives 0.
        EXPECT_EQ(0, ParseDateTime(c.text, &calendar));
        EXPECT_EQ(c.year, calendar.tm_year);
        EXPECT_EQ(c.month, calendar.tm_mon);
        EXPECT_EQ(c.day, calendar.tm_mday);
        EXPECT_EQ(c.hour, calendar.tm_hour);
        EXPECT_EQ(c.minute, calendar.tm_min);
        EXPECT_EQ(c.second, calendar.tm_sec);
        EXPECT_EQ(0, calendar.tm_isdst);
    }
    // A NULL text with a NULL result is accepted and returns 0.
    EXPECT_EQ(0, ParseDateTime(NULL, NULL));
}

TEST(StringsTest, StripTagsAndRtfHex)
{
    EXPECT_EQ("bold text", Take(StripTags("<b>bold</b> <i>text</i>")));
    // An unclosed '<' drops everything to the end of the text, and a stray '>' outside a tag is
    // dropped on its own.
    EXPECT_EQ("a", Take(StripTags("a<unclosed")));
    EXPECT_EQ("ab", Take(StripTags("a>b")));
    EXPECT_EQ("", Take(StripTags("<p></p>")));
    // Empty input gives NULL, but input that strips down to nothing, such as "<p></p>", gives an
    // empty string.
    EXPECT_EQ(nullptr, StripTags(""));
    EXPECT_EQ(nullptr, StripTags(NULL));

    EXPECT_EQ("\\'c4\\'e3", Take(RtfHexEscape(2, "\xC4\xE3")));
    // The length is passed explicitly, so an embedded zero byte is encoded as \'00. Each byte
    // becomes \' followed by two lowercase hex digits.
    EXPECT_EQ("\\'00\\'0a\\'ff", Take(RtfHexEscape(3, "\x00\x0a\xff")));
    EXPECT_EQ("", Take(RtfHexEscape(0, "")));
}

TEST(StringsTest, HexDigitValues)
{
    const struct {
        int c, value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                 {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {' ', -1}, {0, -1}, {0xC4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, HexDigitValue(c.c)) << c.c;
}

} // namespace
