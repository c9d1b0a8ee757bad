/*
 * registry_test.cpp - the reader and writer registries, the plain-text
 * reader, and whole conversions between the formats.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "docformat/html_reader.h"
#include "docformat/html_writer.h"
#include "docformat/registry.h"
#include "docformat/rtf_reader.h"
#include "docformat/rtf_writer.h"
#include "docformat/text_reader.h"
#include "docformat/text_writer.h"
#include "docformat/tests/support/recording_writer.h"

using DoxEngine::DOX_FORMAT_HTML;
using DoxEngine::DOX_FORMAT_RTF;
using DoxEngine::DOX_FORMAT_TEXT;
using DoxEngine::HtmlReader;
using DoxEngine::HtmlWriter;
using DoxEngine::Logger;
using DoxEngine::ReaderRegistry;
using DoxEngine::ReadInterface;
using DoxEngine::RtfReader;
using DoxEngine::RtfWriter;
using DoxEngine::TextReader;
using DoxEngine::TextWriter;
using DoxEngine::WriterInterface;
using DoxEngine::WriterRegistry;

namespace {

/* Converts input from reader id `from` to writer id `to` through the registries. */
std::string ConvertFormats(int from, int to, const std::string& input)
{
    Logger logger;
    std::istringstream in(input);
    // The inner block destroys the reader and then the writer before out.str() is read. Output a
    // writer makes at destruction, such as the RTF writer's closing "}}", is therefore part of the
    // result.
    std::ostringstream out;
    {
        // The writer is created first because the reader is built around *writer. The unique_ptrs
        // then release in reverse order, reader before writer.
        std::unique_ptr<WriterInterface> writer(WriterRegistry().at(to)->Create(out, logger));
        std::unique_ptr<ReadInterface> reader(ReaderRegistry().at(from)->Create(in, *writer, logger));
        while (reader->Read()) {
        }
        EXPECT_EQ(reader->Reserved(), 0);
    }
    return out.str();
}

TEST(Registry, IdsMakeTheirReadersAndWriters)
{
    EXPECT_EQ(ReaderRegistry().size(), 3u);
    EXPECT_EQ(WriterRegistry().size(), 3u);
    // Two calls give the same address, so the registry is one object, not rebuilt on each call.
    EXPECT_EQ(&ReaderRegistry(), &ReaderRegistry()); /* built once */

    // An empty input is enough here. Each id is only checked, through dynamic_cast, to yield its
    // own concrete reader and writer class.
    std::istringstream in("");
    std::ostringstream out;
    RecordingWriter sink;
    Logger logger;
    std::unique_ptr<ReadInterface> rtf(ReaderRegistry().at(DOX_FORMAT_RTF)->Create(in, sink, logger));
    std::unique_ptr<ReadInterface> html(ReaderRegistry().at(DOX_FORMAT_HTML)->Create(in, sink, logger));
    std::unique_ptr<ReadInterface> text(ReaderRegistry().at(DOX_FORMAT_TEXT)->Create(in, sink, logger));
    EXPECT_NE(dynamic_cast<RtfReader*>(rtf.get()), nullptr);
    EXPECT_NE(dynamic_cast<HtmlReader*>(html.get()), nullptr);
    EXPECT_NE(dynamic_cast<TextReader*>(text.get()), nullptr);
    std::unique_ptr<WriterInterface> w1(WriterRegistry().at(DOX_FORMAT_RTF)->Create(out, logger));
    std::unique_ptr<WriterInterface> w2(WriterRegistry().at(DOX_FORMAT_HTML)->Create(out, logger));
    std::unique_ptr<WriterInterface> w3(WriterRegistry().at(DOX_FORMAT_TEXT)->Create(out, logger));
    EXPECT_NE(dynamic_cast<RtfWriter*>(w1.get()), nullptr);
    EXPECT_NE(dynamic_cast<HtmlWriter*>(w2.get()), nullptr);
    EXPECT_NE(dynamic_cast<TextWriter*>(w3.get()), nullptr);
}

TEST(TextReader, LinesBecomeParagraphs)
{
    RecordingWriter writer;
    // Both "\r\n" and "\n" end a line, each giving p0. The byte 0xC4 is recorded as c-60, its
    // signed char value.
    std::istringstream in("a\r\n\xc4\n");
    TextReader reader(in, writer, Logger());
    while (reader.Read()) {
    }
    EXPECT_EQ(writer.events, std::vector<std::string>({"c97", "p0", "c-60", "p0"}));
}

TEST(Conversions, BetweenFormats)
{
    // Each case fixes the whole output. For example, text "{x}\n" becomes the braces escaped, then
    // \par and CRLF, inside the RTF writer's "{\rtf\ansi{" and "}}".
    struct {
        int from, to;
        const char* input;
        const char* output;
    } cases[] = {
        {DOX_FORMAT_TEXT, DOX_FORMAT_TEXT, "a\r\nb", "a\nb"},
        {DOX_FORMAT_TEXT, DOX_FORMAT_RTF, "{x}\n", "{\\rtf\\ansi{\\{x\\}\\par\r\n}}"},
        {DOX_FORMAT_HTML, DOX_FORMAT_TEXT, "<p>Tom &amp; Jerry<br>&copy;</p>", "\n\nTom & Jerry\n"},
        {DOX_FORMAT_RTF, DOX_FORMAT_HTML, "{\\rtf1 \\b Hi\\b0  you\\par}",
         "<HTML>\r\n<BODY>\r\n<b>Hi</b> you\r\n<br></BODY>\r\n</HTML>\r\n"},
        {DOX_FORMAT_RTF, DOX_FORMAT_HTML, "{\\rtf1 \\ldblquote Hi\\rdblquote}",
         "<HTML>\r\n<BODY>\r\n&#147;Hi&#148;</BODY>\r\n</HTML>\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertFormats(c.from, c.to, c.input), c.output) << c.input;
}

/* Counts opening minus closing tags of one name; never below zero on the way. */
int Balance(const std::string& html, const std::string& name)
{
    // Balance returns -1000 for a '<' with no '>' after it, and for a closing tag that comes
    // before its opening tag. Both then fail the check for 0 just as any other imbalance does.
    int depth = 0;
    size_t pos = 0;
    while ((pos = html.find('<', pos)) != std::string::npos) {
        size_t end = html.find('>', pos);
        if (end == std::string::npos)
            return -1000;
        std::string tag = html.substr(pos + 1, end - pos - 1);
        // A leading '/' marks a closing tag, and the name stops at the first space. For example,
        // "<font color=red>" counts as font, and tags of other names such as br are ignored.
        std::string tagName = tag.substr(tag[0] == '/' ? 1 : 0);
        tagName = tagName.substr(0, tagName.find(' '));
        if (tagName == name) {
            depth += tag[0] == '/' ? -1 : 1;
            if (depth < 0)
                return -1000;
        }
        pos = end + 1;
    }
    return depth;
}

TEST(Conversions, HtmlOutputIsBalancedAndReadsBack)
{
    /* Every kind of formatting, inside and outside a table. */
    const char* rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\qc\\b centred bold\\par\\pard\\cf1\\i red <italic> & more\\cf2\\ul  blue\\par"
                      "\\intbl\\b0 cell one\\cell\\cf0 cell two\\cell\\row\\pard\\qr\\ulnone right\\par}";
    std::string html = ConvertFormats(DOX_FORMAT_RTF, DOX_FORMAT_HTML, rtf);
    for (const char* name : {"HTML", "BODY", "b", "i", "u", "font", "div", "table", "tr", "td"})
        EXPECT_EQ(Balance(html, name), 0) << name << "\n" << html;
    /* The HTML reader gets the same words back. */
    std::string text = ConvertFormats(DOX_FORMAT_HTML, DOX_FORMAT_TEXT, html);
    for (const char* words : {"centred bold", "red <italic> & more", "blue", "cell one", "cell two", "right"})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

}  // namespace
