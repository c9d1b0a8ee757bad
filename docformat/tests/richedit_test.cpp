/*
 * richedit_test.cpp - the converter against a real Rich Edit 2.0 control:
 * what the control writes now converts as the recorded fixtures say, and
 * what the RTF writer produces loads back into the control.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "docformat/registry.h"
#include "docformat/rtf_to_text.h"
#include "docformat/tests/support/richedit_host.h"

using DoxEngine::DOX_FORMAT_RTF;
using DoxEngine::Logger;
using DoxEngine::ReaderRegistry;
using DoxEngine::ReadInterface;
using DoxEngine::WriterInterface;
using DoxEngine::WriterRegistry;

namespace {

/* RTF through the RTF reader and the RTF writer. */
std::string RewriteRtf(const std::string& rtf)
{
    Logger logger;
    // The stream is built from c_str(), so input stops at the first NUL byte in rtf.
    std::istringstream in(rtf.c_str());
    std::ostringstream out;
    {
        // The scope destroys the writer before out.str(), so the closing "}}" written at its
        // destruction is included.
        std::unique_ptr<WriterInterface> writer(WriterRegistry().at(DOX_FORMAT_RTF)->Create(out, logger));
        std::unique_ptr<ReadInterface> reader(ReaderRegistry().at(DOX_FORMAT_RTF)->Create(in, *writer, logger));
        while (reader->Read()) {
        }
    }
    return out.str();
}

std::wstring WithoutTrailingBreaks(std::wstring text)
{
    // The control's text ends paragraphs with '\r'. Trailing ones are removed so the expected
    // strings don't depend on the final paragraph mark.
    while (!text.empty() && text.back() == L'\r')
        text.pop_back();
    return text;
}

TEST(RichEdit, LiveOutputConvertsAsRecorded)
{
    for (int sample = 0; sample < SAMPLE_COUNT; sample++) {
        // Each sample gets a fresh control, so nothing typed for one sample carries into the next.
        // A failure prints the streamed-out RTF next to the sample name.
        RichEditHost host;
        ASSERT_TRUE(host.Ok());
        RichEditTypeSample(host, sample);
        std::string rtf = host.StreamOutRtf();
        std::string name = RichEditSampleName(sample);
        char* text = ConvertRtfToText(rtf.c_str());
        ASSERT_NE(text, nullptr) << name;
        EXPECT_EQ(std::string(text), SampleExpectedText(sample)) << name << "\n" << rtf;
        // ConvertRtfToText returns heap text that is released here with free.
        free(text);
    }
}

TEST(RichEdit, RtfWriterOutputLoadsWithTextAndEmphasis)
{
    RichEditHost host;
    ASSERT_TRUE(host.Ok());
    std::string rtf = RewriteRtf(ReadFixtureFile("formatting.rtf"));
    ASSERT_GT(host.StreamInRtf(rtf, false), 0);
    std::wstring text = WithoutTrailingBreaks(host.Text());
    EXPECT_EQ(text, L"Plain text, bold, italic, underlined and red and blue\r"
                    L"Second line with braces {} and a backslash \\\rThird line");
    struct {
        const wchar_t* word;
        DWORD effects;
    } words[] = {
        {L"Plain", 0},
        {L"bold", CFE_BOLD},
        {L"italic", CFE_ITALIC},
        {L"underlined", CFE_UNDERLINE},
        {L"blue", CFE_BOLD | CFE_ITALIC},
        {L"Third", 0},
    };
    for (const auto& w : words) {
        size_t pos = text.find(w.word);
        ASSERT_NE(pos, std::wstring::npos);
        // This reads the character format at the first character of the word.
        CHARFORMAT2W format = host.FormatAt((int)pos);
        // Only the three effects the RTF writer can write are compared, so colour and other
        // attributes in the control don't affect the result.
        EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), w.effects) << "at " << pos;
    }
}

TEST(RichEdit, RtfWriterOutputKeepsChineseText)
{
    RichEditHost host;
    ASSERT_TRUE(host.Ok());
    std::string rtf = RewriteRtf(ReadFixtureFile("chinese.rtf"));
    ASSERT_GT(host.StreamInRtf(rtf, false), 0);
    EXPECT_EQ(WithoutTrailingBreaks(host.Text()),
              L"\x4f60\x597d\xff0c\x4e16\x754c\xff01\r\x4e2d\x6587\x7c97\x4f53 mixed ASCII 123\r\x7b2c\x4e09\x884c");
}

}  // namespace
