// The nesting check before TinyXML: the depth it finds for markup that hides
// or shows start tags the way TinyXML's parser reads them (comments, CDATA,
// quoted values, character references, declarations, multi-byte characters),
// checked against the depth of the tree TinyXML builds; the refusal of deep
// and of cut-off text; and the parse that refuses.
#include <gtest/gtest.h>

#include <string>

#include <tinyxml.h>

#include "foundation/xml_nesting.h"

namespace {

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) text += piece;
    return text;
}

// Deepest element nesting of a parsed tree (the document itself not counted).
int TreeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child != NULL; child = child->NextSibling()) {
        int depth = TreeDepth(child);
        if (depth > deepest) deepest = depth;
    }
    return node->ToElement() != NULL ? deepest + 1 : deepest;
}

// The depth the check finds: the least limit that it accepts.
int CheckedDepth(const std::string& text, TiXmlEncoding encoding)
{
    int depth = 0;
    while (!XmlNestingFits(text.c_str(), encoding, depth) && depth < 100000) depth++;
    return depth;
}

struct Case {
    const char* name;
    std::string text;
    int depth;   // open elements at the deepest point, as TinyXML nests them
    bool parses; // TinyXML reads it without error (its tree depth is then compared)
};

void Expect(const Case& c, TiXmlEncoding encoding)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.depth, CheckedDepth(c.text, encoding));
    TiXmlDocument document;
    document.Parse(c.text.c_str(), NULL, encoding);
    EXPECT_EQ(c.parses, !document.Error()) << document.ErrorDesc();
    // A tree element that closes itself holds no content: it never opened.
    if (c.parses && c.text.find("/>") == std::string::npos) {
        EXPECT_EQ(c.depth, TreeDepth(&document));
    }
}

TEST(XmlNesting, DepthAsTheParserReadsTheMarkup)
{
    const Case cases[] = {
        {"flat", "<a/>", 0, true},
        {"nested", "<a><b><c>x</c></b><d/></a>", 3, true},
        {"self-closing child opens nothing", "<a><b/><b/><b/></a>", 1, true},
        {"siblings", "<a><b></b><b></b></a>", 2, true},
        {"declaration and comment before the root", "<?xml version=\"1.0\"?><!-- <x><x> --><a><b></b></a>", 2, true},
        {"tags inside a comment", "<a><!-- <b><b><b> --></a>", 1, true},
        {"tags inside CDATA", "<a><![CDATA[<b><b><b>]]></a>", 1, true},
        {"quoted > and /> in values", "<a x='>'><b y=\"/>\"><c></c></b></a>", 3, true},
        {"character reference passes over tags", "<a>&#<b><b><b>#1;</a>", 1, true},
        {"hex reference passes over tags", "<a>&#x<b><b>x1F;</a>", 1, true},
        {"quoted > inside the declaration", "<?xml version='>'?><a><b></b></a>", 2, true},
        {"unknown node hides nothing after its >", "<!DOCTYPE a><a><b></b></a>", 2, true},
        {"end tag at document level is an unknown node", "</x><a></a>", 1, true},
        {"unterminated comment stops the parser", "<a><!-- <b><b>", 1, false},
        {"error stops the parser before the rest", "<a><b x></b><c><c><c></c></c></c></a>", 1, false},
        {"many roots", "<a></a><b><c></c></b>", 2, true},
        {"bare attribute value", "<a x=1><b></b></a>", 2, true},
    };
    for (const Case& c : cases) {
        Expect(c, TIXML_ENCODING_UTF8);
        Expect(c, TIXML_ENCODING_LEGACY);
    }
}

// A UTF-8 lead byte takes the bytes after it as one character, "<" included;
// legacy text takes each byte alone.
TEST(XmlNesting, MultiByteCharactersFollowTheEncoding)
{
    std::string text = "<a>\xE4<b>x</a>";
    EXPECT_EQ(1, CheckedDepth(text, TIXML_ENCODING_UTF8));
    EXPECT_EQ(2, CheckedDepth(text, TIXML_ENCODING_LEGACY));
    // A lead byte cut off by the end of the text would make the parser read
    // past it: refused whatever the limit, in UTF-8 only.
    for (const char* cut : {"<a>\xE4", "<a>x\xF0\x9F", "<a x='\xC3"}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(XmlNestingFits(cut, TIXML_ENCODING_UTF8, 1000));
        EXPECT_TRUE(XmlNestingFits(cut, TIXML_ENCODING_LEGACY, 1000));
    }
    EXPECT_TRUE(XmlNestingFits("<a>\xE4\xB8\xAD</a>", TIXML_ENCODING_UTF8, 1));
}

TEST(XmlNesting, DeepNestingIsRefusedFlatVolumeIsNot)
{
    std::string deep = Repeat("<a>", 6000) + Repeat("</a>", 6000);
    EXPECT_FALSE(XmlNestingFits(deep.c_str(), TIXML_ENCODING_UTF8, XML_MAX_NESTING));
    EXPECT_TRUE(XmlNestingFits(deep.c_str(), TIXML_ENCODING_UTF8, 6000));
    EXPECT_FALSE(XmlNestingFits(deep.c_str(), TIXML_ENCODING_UTF8, 5999));
    // never closed, as a hostile file would be
    std::string open = Repeat("<a>", 100000);
    EXPECT_FALSE(XmlNestingFits(open.c_str(), TIXML_ENCODING_LEGACY, XML_MAX_NESTING));
    std::string atLimit = Repeat("<a>", XML_MAX_NESTING) + Repeat("</a>", XML_MAX_NESTING);
    std::string overLimit = "<a>" + atLimit + "</a>";
    EXPECT_TRUE(XmlNestingFits(atLimit.c_str(), TIXML_ENCODING_UTF8, XML_MAX_NESTING));
    EXPECT_FALSE(XmlNestingFits(overLimit.c_str(), TIXML_ENCODING_UTF8, XML_MAX_NESTING));
    // a directory answer: tens of thousands of items, two levels
    std::string wide = "<iq><query>" + Repeat("<item jid='u@x' name='n'/>", 50000) + "</query></iq>";
    EXPECT_TRUE(XmlNestingFits(wide.c_str(), TIXML_ENCODING_UTF8, 2));
    EXPECT_TRUE(XmlNestingFits(NULL, TIXML_ENCODING_UTF8, 0));
}

TEST(XmlNesting, BoundedParseRefusesAsAParseError)
{
    std::string deep = Repeat("<a>", 6000) + Repeat("</a>", 6000);
    TiXmlDocument refused;
    EXPECT_FALSE(XmlParseBounded(&refused, deep.c_str(), TIXML_ENCODING_UTF8));
    EXPECT_TRUE(refused.Error());
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, refused.ErrorId());
    EXPECT_EQ(nullptr, refused.FirstChild());

    TiXmlDocument parsed;
    EXPECT_TRUE(XmlParseBounded(&parsed, "<a><b>text</b></a>", TIXML_ENCODING_UTF8));
    ASSERT_NE(nullptr, parsed.RootElement());
    EXPECT_STREQ("text", parsed.RootElement()->FirstChildElement("b")->GetText());

    TiXmlDocument broken;
    EXPECT_FALSE(XmlParseBounded(&broken, "<a><b></a>", TIXML_ENCODING_LEGACY));
    EXPECT_TRUE(broken.Error());
}

} // namespace
